/*
 * Supplies calling codes, either from a fixed four-entry list or one at a time from JSON objects.
 */
#include "model/mobile_num_prefix.h"

#include "model/json_reader.h"

namespace vantrel {

QList<MobileNumPrefix> MobileNumPrefix::builtIn()
{
    return {
        {QStringLiteral("86"), QStringLiteral("中国大陆")},
        {QStringLiteral("852"), QStringLiteral("中国香港")},
        {QStringLiteral("853"), QStringLiteral("中国澳门")},
        {QStringLiteral("886"), QStringLiteral("中国台湾")},
    };
}

MobileNumPrefix MobileNumPrefix::fromJson(const Json &json)
{
    const JsonReader r(json);
    MobileNumPrefix p;
    // Kept as text with no numeric check; a JSON number here throws.
    p.prefix = r.text("prefix");
    p.name = r.shortText("name");
    return p;
}

} // namespace vantrel
