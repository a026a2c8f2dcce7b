/*
 * Reads a home page banner from JSON and words its target for display.
 */
#include "model/home_swiper.h"

#include "model/json_reader.h"

namespace vantrel {

QString HomeSwiper::targetDesc() const
{
    if (targetType == 0)
        return QString();
    // Type 1 looks at the package alone; any other nonzero type, even 3, is worded as a portfolio.
    if (targetType == 1)
        return combo ? QStringLiteral("套系 / ") + combo->title : QStringLiteral("套系");
    // A target that was deleted since leaves its type word alone.
    return portfolio ? QStringLiteral("作品 / ") + portfolio->title : QStringLiteral("作品");
}

HomeSwiper HomeSwiper::fromJson(const Json &json)
{
    const JsonReader r(json);
    HomeSwiper s;
    s.id = r.integer("id");
    s.cover = r.text("cover");
    s.targetType = r.integer("targetType");
    // Either record may be absent whatever the type says, which targetDesc allows for.
    s.combo = r.optRecord<ComboSimple>("combo");
    s.portfolio = r.optRecord<SimplePortfolio>("portfolio");
    return s;
}

} // namespace vantrel
