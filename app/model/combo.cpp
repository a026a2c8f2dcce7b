/*
 * Fills a package from its JSON in one pass over a JsonReader, and derives two display texts from
 * the stored fields on each call: the first cover URL and a one-line summary.
 */
#include "model/combo.h"

#include "model/json_reader.h"

namespace vantrel {

namespace {

// Any flag but 0 counts as offered, not just 1.
QString offered(qint64 flag)
{
    return flag != 0 ? QStringLiteral("提供") : QStringLiteral("不提供");
}

} // namespace

// "a.jpg,b.jpg" gives "a.jpg"; a cover without a comma comes back whole, and an empty one stays
// empty.
QString Combo::firstCover() const
{
    return cover.section(',', 0, 0);
}

QString Combo::intro() const
{
    // duration wins over time whenever it has a value, even an empty text, and is shown as it
    // stands, without a unit. With only time = 3 the text is "3小时".
    QString shootingTime = QStringLiteral("待定");
    if (duration)
        shootingTime = *duration;
    else if (time)
        shootingTime = QString::number(*time) + QStringLiteral("小时");
    // The counts are printed even when 0; clothingNum is left out, so clothing shows only as
    // offered or not.
    return QStringLiteral("拍摄时长：") + shootingTime + QStringLiteral("、底片数量：") + QString::number(draftCount)
         + QStringLiteral("张、精修数量：") + QString::number(finalCount) + QStringLiteral("张、")
         + offered(isOfferClothing) + QStringLiteral("服装、") + offered(isOfferMake) + QStringLiteral("化妆、")
         + offered(isOfferAlbum) + QStringLiteral("相册");
}

Combo Combo::fromJson(const Json &json)
{
    const JsonReader r(json);
    Combo c;
    c.cats = r.list<ComboCategory>("cats");
    c.tags = r.list<ComboTag>("tags");
    c.id = r.integer("id");
    r.integer("photogId"); // checked, not kept
    c.isMultiple = r.integer("isMultiple");
    c.cover = r.text("cover");
    c.title = r.shortText("title");
    c.price = r.nonNegative("price");
    c.priceDiscuss = r.integer("priceDiscuss");
    c.desc = r.optText("desc");
    c.tips = r.optText("tips");
    // Both shooting times are optional and both are kept; intro decides between them.
    c.time = r.optInteger("time");
    c.duration = r.optText("duration");
    c.address = r.optText("address");
    c.photoCount = r.count("photoCount");
    c.size = r.nonNegative("size");
    c.draftCount = r.count("draftCount");
    c.draftFree = r.integer("draftFree");
    c.finalCount = r.count("finalCount");
    c.isOfferClothing = r.integer("isOfferClothing");
    c.clothingNum = r.optCount("clothingNum");
    c.isOfferMake = r.integer("isOfferMake");
    c.isOfferAlbum = r.integer("isOfferAlbum");
    c.status = r.integer("status");
    r.count("readCount"); // checked, not kept
    c.orderNum = r.integer("orderNum");
    c.needPay = r.integer("needPay");
    c.payRate = r.optInteger("payRate");
    c.deposit = r.optInteger("deposit");
    c.watermark = r.optText("watermark");
    c.watermarkType = r.integer("watermarkType");
    c.watermarkOpacity = r.integer("watermarkOpacity");
    r.integer("statusCapture"); // checked, not kept
    r.integer("displayMode");   // checked, not kept
    c.isPublic = r.integer("isPublic");
    r.optInteger("downEnable");   // checked, not kept
    r.intOrText("lastUpdateTime"); // checked, not kept
    c.createTime = r.intOrText("createTime");
    return c;
}

} // namespace vantrel
