#pragma once

#include "model/combo_category.h"
#include "model/combo_tag.h"
#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A package ("套系"): a photo-shoot offer published in the mini program.
// Money in cents.
class Combo
{
public:
    QList<ComboCategory> cats;
    QList<ComboTag> tags;
    qint64 id = 0;
    qint64 isMultiple = 0; // 0 one option group, 1 several
    QString cover;         // one URL, or several joined by ","
    QString title;
    qint64 price = 0;
    qint64 priceDiscuss = 0; // 1: price on request
    std::optional<QString> desc;
    std::optional<QString> tips;
    std::optional<qint64> time;       // shooting time in hours, where `duration` is absent
    std::optional<QString> duration;  // shooting time as free text
    std::optional<QString> address;
    qint64 photoCount = 0; // sample photos
    qint64 size = 0;       // bytes of the sample photos
    qint64 draftCount = 0; // unretouched photos included
    qint64 draftFree = 0;  // above 0: all unretouched photos are given
    qint64 finalCount = 0; // retouched photos included
    qint64 isOfferClothing = 0;
    std::optional<qint64> clothingNum;
    qint64 isOfferMake = 0;
    qint64 isOfferAlbum = 0;
    qint64 status = 0; // 1 on offer, 0 off
    qint64 orderNum = 0;
    qint64 needPay = 0; // 1 none, 2 a deposit, 3 in full
    std::optional<qint64> payRate; // deposit percentage
    std::optional<qint64> deposit; // fixed deposit, cents
    std::optional<QString> watermark;
    qint64 watermarkType = 0; // 1 centred, 2 tiled
    qint64 watermarkOpacity = 0;
    qint64 isPublic = 0;
    qint64 createTime = 0;

    // The first of the cover URLs.
    QString firstCover() const;
    // The one-line summary of the schedule's package picker. A package with
    // neither `duration` nor `time` shows its shooting time as "待定".
    QString intro() const;

    static Combo fromJson(const Json &json);
};

} // namespace vantrel
