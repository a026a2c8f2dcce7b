#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

namespace vantrel {

// The short form of a portfolio.
class SimplePortfolio
{
public:
    qint64 id = 0;
    QString cover; // one URL, or several joined by ","
    QString title;

    // The first of the cover URLs.
    QString firstCover() const;

    static SimplePortfolio fromJson(const Json &json);
    // {"id", "title", "cover"}
    Json toJson() const;
};

} // namespace vantrel
