/*
 * Builds a tile with one click target: a PressableCard fills the widget and takes the open
 * callback, and its column stacks the cover, the title and the status. The project is read just
 * once, in the constructor, and no reference to it is stored, so a later change to the project
 * needs a new tile.
 */
#include "page/dashboard/recent_project_tile.h"

#include "widget/theme.h"

#include "page/dashboard/overview_card.h"
#include "widget/pressable_card.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

RecentProjectTile::RecentProjectTile(const Project &project, std::function<void()> onOpen, QWidget *parent)
    : QWidget(parent)
{
    PressableCard::Options options;
    options.background = QColor(0x18, 0x18, 0x1A);
    options.hoverBackground = QColor(0x22, 0x22, 0x25);
    options.radius = 10;
    options.onPressed = std::move(onOpen);
    // Each part is made in its place: a widget with a style sheet of its own
    // is styled again, with all it holds, on each move to another parent.
    auto *card = new PressableCard(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    CachedImageOptions image;
    // An empty cover address stays empty and is not passed through scaleImage.
    image.url = project.cover.isEmpty() ? QString() : CommonUtil::scaleImage(project.cover, 450);
    image.fit = BoxFit::cover;
    auto *cover = new CustomCachedNetworkImage(image, card);
    cover->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    cover->setStyleSheet(Theme::fillStyle(QColor(0x26262A)));
    // The stretch of 1 gives the cover the height left over by the two text lines.
    column->addWidget(cover, 1);
    auto *title = new QLabel(card);
    title->setStyleSheet(Theme::textStyle(Theme::text(), 14, true) + QStringLiteral(" padding: 0 12px;"));
    // The cut is made once at a fixed 200 pixels and does not follow later resizes.
    title->setText(title->fontMetrics().elidedText(project.title, Qt::ElideRight, 200));
    // Ignored keeps the text's own width out of the layout, so a long title cannot widen the tile.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(title);
    auto *status = new QLabel(OverviewCard::projectStatusName(project.status), card);
    status->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; padding: 0 12px;")
                              .arg(project.statusColor().name(QColor::HexArgb)));
    column->addWidget(status);
}

} // namespace vantrel
