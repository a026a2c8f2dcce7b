#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace vantrel {

// An add-on pack of extra photos that a customer can buy. It travels as one
// text of parts joined by "-" (several packs joined by ","):
//   full form:  count-0-price-title-linePrice-isRecommend-#service#...#
//               ("##" when the pack has no services)
//   short form: bought-gift-price, titled "买<bought>赠<gift>".
class PhotosPack
{
public:
    QString title;
    qint64 count = 0;     // photos in the pack
    QStringList services; // the labels shown on the pack; may be empty
    qint64 price = 0;     // cents
    qint64 linePrice = 0; // crossed-out price, cents; 0 for none
    qint64 isRecommend = 0;

    // Throws RecordError on a text of fewer than three parts or with a
    // number part that is no decimal integer.
    static PhotosPack fromStr(const QString &text);
    // The full form.
    QString toStr() const;
};

} // namespace vantrel
