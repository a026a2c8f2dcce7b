// libFuzzer target over the record readers and the answer envelope.
//
// The bytes are parsed as one JSON answer; broken JSON is simply dropped. The
// answer then goes, whole and as its "data", to every record reader: directly,
// as a list, and through Result<T>::fromJson. A reader may refuse a value only
// with a RecordError; any other exception escapes and libFuzzer reports it, and
// the sanitizers catch every crash or undefined behaviour on the way.
#include "model/json.h"
#include "model/json_reader.h"
#include "model/record_error.h"
#include "model/auth_applyment.h"
#include "model/back_music.h"
#include "model/combo.h"
#include "model/combo_category.h"
#include "model/combo_setting.h"
#include "model/combo_simple.h"
#include "model/combo_sku.h"
#include "model/combo_spec.h"
#include "model/combo_spec_item.h"
#include "model/combo_spec_val.h"
#include "model/combo_tag.h"
#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/customer_data_dic.h"
#include "model/customer_summary.h"
#include "model/exif_fields.h"
#include "model/foot_target.h"
#include "model/home_case.h"
#include "model/home_member.h"
#include "model/home_swiper.h"
#include "model/home_tab.h"
#include "model/home_template.h"
#include "model/home_template_category.h"
#include "model/lbs_location.h"
#include "model/location.h"
#include "model/mobile_num_prefix.h"
#include "model/my_storage_pack.h"
#include "model/notice.h"
#include "model/open_time.h"
#include "model/permission.h"
#include "model/photo_combo.h"
#include "model/photo_draft.h"
#include "model/photo_draft_folder.h"
#include "model/photo_draft_has_tags.h"
#include "model/photo_final.h"
#include "model/photo_port.h"
#include "model/photo_trailer.h"
#include "model/photog.h"
#include "model/photog_home.h"
#include "model/photog_mp.h"
#include "model/photog_simple.h"
#include "model/plan.h"
#include "model/plan_participant.h"
#include "model/portfolio.h"
#include "model/portfolio_category.h"
#include "model/portfolio_setting.h"
#include "model/portfolio_tag.h"
#include "model/project.h"
#include "model/project_group.h"
#include "model/project_group_simple.h"
#include "model/project_group_tag.h"
#include "model/project_log.h"
#include "model/project_optional.h"
#include "model/project_order.h"
#include "model/project_order_optional.h"
#include "model/project_setting.h"
#include "model/project_setting_tag.h"
#include "model/project_simple.h"
#include "model/reservation.h"
#include "model/role.h"
#include "model/schedule_day.h"
#include "model/schedule_setting.h"
#include "model/simple_portfolio.h"
#include "model/source_customer.h"
#include "model/staff.h"
#include "model/staff_simple.h"
#include "model/storage_pack.h"
#include "model/teaching_video.h"
#include "model/user.h"
#include "model/user_footprint.h"
#include "model/user_project.h"
#include "model/version.h"
#include "model/wallet.h"
#include "model/ws_message.h"
#include "service/answer_elements.h"
#include "service/result.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {
namespace {

using ReadFn = void (*)(const Json &);

// A direct read may only fail with a RecordError.
template <class Read> void refusedOnlyWithRecordError(Read &&read)
{
    try {
        read();
    } catch (const RecordError &) {
    }
}

template <class T> void readAll(const Json &value)
{
    refusedOnlyWithRecordError([&] { (void)T::fromJson(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::listOf<T>(value); });
}

// The envelope never throws, whatever the reader does with the data.
template <class T> void readAnswer(const Json &answer)
{
    (void)Result<T>::fromJson(answer, &T::fromJson);
    (void)Result<QList<T>>::fromJson(answer, &JsonReader::listOf<T>);
}

template <class T> void readEverywhere(const Json &answer)
{
    readAnswer<T>(answer);
    readAll<T>(answer);
    if (answer.is_object()) {
        const auto data = answer.find("data");
        if (data != answer.end())
            readAll<T>(*data);
    }
}

template <class T> constexpr ReadFn reader()
{
    return &readEverywhere<T>;
}

constexpr ReadFn kReaders[] = {
    reader<AuthApplyment>(),
    reader<BackMusic>(),
    reader<Combo>(),
    reader<ComboCategory>(),
    reader<ComboSetting>(),
    reader<ComboSimple>(),
    reader<ComboSku>(),
    reader<ComboSpec>(),
    reader<ComboSpecItem>(),
    reader<ComboSpecVal>(),
    reader<ComboTag>(),
    reader<Customer>(),
    reader<CustomerConsumeRecord>(),
    reader<CustomerDataDic>(),
    reader<CustomerSummary>(),
    reader<FootTarget>(),
    reader<HomeCase>(),
    reader<HomeMember>(),
    reader<HomeSwiper>(),
    reader<HomeTab>(),
    reader<HomeTemplate>(),
    reader<HomeTemplateCategory>(),
    reader<LbsLocation>(),
    reader<Location>(),
    reader<MobileNumPrefix>(),
    reader<MyStoragePack>(),
    reader<Notice>(),
    reader<OpenTime>(),
    reader<Permission>(),
    reader<PhotoCombo>(),
    reader<PhotoDraft>(),
    reader<PhotoDraftFolder>(),
    reader<PhotoDraftHasTags>(),
    reader<PhotoFinal>(),
    reader<PhotoPort>(),
    reader<PhotoTrailer>(),
    reader<Photog>(),
    reader<PhotogHome>(),
    reader<PhotogMp>(),
    reader<PhotogSimple>(),
    reader<Plan>(),
    reader<PlanParticipant>(),
    reader<Portfolio>(),
    reader<PortfolioCategory>(),
    reader<PortfolioSetting>(),
    reader<PortfolioTag>(),
    reader<Project>(),
    reader<ProjectGroup>(),
    reader<ProjectGroupSimple>(),
    reader<ProjectGroupTag>(),
    reader<ProjectLog>(),
    reader<ProjectOptional>(),
    reader<ProjectOrder>(),
    reader<ProjectOrderOptional>(),
    reader<ProjectSetting>(),
    reader<ProjectSettingTag>(),
    reader<ProjectSimple>(),
    reader<Reservation>(),
    reader<Role>(),
    reader<ScheduleDay>(),
    reader<ScheduleSetting>(),
    reader<SimplePortfolio>(),
    reader<SourceCustomer>(),
    reader<Staff>(),
    reader<StaffSimple>(),
    reader<StoragePack>(),
    reader<TeachingVideo>(),
    reader<User>(),
    reader<UserFootprint>(),
    reader<UserProject>(),
    reader<Version>(),
    reader<Wallet>(),
    reader<WsMessage>(),
};

// Checking the JSON text of an object without decoding it accepts exactly
// the texts that decoding accepts, and the text it keeps decodes to the very
// object that decoding gives.
void checkedObjectTextAgrees(const Json &value)
{
    std::optional<Json> decoded;
    std::optional<QByteArray> kept;
    refusedOnlyWithRecordError([&] { decoded = JsonReader::asObjectText(value); });
    refusedOnlyWithRecordError([&] { kept = JsonReader::asCheckedObjectText(value); });
    if (decoded.has_value() != kept.has_value())
        std::abort();
    if (kept && ExifFields(*kept).map() != *decoded)
        std::abort();
}

// The readers of single values, as an answer's data is read in place.
void readValues(const Json &value)
{
    checkedObjectTextAgrees(value);
    refusedOnlyWithRecordError([&] { (void)JsonReader::asInteger(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asReal(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asText(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asBool(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asIntOrText(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asNumericText(value); });
    refusedOnlyWithRecordError([&] { (void)JsonReader::asObjectText(value); });
    (void)Result<qint64>::fromJson(value, &JsonReader::asInteger);
    (void)Result<QString>::fromJson(value, &JsonReader::asText);
}

// Every keyed reader over the object, with keys the fuzzer may have written.
void readKeys(const Json &value)
{
    if (!value.is_object())
        return;
    const JsonReader r(value);
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string_view key = it.key();
        refusedOnlyWithRecordError([&] { (void)r.optInteger(key); });
        refusedOnlyWithRecordError([&] { (void)r.integerOr(key, 7); });
        refusedOnlyWithRecordError([&] { (void)r.optReal(key); });
        refusedOnlyWithRecordError([&] { (void)r.realOrInteger(key); });
        refusedOnlyWithRecordError([&] { (void)r.optText(key); });
        refusedOnlyWithRecordError([&] { (void)r.optIntOrText(key); });
        refusedOnlyWithRecordError([&] { (void)r.optIntOrLooseText(key); });
        refusedOnlyWithRecordError([&] { (void)r.optNumericText(key); });
        refusedOnlyWithRecordError([&] { (void)r.objectText(key); });
        refusedOnlyWithRecordError([&] { (void)r.checkedObjectText(key); });
        checkedObjectTextAgrees(it.value());
        refusedOnlyWithRecordError([&] { (void)r.optObject(key); });
    }
}

// What a list of T read from the answer's data gives: the records as JSON,
// or the failing key path.
template <class T> std::string listRead(const std::function<QList<T>()> &read)
{
    try {
        Json out = Json::array();
        for (const T &record : read())
            out.push_back(record.toJson());
        return out.dump();
    } catch (const RecordError &error) {
        return "error " + error.keyPath().toStdString();
    }
}

// Reading a list's elements while the body is parsed gives what the whole
// parsed body gives: the same refusal, the same other keys, the same
// records or the same failing element.
template <class T> void streamedAgrees(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    RecordElements<T> elements;
    std::optional<Json> streamed = parseAnswerObject(body, &elements);
    Json whole = Json::parse(data, data + size, nullptr, false);
    const bool object = !whole.is_discarded() && whole.is_object();
    if (streamed.has_value() != object)
        std::abort();
    if (!streamed)
        return;
    const auto wholeData = whole.find("data");
    const auto streamedData = streamed->find("data");
    if ((wholeData == whole.end()) != (streamedData == streamed->end()))
        std::abort();
    if (wholeData == whole.end())
        return;
    const Json wholeList = *wholeData;
    if (listRead<T>([&] { return elements.take(*streamedData); })
        != listRead<T>([&] { return JsonReader::listOf<T>(wholeList); }))
        std::abort();
    if (wholeData->is_array())
        *wholeData = Json::array();
    if (whole != *streamed)
        std::abort();
}

void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

} // namespace
} // namespace vantrel

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A refused answer logs a line; at fuzzing speed that is all noise.
    qInstallMessageHandler(vantrel::quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using vantrel::Json;
    vantrel::streamedAgrees<vantrel::ProjectSettingTag>(data, size);
    vantrel::streamedAgrees<vantrel::User>(data, size);
    const Json answer = Json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (answer.is_discarded())
        return 0;
    for (const auto read : vantrel::kReaders)
        read(answer);
    vantrel::readValues(answer);
    vantrel::readKeys(answer);
    if (answer.is_object()) {
        const auto inner = answer.find("data");
        if (inner != answer.end()) {
            vantrel::readValues(*inner);
            vantrel::readKeys(*inner);
        }
    }
    return 0;
}
