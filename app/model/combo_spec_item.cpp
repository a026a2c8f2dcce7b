/*
 * Converts a picked option from and to JSON and words it for display, where a photo count is
 * unpacked from its text.
 */
#include "model/combo_spec_item.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

QString ComboSpecItem::displayText() const
{
    if (isCount < 1)
        return val;
    // "50,10" gives "底片50张|精修10张" and "10" gives "精修10张". The second number is the last section,
    // so of three parts the middle one would be dropped.
    if (val.contains(','))
        return QStringLiteral("底片") + val.section(',', 0, 0) + QStringLiteral("张|精修") + val.section(',', -1)
             + QStringLiteral("张");
    return QStringLiteral("精修") + val + QStringLiteral("张");
}

ComboSpecItem ComboSpecItem::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSpecItem i;
    i.specId = r.integer("specId");
    i.specTitle = r.shortText("specTitle");
    i.isCount = r.integer("isCount");
    i.isSystem = r.integer("isSystem");
    i.val = r.text("val");
    i.cover = r.optText("cover");
    return i;
}

Json ComboSpecItem::toJson() const
{
    return JsonWriter()
        .add("specId", specId)
        .add("specTitle", specTitle)
        .add("isCount", isCount)
        .add("isSystem", isSystem)
        .add("val", val)
        .add("cover", cover)
        .take();
}

} // namespace vantrel
