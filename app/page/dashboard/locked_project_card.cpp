/*
 * Builds the card of one locked project: a dimmed cover under a padlock, the elided title with the
 * reason, and two buttons. The work is done once in the constructor, which copies the caller's
 * actions into the handlers, so the card itself changes no project. Opening and ignoring run
 * directly, while unlocking first goes through a confirmation dialog that receives the action as
 * its callback.
 */
#include "page/dashboard/locked_project_card.h"

#include "widget/theme.h"
#include "widget/pressable_card.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A white padlock, drawn: the fonts the application is shown in have no lock
// glyph, and a character they lack is drawn as an empty box.
QPixmap lockedCoverPadlock(int size, qreal ratio)
{
    // The pixmap holds device pixels while the painter works in logical ones: size 22 at ratio 2
    // gives 44 by 44 pixels, still drawn in coordinates from 0 to 22.
    QPixmap pixmap(QSize(size, size) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    // Pen width and shape are fractions of the size, so the lock keeps its proportions at other
    // sizes. Arc angles count sixteenths of a degree, so 180 * 16 from 0 is the upper half of the
    // ellipse.
    painter.setPen(QPen(Theme::text(), s * 0.11, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // The shackle: a half ring over two short legs.
    painter.drawArc(QRectF(s * 0.3, s * 0.1, s * 0.4, s * 0.45), 0, 180 * 16);
    // The legs start at 0.325, the middle height of the arc's box (0.1 + 0.45 / 2), and end at
    // 0.47, just inside the body that begins at 0.45, so no gap shows.
    painter.drawLine(QPointF(s * 0.3, s * 0.325), QPointF(s * 0.3, s * 0.47));
    painter.drawLine(QPointF(s * 0.7, s * 0.325), QPointF(s * 0.7, s * 0.47));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::text());
    painter.drawRoundedRect(QRectF(s * 0.2, s * 0.45, s * 0.6, s * 0.45), s * 0.08, s * 0.08);
    return pixmap;
}

} // namespace

LockedProjectCard::LockedProjectCard(const Project &project, Actions actions, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    PressableCard::Options options;
    options.background = Theme::paneBackground();
    options.hoverBackground = QColor(0x22, 0x22, 0x25);
    options.radius = 10;
    options.onPressed = actions.onOpen;
    // Each part is made in its place: a widget with a style sheet of its own
    // is styled again, with all it holds, on each move to another parent.
    auto *card = new PressableCard(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(14);
    auto *cover = new QWidget(card);
    cover->setFixedSize(60, 60);
    CachedImageOptions image;
    // An empty cover address stays empty instead of being turned into a scaling request.
    image.url = project.cover.isEmpty() ? QString() : CommonUtil::scaleImage(project.cover, 200);
    image.width = 60;
    image.height = 60;
    image.fit = BoxFit::cover;
    (new CustomCachedNetworkImage(image, cover))->setGeometry(0, 0, 60, 60);
    // Made after the picture, so it is stacked above it. The label fills the whole cover with
    // translucent black and centres the padlock, which dims the cover and marks it in one widget.
    auto *lock = new QLabel(cover);
    lock->setObjectName(QStringLiteral("lockedCoverPadlock"));
    lock->setPixmap(lockedCoverPadlock(22, cover->devicePixelRatioF()));
    lock->setAlignment(Qt::AlignCenter);
    lock->setGeometry(0, 0, 60, 60);
    lock->setStyleSheet(Theme::fillStyle(QColor(0, 0, 0, 115), 4));
    row->addWidget(cover);

    auto *texts = new QVBoxLayout;
    row->addLayout(texts, 1);
    texts->setSpacing(6);
    auto *title = new QLabel(card);
    Theme::styleLabel(title, 15, Theme::text(), true);
    // The title is cut once, at 420 pixels, and is not measured again when the card is resized.
    title->setText(title->fontMetrics().elidedText(project.title, Qt::ElideRight, 420));
    // Ignoring the width hint keeps a long title from pushing the buttons out; the text column
    // takes what the row has left.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    texts->addStretch();
    texts->addWidget(title);
    auto *reason = new QLabel(QStringLiteral("原因：频繁截图触发截图保护"), card);
    Theme::styleLabel(reason, 12, Theme::faintText());
    texts->addWidget(reason);
    texts->addStretch();

    _ignore = new QPushButton(QStringLiteral("忽略"), card);
    _ignore->setFixedSize(70, 32);
    _ignore->setCursor(Qt::PointingHandCursor);
    // Copies the action, since the parameter is gone by the time the button is clicked.
    connect(_ignore, &QPushButton::clicked, this, [onIgnore = actions.onIgnore] {
        if (onIgnore)
            onIgnore();
    });
    row->addWidget(_ignore);
    _unlock = new QPushButton(QStringLiteral("解锁"), card);
    _unlock->setFixedSize(70, 32);
    _unlock->setCursor(Qt::PointingHandCursor);
    _unlock->setStyleSheet(Theme::accentButtonStyle() + QStringLiteral("QPushButton { font-weight: bold; }"));
    connect(_unlock, &QPushButton::clicked, this, [this, onUnlock = actions.onUnlock] {
        ConfirmDialogOptions confirm;
        confirm.content = QStringLiteral("锁定原因：因客户截图达到2次。");
        // Only handed over here: the click itself unlocks nothing.
        confirm.callback = onUnlock;
        ViewUtil::showConfirmDialog(this, QStringLiteral("确定解除锁定吗？"), std::move(confirm));
    });
    row->addWidget(_unlock);
}

} // namespace vantrel
