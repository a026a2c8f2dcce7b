#pragma once

#include "model/json.h"
#include "model/portfolio_category.h"
#include "model/portfolio_tag.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A portfolio ("作品"): a set of sample works shown in the mini program.
class Portfolio
{
public:
    QList<PortfolioCategory> cats;
    QList<PortfolioTag> tags;
    qint64 id = 0;
    QString cover; // one URL, or several joined by ","
    QString title;
    std::optional<QString> desc;
    qint64 photoCount = 0;
    qint64 size = 0; // bytes
    qint64 status = 0;
    qint64 readCount = 0;
    qint64 orderNum = 0;
    std::optional<QString> watermark;
    qint64 watermarkType = 0; // 1 centred, 2 tiled
    qint64 watermarkOpacity = 0;
    qint64 statusCapture = 0; // above 0: screenshot protection
    qint64 displayMode = 0;   // 1 one column, 2 two columns
    qint64 isPublic = 0;      // above 0: public; otherwise shown as "未公开"
    qint64 downEnable = 0;    // above 0: photos may be saved by a long press
    qint64 createTime = 0;

    // The first of the cover URLs.
    QString firstCover() const;

    static Portfolio fromJson(const Json &json);
};

} // namespace vantrel
