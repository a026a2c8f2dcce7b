/*
 * Paints a small sample of how a watermark will look on a photo. The widget keeps no mark of its
 * own: it asks the given function on each paint, so after a change of the values an update() is
 * enough. Without a mark to draw, the darkened ground alone is shown.
 */
#include "page/combo/showcase_mark_preview.h"

#include "constants/my_strings.h"
#include "page/project/project_cover_cache.h"
#include "widget/theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace vantrel {

ShowcaseMarkPreview::ShowcaseMarkPreview(std::function<Mark()> mark, QWidget *parent)
    : QWidget(parent), _mark(std::move(mark))
{
    setFixedSize(120, 120);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this] { update(); });
}

void ShowcaseMarkPreview::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    painter.setClipPath(clip);
    const QString sample = MyStrings::cdnAddress(QStringLiteral("image/cell.jpg"));
    const QPixmap ground = ProjectCoverCache::shared().picture(sample, size(), 240);
    painter.fillRect(rect(), Theme::chipGround());
    if (!ground.isNull())
        painter.drawPixmap(rect(), ground);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    const Mark shown = _mark ? _mark() : Mark{};
    QPixmap mark;
    if (!shown.file.isEmpty())
        mark = QPixmap(shown.file);
    else if (!shown.address.isEmpty())
        mark = ProjectCoverCache::shared().picture(shown.address, QSize(90, 90), 200, true);
    if (mark.isNull())
        return;
    // Set after ground and dark layer are painted, so it fades the mark alone; 30 becomes 0.3.
    painter.setOpacity(double(shown.opacity) / 100.0);
    // Keeps the mark's proportions: 200 x 100 in a 90 x 90 box gives 90 x 45.
    const auto fitted = [&mark](QSizeF box) {
        QSizeF s = mark.size();
        s.scale(box, Qt::KeepAspectRatio);
        return s;
    };
    if (shown.type == 1) {
        const QSizeF s = fitted(QSizeF(90, 90));
        painter.drawPixmap(QRectF(QPointF((120 - s.width()) / 2, (120 - s.height()) / 2), s), mark,
                           QRectF(mark.rect()));
        return;
    }
    // 20 copies in 4 columns of square cells 4 apart, each turned by
    // -0.75 rad, the grid enlarged 1.5 times about the middle.
    const qreal cell = (120.0 - 3 * 4) / 4;
    painter.translate(60, 60);
    painter.scale(1.5, 1.5);
    painter.translate(-60, -60 - (5 * cell + 16 - 120) / 2);
    for (int i = 0; i < 20; ++i) {
        const QPointF centre((i % 4) * (cell + 4) + cell / 2, (i / 4) * (cell + 4) + cell / 2);
        const QSizeF s = fitted(QSizeF(cell, cell));
        painter.save();
        painter.translate(centre);
        painter.rotate(-0.75 * 180.0 / M_PI);
        painter.drawPixmap(QRectF(QPointF(-s.width() / 2, -s.height() / 2), s), mark, QRectF(mark.rect()));
        painter.restore();
    }
}

} // namespace vantrel
