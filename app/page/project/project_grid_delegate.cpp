/*
 * Paints the rows of the month grid and keeps pictures of resting cards so that later paints can
 * copy them. A card that is not kept yet is drawn directly and queued; a zero timer then renders
 * the queue into a cache shared by all grids. For a paint the order is beginPaint, planKeptCards
 * for the rows, then paint, which uses up the planned pictures. Hovered cards and the creation
 * tile bypass the cache, and the time text is drawn over the copied picture at each paint.
 */
#include "page/project/project_grid_delegate.h"

#include "page/project/project_card_painter.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_month_model.h"
#include "widget/cached_image/application_owned.h"
#include "widget/cached_image/image_budget.h"
#include "widget/theme.h"

#include <QCache>
#include <QDateTime>
#include <QPainter>
#include <QImage>
#include <QPixmap>
#include <QPainterPath>
#include <QTimer>

#include <cmath>
#include <utility>

namespace vantrel {

namespace {

constexpr int gridCoverRequestWidth = 450;

// A project's card as painted at rest, and everything it was painted from.
struct GridCard
{
    QString content;
    QPixmap pixmap;
};

// The resting cards of every project grid, one entry a project and look,
// within the cards' share of the image budget.
class GridCardCache : public QObject
{
public:
    // The costs are in kilobytes, and the least recently used cards are dropped when a new one
    // would pass the limit.
    QCache<QString, GridCard> cards{ImageBudget::projectCardsKilobytes};
};

GridCardCache &gridCards()
{
    return applicationOwned<GridCardCache>([] { return new GridCardCache; });
}

// Which entry a card takes: the project and how it is laid out (size,
// pixel ratio, group badge, backdrop). A changed record replaces its
// project's entry, another window width takes another.
QString gridCardSlot(const Project &project, QSize size, qreal ratio, const ProjectCardLook &look)
{
    return QString::number(project.id) + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x')
           + QString::number(size.height()) + QLatin1Char('@') + QString::number(ratio) + QLatin1Char('|')
           + (look.showGroupName ? u'g' : u'-') + (look.corners.isValid() ? look.corners.name() : QString());
}

// How a card at rest is drawn and kept: over the grid's known background
// (opaque, so drawn it is a copy), its time written live over it.
ProjectCardLook restingLook(const ProjectCardLook &look, const QColor &background)
{
    ProjectCardLook resting = look;
    // With an invalid background the corners stay invalid too, and _keepPending then makes a
    // transparent picture.
    resting.corners = background;
    resting.withTime = false;
    return resting;
}

// Everything else a resting card's picture depends on: an edited record or
// an arrived cover or avatar paints it again. The time of the last change
// is written live over the picture, so the passing minutes never do.
QString gridCardContent(const Project &project, const ProjectCardImages &images)
{
    // A field missing here would leave an outdated picture on view after that field changes. The
    // image cache keys change when other image data arrives, and a project without a group leaves
    // its field empty, which differs from a group 0.
    QString key;
    key.reserve(128);
    const QLatin1Char bar('|');
    key += QString::number(images.cover.cacheKey()) + bar + QString::number(images.avatar.cacheKey()) + bar
           + QString::number(project.status) + bar + QString::number(project.statusLocked) + bar
           + QString::number(project.statusRemoved) + bar + QString::number(project.type) + bar
           + (project.groupId ? QString::number(*project.groupId) : QString()) + bar
           + QString::number(ProjectCardPainter::photoCount(project)) + bar + project.cover + bar
           + (project.projectGroup ? project.projectGroup->title : QString()) + bar
           + (project.staff ? project.staff->nickname + bar + project.staff->avatar : QString()) + bar + project.title;
    return key;
}

// The kept picture of that slot, when it was drawn from that content.
const GridCard *heldCard(const QString &slot, const QString &content)
{
    // The cache still owns the returned card and a later insert may delete it, so callers draw it
    // or copy its pixmap at once. The lookup also marks the card as recently used.
    const GridCard *held = gridCards().cards.object(slot);
    return held && held->content == content ? held : nullptr;
}

void gridPaintCreationTile(QPainter *painter, const QRect &cell, bool hovered)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(hovered ? QColor(0x00, 0xE6, 0x4B, 36) : Theme::surface());
    painter->drawRoundedRect(cell, 8, 8);
    const QColor ink = hovered ? Theme::accent() : Theme::secondaryText();
    // The plus sits 20 pixels above the middle to leave room for the label, which then takes the
    // band from 14 to 38 pixels below the middle.
    const QPoint centre = cell.center() - QPoint(0, 20);
    painter->setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
    painter->drawLine(centre - QPoint(18, 0), centre + QPoint(18, 0));
    painter->drawLine(centre - QPoint(0, 18), centre + QPoint(0, 18));
    painter->setFont(Theme::font(16));
    painter->setPen(ink);
    painter->drawText(QRect(cell.left(), centre.y() + 34, cell.width(), 24), Qt::AlignCenter,
                      QStringLiteral("创建项目"));
}

// Loads the faces, glyphs and icons a card is drawn with, once in the
// process, into a throw-away picture: a grid is made before its first page
// arrives, so its first paint does not wait for them.
void gridPrepareLook()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    Project sample;
    sample.title = QStringLiteral("项目 0123456789");
    sample.status = 2;
    sample.statusLocked = 1;
    sample.type = 3;
    sample.finalPhotoCount = 1;
    const QSize size(200, 260);
    QImage image(size, QImage::Format_RGB32);
    image.fill(Theme::pageBackground());
    QPainter painter(&image);
    ProjectCardLook look;
    look.corners = Theme::pageBackground();
    ProjectCardPainter::paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), sample, {}, look);
    // The sample text holds the characters of the relative times, so their glyphs are loaded as
    // well.
    ProjectCardPainter::paintTimeText(painter, QRectF(QPointF(0, 0), QSizeF(size)), sample,
                                      QStringLiteral("更新于 刚刚 1分钟前 1小时前 1天前"));
    gridPaintCreationTile(&painter, QRect(QPoint(0, 0), size), false);
    // These are the two fonts of the month header, drawn with the digits that months and years
    // use.
    QFont large = Theme::font(30);
    large.setBold(true);
    painter.setFont(large);
    painter.drawText(QPoint(0, 40), QStringLiteral("0123456789"));
    painter.setFont(Theme::font(14));
    painter.drawText(QPoint(0, 60), QStringLiteral("0123456789"));
}

} // namespace

ProjectGridDelegate::ProjectGridDelegate(ProjectGridView *view)
    : QStyledItemDelegate(view), _view(view)
{
    gridPrepareLook();
}

// Starts a new paint with a fresh clock reading and no planned pictures. It has to run before
// planKeptCards, whose results it would otherwise erase. Plans are keyed by row and column only,
// so one left over from an earlier paint could put another project's picture into a cell.
void ProjectGridDelegate::beginPaint()
{
    _now = QDateTime::currentDateTime();
    _planned.clear();
}

ProjectGridDelegate::~ProjectGridDelegate() = default;

ProjectGridView::Hit::Part ProjectGridDelegate::hitCard(const QRect &cell, const Project &project, const QPoint &pos)
{
    using Part = ProjectGridView::Hit::Part;
    switch (ProjectCardPainter::hitTest(cell, project, pos)) {
    case ProjectCardPart::None:
        return Part::none;
    case ProjectCardPart::More:
        return Part::more;
    case ProjectCardPart::Lock:
        return Part::lock;
    case ProjectCardPart::Avatar:
        return Part::avatar;
    case ProjectCardPart::Body:
        return Part::card;
    }
    // Reached only by a value that no case names, which then counts as the card itself.
    return Part::card;
}

QString ProjectGridDelegate::tooltipAt(const QRect &cell, const Project &project, const QPoint &pos,
                                       const std::optional<Photog> &account)
{
    if (ProjectCardPainter::hitTest(cell, project, pos) == ProjectCardPart::Avatar)
        return ProjectCardPainter::avatarToolTip(project, account);
    return {};
}

QSize ProjectGridDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    const int width = _view->viewport()->width();
    switch (ProjectMonthModel::Kind(index.data(ProjectMonthModel::KindRole).toInt())) {
    case ProjectMonthModel::Kind::header:
        return QSize(width, headerHeight);
    case ProjectMonthModel::Kind::cards:
        // The gap below the cards is part of the row: a cell height of 318 gives a row of 358.
        return QSize(width, _view->cellSize().height() + ProjectGridColumns::gap);
    case ProjectMonthModel::Kind::footer:
        return QSize(width, _view->options().footerHeight);
    }
    return QSize(width, 0);
}

void ProjectGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The branches change pen, brush and font, so the view's painter is put back as it was
    // afterwards.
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
    // The key is split at its first dash: "03-2024" gives the month "03" and the year "2024".
    const QString month = key.section(QLatin1Char('-'), 0, 0);
    const QString year = key.section(QLatin1Char('-'), 1);
    QFont large = Theme::font(30);
    large.setBold(true);
    const QFont small = Theme::font(14);
    // Both texts are placed by their baseline, so the large month and the small year stand on one
    // line.
    const int baseline = rect.bottom() - 20;
    painter->setFont(large);
    painter->setPen(Theme::text());
    painter->drawText(QPoint(rect.left(), baseline), month);
    // Measured with the month's own font, so the year begins 8 pixels after it whatever the
    // month's width.
    const int monthWidth = QFontMetrics(large).horizontalAdvance(month);
    painter->setFont(small);
    QColor faded = Theme::text();
    faded.setAlphaF(0.5);
    painter->setPen(faded);
    painter->drawText(QPoint(rect.left() + monthWidth + 8, baseline), year);
}

// Collects what is needed to draw one cell. It returns false for a cell with neither project nor
// creation tile, and true with a null project for the creation tile, so callers must look at that
// before using the project.
bool ProjectGridDelegate::_cardAt(int row, int column, const QRect &cell, qreal ratio, CardInputs &card) const
{
    const ProjectMonthModel::Cell c = _view->monthModel()->cell(row, column);
    card.hovered = _view->hoveredRow() == row && _view->hoveredColumn() == column;
    card.creationTile = c.creationTile;
    card.project = c.project;
    if (!card.project)
        return card.creationTile;
    const Project &project = *card.project;
    // The cover takes the upper three quarters: a 240 by 318 cell gives 240 by 238, asked for as
    // 360 by 357 device pixels at ratio 1.5.
    const QSize coverSize(cell.width(), int(cell.height() * 0.75));
    card.images.cover = _view->covers()->picture(project.cover, coverSize * ratio, gridCoverRequestWidth);
    const QString avatar = ProjectCardPainter::avatarUrl(project, _view->account());
    if (!avatar.isEmpty()) {
        // Twice the device size, so at ratio 1.5 the side is three times kAvatarSize.
        const int side = int(ProjectCardPainter::kAvatarSize * ratio * 2);
        card.images.avatar = _view->covers()->picture(avatar, QSize(side, side), 0);
    }
    card.look = ProjectCardLook();
    card.look.hovered = card.hovered;
    card.look.hoveredPart =
        card.hovered ? ProjectCardPainter::hitTest(cell, project, _view->hoverPoint()) : ProjectCardPart::None;
    card.look.showGroupName = _view->options().showGroupTitle;
    return true;
}

// Looks up the row's kept pictures before the paint, stores them for _paintCards and returns the
// area they will cover. Creation tiles, hovered cards and cards without a current picture are left
// out, so they do not count as covered.
QRegion ProjectGridDelegate::planKeptCards(const QRect &rect, int row, qreal ratio) const
{
    QRegion kept;
    const QColor background = _view->options().background;
    // Only a picture filled with a known background is opaque. Without one, what lies under a card
    // may show through, so no area can be reported.
    if (!background.isValid())
        return kept;
    const int cells = _view->monthModel()->rowAt(row).cellCount;
    for (int column = 0; column < cells; ++column) {
        const QRect cell = _view->cellRect(rect, column);
        CardInputs card;
        if (!_cardAt(row, column, cell, ratio, card) || !card.project || card.hovered)
            continue;
        const GridCard *held =
            heldCard(gridCardSlot(*card.project, cell.size(), ratio, restingLook(card.look, background)),
                     gridCardContent(*card.project, card.images));
        if (!held)
            continue;
        // The plan holds its own reference to the pixmap data, so the picture survives even if the
        // cache drops the card before the paint.
        _planned.insert(plannedKey(row, column), held->pixmap);
        // A pixel inside the edge: where the copy's edge falls between
        // pixels, what lies under it is the background, as without a plan.
        kept += cell.adjusted(1, 1, -1, -1);
    }
    return kept;
}

// Draws each cell by the first route that fits: the planned picture, the creation tile, a fresh
// drawing for the hovered card, or the resting card from the cache. The two routes that use
// resting pictures add the time afterwards, because those pictures are made without it.
void ProjectGridDelegate::_paintCards(QPainter *painter, const QRect &rect, int row) const
{
    const ProjectMonthModel *model = _view->monthModel();
    const int cells = model->rowAt(row).cellCount;
    // One clock reading for the paint's times (a paint the view did not
    // announce reads its own).
    if (!_now.isValid())
        _now = QDateTime::currentDateTime();
    const qreal ratio = painter->device()->devicePixelRatioF();
    for (int column = 0; column < cells; ++column) {
        const QRect cell = _view->cellRect(rect, column);
        if (const auto planned = _planned.constFind(plannedKey(row, column)); planned != _planned.cend()) {
            painter->drawPixmap(cell.topLeft(), *planned);
            // Only cells with a project are planned, so this is not null as long as the model
            // stays unchanged between the plan and the paint.
            const Project &project = *model->cell(row, column).project;
            ProjectCardPainter::paintTimeText(*painter, cell, project, ProjectCardPainter::timeText(project, _now, _zone));
            continue;
        }
        CardInputs card;
        if (!_cardAt(row, column, cell, ratio, card))
            continue;
        if (card.creationTile) {
            gridPaintCreationTile(painter, cell, card.hovered);
            continue;
        }
        // Not null here: _cardAt returned true and the creation tile has been dealt with.
        const Project &project = *card.project;
        if (card.hovered) {
            // The card under the pointer follows it part by part: drawn afresh.
            ProjectCardPainter::paint(*painter, cell, project, card.images, card.look);
            continue;
        }
        _paintResting(painter, cell, project, card.images, card.look, ratio);
        ProjectCardPainter::paintTimeText(*painter, cell, project, ProjectCardPainter::timeText(project, _now, _zone));
    }
}

// Copies the kept picture if its content still matches, and otherwise paints the card in the same
// resting look and queues it for _keepPending. Both ways leave out the time, which the caller
// adds.
void ProjectGridDelegate::_paintResting(QPainter *painter, const QRect &cell, const Project &project,
                                         const ProjectCardImages &images, const ProjectCardLook &look, qreal ratio) const
{
    const ProjectCardLook resting = restingLook(look, _view->options().background);
    QString slot = gridCardSlot(project, cell.size(), ratio, resting);
    QString content = gridCardContent(project, images);
    if (const GridCard *held = heldCard(slot, content)) {
        painter->drawPixmap(cell.topLeft(), held->pixmap);
        return;
    }
    // A miss is drawn straight onto the view: a picture of the card is made
    // once the view is idle, so the next paint copies it.
    ProjectCardPainter::paint(*painter, cell, project, images, resting);
    // A second miss of the same slot replaces the first, so only the latest content is rendered.
    _toKeep.insert(slot, PendingCard{project, images, resting, cell.size(), ratio, std::move(content)});
    // One timer serves all misses until it fires. The delegate is its context, so nothing runs
    // after the delegate is deleted; the cast is there because a context cannot be const.
    if (!_keepScheduled) {
        _keepScheduled = true;
        QTimer::singleShot(0, const_cast<ProjectGridDelegate *>(this), [this] { _keepPending(); });
    }
}

void ProjectGridDelegate::_keepPending() const
{
    // Cleared before the work, so that a miss from here on schedules a new timer.
    _keepScheduled = false;
    QCache<QString, GridCard> &cards = gridCards().cards;
    // Takes the whole batch and leaves the queue empty for later misses.
    const QHash<QString, PendingCard> pending = std::exchange(_toKeep, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        const PendingCard &card = it.value();
        // Another grid may have stored the same card since it was queued, as the cache is shared.
        if (const GridCard *held = cards.object(it.key()); held && held->content == card.content)
            continue;
        const QColor background = card.look.corners;
        // The image is sized in device pixels: 240 by 318 at ratio 1.5 becomes 360 by 477. A known
        // background needs no alpha channel.
        QImage image((QSizeF(card.size) * card.ratio).toSize(),
                     background.isValid() ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        // Set before the painter is made, so the card is painted in the same logical coordinates
        // as on the view.
        image.setDevicePixelRatio(card.ratio);
        image.fill(background.isValid() ? background : QColor(Qt::transparent));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        ProjectCardPainter::paint(painter, QRectF(QPointF(0, 0), QSizeF(card.size)), card.project, card.images,
                                  card.look);
        // The painter must let go of the image before its data is moved into the pixmap.
        painter.end();
        QPixmap picture = QPixmap::fromImage(std::move(image));
        // Four bytes a pixel: 360 by 477 costs 670 kilobytes. The minimum of 1 keeps tiny pictures
        // from being counted as free.
        const qsizetype kilobytes = std::max<qsizetype>(1, qsizetype(picture.width()) * picture.height() * 4 / 1024);
        // The cache takes ownership and deletes the entry this one replaces, such as the picture
        // of an older record.
        cards.insert(it.key(), new GridCard{card.content, std::move(picture)}, kilobytes);
    }
}

// The total over every grid in the process, not just this delegate's cards.
int ProjectGridDelegate::heldCardKilobytes()
{
    return int(gridCards().cards.totalCost());
}

int ProjectGridDelegate::heldCardCount()
{
    return int(gridCards().cards.count());
}

void ProjectGridDelegate::_paintFooter(QPainter *painter, const QRect &rect) const
{
    // While more pages can come the footer shows the loading ring, and after the last one the end
    // text.
    if (_view->monthModel()->hasMore()) {
        const int d = 24;
        const QRectF ring(rect.center().x() - d / 2.0, rect.center().y() - d / 2.0, d, d);
        painter->setPen(QPen(Theme::accent(), 3, Qt::SolidLine, Qt::RoundCap));
        painter->setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, and negative ones run clockwise. A phase of 0.25
        // starts the arc at -1440, a quarter turn clockwise, and the arc spans three quarters of
        // the circle.
        painter->drawArc(ring, int(-_view->ringPhase() * 360 * 16), 270 * 16);
        return;
    }
    painter->setFont(Theme::font(12));
    painter->setPen(Theme::disabledText());
    painter->drawText(rect, Qt::AlignCenter, _view->options().endText);
}

} // namespace vantrel
