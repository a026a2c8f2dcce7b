/*
 * Converts the short package form from and to JSON, with the same six keys both ways.
 */
#include "model/combo_simple.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

ComboSimple ComboSimple::fromJson(const Json &json)
{
    const JsonReader r(json);
    ComboSimple c;
    c.id = r.integer("id");
    c.title = r.shortText("title");
    c.cover = r.text("cover");
    // Falls back to 1, the member's own initial value, so a record without a status counts as on
    // offer.
    c.status = r.integerOr("status", 1);
    c.price = r.nonNegative("price");
    c.priceDiscuss = r.integer("priceDiscuss");
    return c;
}

Json ComboSimple::toJson() const
{
    return JsonWriter()
        .add("id", id)
        .add("title", title)
        .add("cover", cover)
        .add("status", status)
        .add("price", price)
        .add("priceDiscuss", priceDiscuss)
        .take();
}

} // namespace vantrel
