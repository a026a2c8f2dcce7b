/*
 * Builds a fixed-size "+" button coloured from the theme and leaves its click to the caller.
 */
#include "widget/add_tile.h"

#include "widget/theme.h"

#include <QPushButton>

namespace vantrel {

QPushButton *AddTile::make(QWidget *parent)
{
    auto *tile = new QPushButton(QStringLiteral("+"), parent);
    tile->setFixedSize(kSide, kSide);
    tile->setCursor(Qt::PointingHandCursor);
    // The theme's colours are read once, when the tile is made; a later theme change does not
    // reach this style text by itself.
    tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                       " font-size: 72px; font-weight: 200; }"
                                       "QPushButton:hover { color: %3; background: %4; }")
                            .arg(Theme::css(Theme::surface()), Theme::css(Theme::text()), Theme::css(Theme::accent()),
                                 Theme::css(Theme::accentAt(0.12))));
    return tile;
}

} // namespace vantrel
