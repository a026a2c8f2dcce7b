#include "widget/add_tile.h"

#include "widget/theme.h"

#include <QPushButton>

namespace vantrel {

QPushButton *AddTile::make(QWidget *parent)
{
    auto *tile = new QPushButton(QStringLiteral("+"), parent);
    tile->setFixedSize(kSide, kSide);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 12px;"
                                       " font-size: 72px; font-weight: 200; }"
                                       "QPushButton:hover { color: %3; background: rgba(0,230,75,0.12); }")
                            .arg(Theme::surface().name(), Theme::secondaryText().name(), Theme::accent().name()));
    return tile;
}

} // namespace vantrel
