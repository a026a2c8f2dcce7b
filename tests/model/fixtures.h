#pragma once

// Full backend answers for every record, shared by the record tests and the
// malformed-input sweep.
#include "model/json.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace vantrel::test {

Json staffSimpleJson();
Json staffJson();
Json walletJson();
Json photogJson();
Json photogSimpleJson();
Json userJson();
Json projectSimpleJson();
Json projectJson();
Json projectGroupJson();
Json projectSettingJson();
Json projectGroupTagJson();
Json projectLogJson();
Json projectOrderJson();
Json photoDraftJson();
Json photoFinalJson();
Json photoTrailerJson();
Json photoComboJson();
Json photoDraftFolderJson();
Json customerJson();
Json customerSummaryJson();
Json consumeRecordJson();
Json sourceCustomerJson();
Json planJson();
Json reservationJson();
Json scheduleDayJson();
Json scheduleSettingJson();
Json comboJson();
Json comboSkuJson();
Json comboSpecJson();
Json portfolioJson();
Json photogHomeJson();
Json homeSwiperJson();
Json homeTemplateJson();
Json footprintJson();
Json authApplymentJson();
Json myStoragePackJson();
Json wsMessageJson();

// The same object without `key`, or with `key` set to `value`.
Json without(Json json, const std::string &key);
Json with(Json json, const std::string &key, Json value);

// One reader and a full answer it accepts.
struct ReaderCase
{
    std::string name;
    Json json;
    std::function<void(const Json &)> read;
};

std::vector<ReaderCase> everyReader();

} // namespace vantrel::test
