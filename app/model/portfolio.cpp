/*
 * Reads a portfolio with its categories and tags, and picks the leading cover out of the
 * comma-joined cover text.
 */
#include "model/portfolio.h"

#include "model/json_reader.h"

namespace vantrel {

QString Portfolio::firstCover() const
{
    // "a.jpg,b.jpg" gives "a.jpg"; a text without a comma comes back whole, and an empty one stays
    // empty.
    return cover.section(',', 0, 0);
}

Portfolio Portfolio::fromJson(const Json &json)
{
    const JsonReader r(json);
    Portfolio p;
    p.cats = r.list<PortfolioCategory>("cats");
    p.tags = r.list<PortfolioTag>("tags");
    p.id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    p.cover = r.text("cover");
    p.title = r.shortText("title");
    p.desc = r.optText("desc");
    p.photoCount = r.count("photoCount");
    p.size = r.nonNegative("size");
    p.status = r.integer("status");
    p.readCount = r.count("readCount");
    p.orderNum = r.integer("orderNum");
    p.watermark = r.optText("watermark");
    p.watermarkType = r.integer("watermarkType");
    p.watermarkOpacity = r.integer("watermarkOpacity");
    p.statusCapture = r.integer("statusCapture");
    p.displayMode = r.integer("displayMode");
    p.isPublic = r.integer("isPublic");
    // Has a fallback, unlike the other switches here, so a record without this key leaves saving
    // by long press off.
    p.downEnable = r.integerOr("downEnable", 0);
    r.intOrText("lastUpdateTime"); // checked, not kept
    p.createTime = r.intOrText("createTime");
    return p;
}

} // namespace vantrel
