/*
 * Converts the short portfolio form from and to JSON under the same three keys, and picks one
 * cover from the joined list.
 */
#include "model/simple_portfolio.h"

#include "model/json_reader.h"
#include "model/json_writer.h"

namespace vantrel {

QString SimplePortfolio::firstCover() const
{
    // "a,b" gives "a"; a text without a comma comes back whole.
    return cover.section(',', 0, 0);
}

SimplePortfolio SimplePortfolio::fromJson(const Json &json)
{
    const JsonReader r(json);
    SimplePortfolio p;
    p.id = r.integer("id");
    p.cover = r.text("cover");
    p.title = r.shortText("title");
    return p;
}

Json SimplePortfolio::toJson() const
{
    return JsonWriter().add("id", id).add("title", title).add("cover", cover).take();
}

} // namespace vantrel
