#include "page/project/project_grid_delegate.h"

#include "model/project_enums.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_month_model.h"
#include "widget/theme.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace vantrel {

namespace {

constexpr int gridCoverRequestWidth = 450;

QRect gridCoverRect(const QRect &cell) { return QRect(cell.topLeft(), QSize(cell.width(), cell.width())); }
QRect gridMoreRect(const QRect &cell) { return QRect(cell.right() - 10 - 28, cell.top() + 10, 28, 28); }
QRect gridLockRect(const QRect &cell) { return QRect(cell.left() + 10, cell.top() + 10, 64, 24); }
QRect gridAvatarRect(const QRect &cell)
{
    return QRect(cell.right() - 28, gridCoverRect(cell).bottom() + 14, 28, 28);
}

void gridPaintCreationTile(QPainter *painter, const QRect &cell, bool hovered)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(hovered ? QColor(0x00, 0xE6, 0x4B, 36) : Theme::surface());
    painter->drawRoundedRect(cell, 8, 8);
    const QColor ink = hovered ? Theme::accent() : Theme::secondaryText();
    const QPoint centre = cell.center() - QPoint(0, 20);
    painter->setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(centre - QPoint(18, 0), centre + QPoint(18, 0));
    painter->drawLine(centre - QPoint(0, 18), centre + QPoint(0, 18));
    painter->setFont(Theme::font(16));
    painter->setPen(ink);
    painter->drawText(QRect(cell.left(), centre.y() + 34, cell.width(), 24), Qt::AlignCenter,
                      QStringLiteral("创建项目"));
}

} // namespace

ProjectGridDelegate::ProjectGridDelegate(ProjectGridView *view) : QStyledItemDelegate(view), _view(view) {}

ProjectGridView::Hit::Part ProjectGridDelegate::hitCard(const QRect &cell, const Project &project, const QPoint &pos)
{
    using Part = ProjectGridView::Hit::Part;
    if (!cell.contains(pos))
        return Part::none;
    if (gridMoreRect(cell).contains(pos))
        return Part::more;
    if (project.statusLocked > 0 && gridLockRect(cell).contains(pos))
        return Part::lock;
    if (project.staff && gridAvatarRect(cell).contains(pos))
        return Part::avatar;
    return Part::card;
}

QString ProjectGridDelegate::tooltipAt(const QRect &cell, const Project &project, const QPoint &pos)
{
    if (project.staff && gridAvatarRect(cell).contains(pos))
        return project.staff->nickname.isEmpty() ? project.staff->mobileNum : project.staff->nickname;
    return {};
}

QSize ProjectGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = _view->viewport()->width();
    switch (ProjectMonthModel::Kind(index.data(ProjectMonthModel::KindRole).toInt())) {
    case ProjectMonthModel::Kind::header:
        return QSize(width, headerHeight);
    case ProjectMonthModel::Kind::cards:
        return QSize(width, _view->cellSize().height() + ProjectGridColumns::gap);
    case ProjectMonthModel::Kind::footer:
        return QSize(width, _view->options().footerHeight);
    }
    return QSize(width, 0);
}

void ProjectGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (ProjectMonthModel::Kind(index.data(ProjectMonthModel::KindRole).toInt())) {
    case ProjectMonthModel::Kind::header:
        _paintHeader(painter, option.rect, index.data(ProjectMonthModel::KeyRole).toString());
        break;
    case ProjectMonthModel::Kind::cards:
        _paintCards(painter, option.rect, index.row());
        break;
    case ProjectMonthModel::Kind::footer:
        _paintFooter(painter, option.rect);
        break;
    }
    painter->restore();
}

void ProjectGridDelegate::_paintHeader(QPainter *painter, const QRect &rect, const QString &key) const
{
    const QString month = key.section(QLatin1Char('-'), 0, 0);
    const QString year = key.section(QLatin1Char('-'), 1);
    QFont large = Theme::font(30);
    large.setBold(true);
    const QFont small = Theme::font(14);
    const int baseline = rect.bottom() - 20;
    painter->setFont(large);
    painter->setPen(Theme::text());
    painter->drawText(QPoint(rect.left(), baseline), month);
    const int monthWidth = QFontMetrics(large).horizontalAdvance(month);
    painter->setFont(small);
    QColor faded = Theme::text();
    faded.setAlphaF(0.5);
    painter->setPen(faded);
    painter->drawText(QPoint(rect.left() + monthWidth + 8, baseline), year);
}

void ProjectGridDelegate::_paintCards(QPainter *painter, const QRect &rect, int row) const
{
    const ProjectMonthModel *model = _view->monthModel();
    const int cells = model->rowAt(row).cellCount;
    for (int column = 0; column < cells; ++column) {
        const QRect cell = _view->cellRect(rect, column);
        const bool hovered = _view->hoveredRow() == row && _view->hoveredColumn() == column;
        const ProjectMonthModel::Cell c = model->cell(row, column);
        if (c.creationTile) {
            gridPaintCreationTile(painter, cell, hovered);
            continue;
        }
        if (!c.project)
            continue;
        const Project &project = *c.project;
        // The card: cover, title, status and date.
        const QRect cover = gridCoverRect(cell);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::surface());
        painter->drawRoundedRect(cell, 8, 8);
        const QPixmap picture =
            _view->covers()->picture(project.cover, cover.size() * painter->device()->devicePixelRatioF(),
                                     gridCoverRequestWidth);
        QPainterPath clip;
        clip.addRoundedRect(cover, 8, 8);
        painter->save();
        painter->setClipPath(clip);
        if (picture.isNull())
            painter->fillRect(cover, Theme::surfaceRaised());
        else
            painter->drawPixmap(cover, picture);
        if (hovered)
            painter->fillRect(cover, QColor(0, 0, 0, 40));
        painter->restore();
        const int textLeft = cell.left() + 12;
        const int textWidth = cell.width() - 24 - (project.staff ? 36 : 0);
        QFont titleFont = Theme::font(16);
        painter->setFont(titleFont);
        painter->setPen(Theme::text());
        QString title = project.title;
        if (_view->options().showGroupTitle && project.projectGroup)
            title = project.projectGroup->title + QStringLiteral("  /  ") + title;
        painter->drawText(QRect(textLeft, cover.bottom() + 10, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(titleFont).elidedText(title, Qt::ElideRight, textWidth));
        painter->setFont(Theme::font(12));
        painter->setPen(project.statusColor());
        const QString status = projectStatusText(project.status);
        painter->drawText(QRect(textLeft, cover.bottom() + 36, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
                          status);
        painter->setPen(Theme::disabledText());
        painter->drawText(QRect(textLeft, cover.bottom() + 36, textWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
                          QDateTime::fromMSecsSinceEpoch(project.createTime).toString(QStringLiteral("yyyy-MM-dd")));
        if (project.staff) {
            const QRect avatar = gridAvatarRect(cell);
            const QPixmap face = _view->covers()->picture(project.staff->avatar, avatar.size() * 2, 100);
            QPainterPath circle;
            circle.addEllipse(avatar);
            painter->save();
            painter->setClipPath(circle);
            if (face.isNull())
                painter->fillRect(avatar, Theme::surfaceRaised());
            else
                painter->drawPixmap(avatar, face);
            painter->restore();
        }
        if (project.statusLocked > 0) {
            const QRect lock = gridLockRect(cell);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0xFF, 0x4D, 0x4F));
            painter->drawRoundedRect(lock, 4, 4);
            painter->setPen(Qt::white);
            painter->drawText(lock, Qt::AlignCenter, QStringLiteral("已锁定"));
        }
        if (hovered) {
            const QRect more = gridMoreRect(cell);
            painter->setPen(Qt::NoPen);
            painter->setBrush(QColor(0, 0, 0, 140));
            painter->drawEllipse(more);
            painter->setBrush(Qt::white);
            for (int dot = -1; dot <= 1; ++dot)
                painter->drawEllipse(QPointF(more.center()) + QPointF(dot * 6, 0.5), 2, 2);
        }
    }
}

void ProjectGridDelegate::_paintFooter(QPainter *painter, const QRect &rect) const
{
    if (_view->monthModel()->hasMore()) {
        const int d = 24;
        const QRectF ring(rect.center().x() - d / 2.0, rect.center().y() - d / 2.0, d, d);
        painter->setPen(QPen(Theme::accent(), 3, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        painter->drawArc(ring, int(-_view->ringPhase() * 360 * 16), 270 * 16);
        return;
    }
    painter->setFont(Theme::font(12));
    painter->setPen(Theme::disabledText());
    painter->drawText(rect, Qt::AlignCenter, _view->options().endText);
}

} // namespace vantrel
