/*
 * Turns the customer criteria into the map that list and search send, and into one line of text
 * built from that same map.
 */
#include "service/customer/customer_search_dto.h"

#include "model/json_writer.h"
#include "service/form_encoder.h"
#include "service/id_array.h"

#include <nlohmann/json.hpp>

namespace vantrel {

Json CustomerSearchDTO::toJson() const
{
    // The offset is left out, as the caller passes it apart. Absent values stay in the map as
    // null; the customer service drops them before sending.
    return JsonWriter()
        .add("countSort", countSort)
        .add("amountSort", amountSort)
        .add("ids", idArray(ids))
        .add("nickname", nickname)
        .add("mobileNum", mobileNum)
        .add("genders", idArray(genders))
        .add("enterTimeBegin", enterTimeBegin)
        .add("enterTimeEnd", enterTimeEnd)
        .add("sourceChannels", idArray(sourceChannels))
        .add("birthdayTimeBegin", birthdayTimeBegin)
        .add("birthdayTimeEnd", birthdayTimeEnd)
        .add("colorMarks", idArray(colorMarks))
        .add("vipLevels", idArray(vipLevels))
        .add("tags", idArray(tags))
        .add("consumeTypes", idArray(consumeTypes))
        .take();
}

QString CustomerSearchDTO::toString() const
{
    // Written by hand because toJson leaves the offset out.
    QString text = QStringLiteral("CustomerSearchDTO{offset: ") + QString::number(offset);
    // Kept in a named value: items() refers to the map it came from, and a temporary would be gone
    // before the loop runs.
    const Json criteria = toJson();
    for (const auto &[key, value] : criteria.items())
        text += QStringLiteral(", ") + QString::fromStdString(key) + QStringLiteral(": ") + FormEncoder::textForm(value);
    return text + QLatin1Char('}');
}

} // namespace vantrel
