/*
 * Shows visitor footprints in two dialogs: day groups of cards for all visitors, and a timeline
 * for a single one. A `FootprintList` reads the data and signals `updated`; the rows model then
 * rebuilds its rows, which hold indexes into the list's flat `prints()` and not copies. The
 * delegate paints from those indexes, and the card dialog repeats the same geometry to learn what
 * lies under the pointer. Scrolling to the end asks the list for more, and pressing a card or a
 * sharer's name opens that person's timeline.
 */
#include "page/photog_home/footprint_dialogs.h"

#include "controller/photog_home/footprint_list.h"
#include "controller/photog_home/showcase_rules.h"
#include "utils/date_format_util.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The card sizes are used by `sizeHint`, `paint` and `_hitAt` alike. Two cards and the gap make
// 400 * 2 + 15 = 815 pixels, which fits the 885 - 2 * 28 = 829 that the card dialog leaves for its
// view.
constexpr int kFootCardWidth = 400;
constexpr int kFootCardHeight = 88;
constexpr int kFootGap = 15;
constexpr int kFootLabelHeight = 40;
constexpr int kFootTimelineHeight = 64;
constexpr int kFootTimelineLabel = 90;

QColor footDim(int alpha = 128)
{
    return QColor(255, 255, 255, alpha);
}

// Draws a round picture, or a plain disc while there is none. The image is scaled to twice the
// target size to keep detail on high-density screens, and the save and restore pair keeps the clip
// from cutting off what is painted next.
void footAvatar(QPainter &p, const QImage &image, const QRect &rect)
{
    QPainterPath clip;
    clip.addEllipse(rect);
    p.save();
    p.setClipPath(clip);
    if (image.isNull())
        p.fillRect(rect, Theme::disabledFill());
    else
        p.drawImage(rect, image.scaled(rect.size() * 2, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    p.restore();
}

// The sharer's name on a card: where it is drawn, for the press test.
QRect footSharerRect(const QRect &card, const QString &nickname)
{
    // Must use the same font size as the source line in `_paintCard`, or the press area drifts
    // away from the drawn name. The sum is margin 15, face 55, gap 20, the prefix, then 18 for the
    // 14 pixel avatar and its spacing.
    const QFontMetrics fm(Theme::font(12));
    const int x = card.left() + 15 + 55 + 20 + fm.horizontalAdvance(QStringLiteral("来源：")) + 18;
    return QRect(x, card.top() + 60, fm.horizontalAdvance(nickname), 18);
}

// Paints the three kinds of row: timeline entry, day label and card pair. It keeps no state beyond
// the model pointer; the avatars and the hovered name are asked from the model at each paint.
class FootprintDelegate : public QStyledItemDelegate
{
public:
    explicit FootprintDelegate(FootprintRowsModel *model, QObject *parent) : QStyledItemDelegate(parent), _model(model) {}

    // Card rows are 88 + 15 = 103 high, with the gap at the bottom as part of the row; label rows
    // are 40. Heights therefore differ within one view, which is why `footListView` turns uniform
    // sizes off.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        if (_model->isTimeline())
            return QSize(560, kFootTimelineHeight);
        const bool label = !index.data(FootprintRowsModel::LabelRole).toString().isEmpty();
        return QSize(kFootCardWidth * 2 + kFootGap, label ? kFootLabelHeight : kFootCardHeight + kFootGap);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QString label = index.data(FootprintRowsModel::LabelRole).toString();
        const QList<int> prints = index.data(FootprintRowsModel::PrintsRole).value<QList<int>>();
        const QList<UserFootprint> &all = _model->list()->prints();
        if (_model->isTimeline())
            _paintTimeline(*p, option.rect, label, prints.isEmpty() ? -1 : prints.first(), all);
        else if (!label.isEmpty())
            _paintLabel(*p, option.rect, label);
        else {
            // The view reports hover for a whole row, so the pointer position decides which of the
            // two cards is lit. The position is mapped to the view while the cards are in viewport
            // coordinates; the two agree because the view has no frame.
            const QPoint pointer = option.widget ? option.widget->mapFromGlobal(QCursor::pos()) : QPoint(-1, -1);
            for (int i = 0; i < prints.size(); ++i) {
                // The second card starts 415 pixels after the first. `_hitAt` computes the same
                // rectangles, so change both together.
                const QRect card(option.rect.left() + i * (kFootCardWidth + kFootGap), option.rect.top(),
                                 kFootCardWidth, kFootCardHeight);
                _paintCard(*p, card, all[prints[i]], (option.state & QStyle::State_MouseOver) && card.contains(pointer),
                           _model->hoveredSharer() == prints[i]);
            }
        }
        p->restore();
    }

private:
    void _paintLabel(QPainter &p, const QRect &rect, const QString &label) const
    {
        p.setPen(footDim());
        p.setFont(Theme::font(14));
        p.drawText(rect.adjusted(0, 0, 0, -6), Qt::AlignLeft | Qt::AlignBottom, label);
    }

    void _paintCard(QPainter &p, const QRect &card, const UserFootprint &print, bool hovered, bool sharerHovered) const
    {
        QPainterPath shape;
        shape.addRoundedRect(card, 8, 8);
        p.fillPath(shape, QColor(255, 255, 255, hovered ? 20 : 15));
        // Centres the face vertically: (88 - 55) / 2 gives 16 pixels above it.
        const QRect face(card.left() + 15, card.top() + (card.height() - 55) / 2, 55, 55);
        footAvatar(p, _model->avatar(print.user.avatar), face);
        const int x = face.right() + 20;
        // `QRect::right()` is left + width - 1. For a card at 0 the face ends at 69, the text
        // starts at 89, and 399 - 89 - 12 leaves 298 pixels, beyond which the name and the action
        // are elided.
        const int width = card.right() - x - 12;
        p.setPen(Theme::text());
        p.setFont(Theme::font(15));
        p.drawText(QRect(x, card.top() + 12, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(print.user.nickname, Qt::ElideRight, width));
        p.setFont(Theme::font(13));
        p.setPen(footDim(200));
        p.drawText(QRect(x, card.top() + 36, width, 20), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(ShowcaseRules::cardAction(print), Qt::ElideRight, width));
        p.setFont(Theme::font(12));
        p.setPen(footDim());
        const QString prefix = QStringLiteral("来源：");
        QRect line(x, card.top() + 60, width, 18);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, prefix);
        // Only source 3 with a known user gets the small avatar and the link. `_hitAt` tests the
        // same condition, so a name can be pressed just where one is drawn.
        if (print.source == 3 && print.sourceUser) {
            const int ax = x + p.fontMetrics().horizontalAdvance(prefix);
            footAvatar(p, _model->avatar(print.sourceUser->avatar), QRect(ax, line.top() + 2, 14, 14));
            const QRect name = footSharerRect(card, print.sourceUser->nickname);
            // The name is a link: underlined while the pointer is on it.
            QFont link = p.font();
            link.setUnderline(sharerHovered);
            p.setFont(link);
            p.setPen(Theme::accent());
            p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter, print.sourceUser->nickname);
            // The underline belongs to the name alone and is taken off before the words after it
            // are drawn.
            link.setUnderline(false);
            p.setFont(link);
            p.setPen(footDim());
            p.drawText(QRect(name.right() + 2, line.top(), 60, 18), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("的分享"));
        } else {
            p.drawText(line.adjusted(p.fontMetrics().horizontalAdvance(prefix), 0, 0, 0),
                       Qt::AlignLeft | Qt::AlignVCenter, ShowcaseRules::sourceText(print));
        }
    }

    // `at` counts through the whole list and not within a day, so the line runs on across day
    // borders. An index of -1 stands for a row without a footprint and paints nothing.
    void _paintTimeline(QPainter &p, const QRect &rect, const QString &label, int at,
                        const QList<UserFootprint> &all) const
    {
        if (at < 0)
            return;
        const UserFootprint &print = all[at];
        if (!label.isEmpty()) {
            p.setPen(footDim(200));
            p.setFont(Theme::font(14));
            p.drawText(QRect(rect.left(), rect.top() + 10, kFootTimelineLabel, 20), Qt::AlignRight | Qt::AlignVCenter,
                       label);
        }
        const int lineX = rect.left() + kFootTimelineLabel + 20;
        const int mid = rect.top() + rect.height() / 2;
        p.setPen(QPen(QColor(0xFF666666), 2));
        // The first footprint has no line above it and the last none below, so the line starts and
        // ends at a dot. Each half stops 10 pixels from the middle, which leaves 4 around a dot of
        // radius 6.
        if (at > 0)
            p.drawLine(lineX, rect.top(), lineX, mid - 10);
        // `QRect::bottom()` lies one short of the real edge; the + 1 lets the line meet the half
        // drawn by the next row.
        if (at + 1 < all.size())
            p.drawLine(lineX, mid + 10, lineX, rect.bottom() + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(at == 0 ? Theme::accent() : QColor(0xFF666666));
        p.drawEllipse(QPoint(lineX, mid), 6, 6);
        const int x = lineX + 10 + 22;
        const int width = rect.right() - x;
        p.setPen(Theme::text());
        p.setFont(Theme::font(14));
        p.drawText(QRect(x, rect.top() + 10, width, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(ShowcaseRules::timelineAction(print), Qt::ElideRight, width));
        p.setFont(Theme::font(12));
        p.setPen(footDim());
        p.drawText(QRect(x, rect.top() + 37, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   DateFormatUtil::formatHours(print.createTime) + QLatin1Char(' '));
    }

    FootprintRowsModel *_model;
};

QListView *footListView(FootprintRowsModel *model)
{
    auto *view = new QListView;
    view->setModel(model);
    // A view does not take ownership of its delegate, so the delegate is made a child of the view
    // to be deleted with it.
    view->setItemDelegate(new FootprintDelegate(model, view));
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setUniformItemSizes(false);
    // Without tracking, moves arrive only while a button is held, and the card dialog's event
    // filter would miss plain hovering.
    view->setMouseTracking(true);
    view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    return view;
}


} // namespace

// The model starts without rows and fills on the first `updated`. Connecting here, before a dialog
// connects its own slot to the same signal, means the rows are rebuilt before the dialog picks its
// page.
FootprintRowsModel::FootprintRowsModel(FootprintList *list, bool timeline, QObject *parent)
    : QAbstractListModel(parent), _list(list), _timeline(timeline)
{
    connect(list, &FootprintList::updated, this, &FootprintRowsModel::rebuild);
}

int FootprintRowsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows in a flat list have no children.
    return parent.isValid() ? 0 : int(_rows.size());
}

// Answers only the two custom roles. Display text is left empty, since the delegate draws
// everything itself.
QVariant FootprintRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= _rows.size())
        return {};
    const Row &row = _rows[index.row()];
    if (role == LabelRole)
        return row.label;
    if (role == PrintsRole)
        return QVariant::fromValue(row.prints);
    return {};
}

QImage FootprintRowsModel::avatar(const QString &url) const
{
    if (url.isEmpty())
        return {};
    const auto found = _avatars.constFind(url);
    if (found != _avatars.constEnd())
        return *found;
    // The empty image marks the url as asked for, so repeated paints while the file loads start no
    // second request. It also stays after a failure: the url is not tried again by this model, and
    // the plain disc remains.
    _avatars.insert(url, QImage());
    // Painting reaches this through a const method, but the callback has to emit `dataChanged`,
    // which is not const.
    auto *self = const_cast<FootprintRowsModel *>(this);
    CustomCacheManager::instance().getFile(url, self, [self, url](const CachedFile &file) {
        QImage image;
        // Bytes in memory are preferred; the path is read only if there are none.
        if (file.ok() && (file.bytes.isEmpty() ? image.load(file.path) : image.loadFromData(file.bytes))) {
            // 110 is twice the 55 pixel face, the size `footAvatar` scales to for it.
            self->_avatars.insert(url, image.scaled(110, 110, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
            // One url can belong to many rows, so the whole range is repainted. With no rows the
            // last index would be -1, hence the check.
            if (!self->_rows.isEmpty())
                emit self->dataChanged(self->index(0), self->index(int(self->_rows.size()) - 1));
        }
    });
    return {};
}

// Flattens the day groups into rows. Groups of 3 and 2 give, as cards, label, {0,1}, {2}, label,
// {3,4}; as a timeline, five rows {0} to {4} with labels on 0 and 3. This relies on `groups()` and
// `prints()` having the same order. The reset around it makes the view drop indexes that pointed
// at old rows.
void FootprintRowsModel::rebuild()
{
    beginResetModel();
    _rows.clear();
    // Flat index of the next footprint: the timeline branch advances it per row, the card branch
    // once per group.
    int at = 0;
    for (const FootprintList::Group &group : _list->groups()) {
        if (_timeline) {
            for (int i = 0; i < group.prints.size(); ++i, ++at)
                _rows.append(Row{i == 0 ? group.label : QString(), {at}});
            continue;
        }
        _rows.append(Row{group.label, {}});
        for (int i = 0; i < group.prints.size(); i += 2) {
            Row row;
            row.prints << at + i;
            // A day with an odd count ends in a row with a single card; pairs never reach over
            // into the next day.
            if (i + 1 < group.prints.size())
                row.prints << at + i + 1;
            _rows.append(row);
        }
        at += int(group.prints.size());
    }
    endResetModel();
}

void watchFootprintEnd(QListView *view, FootprintList *list)
{
    // The list is the context object, so the connection ends when it is destroyed.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::valueChanged, list, [view, list](int value) {
        // A list that fits its view has a maximum of 0, and there value 0 would count as the end;
        // the first test keeps that from loading more.
        if (value != 0 && value >= view->verticalScrollBar()->maximum())
            list->loadMore();
    });
}

// Shows all visitors, as `nullopt` names no single user. The order of the stack matters:
// `_refresh` reaches the empty text as page 0 and the list as page 1.
UserFootprintDialog::UserFootprintDialog(QWidget *parent) : QWidget(parent)
{
    setFixedSize(885, 650);
    _list = new FootprintList(std::nullopt, this);
    _model = new FootprintRowsModel(_list, false, this);
    _stack = new QStackedLayout(this);
    QLabel *empty = Theme::label(QStringLiteral("暂无访客~"), 15, Theme::faintText());
    empty->setAlignment(Qt::AlignCenter);
    _stack->addWidget(empty);
    auto *host = new QWidget;
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(28, 0, 28, 20);
    _view = footListView(_model);
    column->addWidget(_view);
    _stack->addWidget(host);
    _failedView = new ReadFailedView([this] { _list->loadData(); });
    _stack->addWidget(_failedView);
    // Mouse events go to the viewport and not to the view, so the filter has to sit there.
    _view->viewport()->installEventFilter(this);
    // A scroll moves the cards under a pointer that stays where it is.
    connect(_view->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (_view->viewport()->underMouse())
            _pointerAt(_view->viewport()->mapFromGlobal(QCursor::pos()));
    });
    // `pressed` carries an index but no position, and a row can hold two cards and two names, so
    // the point is taken from the cursor.
    connect(_view, &QListView::pressed, this, [this](const QModelIndex &) {
        pressAt(_view->viewport()->mapFromGlobal(QCursor::pos()));
    });
    connect(_list, &FootprintList::updated, this, &UserFootprintDialog::_refresh);
    connect(_list, &FootprintList::failed, this, &ReadFailedView::showErrorBar);
    watchFootprintEnd(_view, _list);
    // Started after all connects, so that even an answer given during the call would be seen. The
    // `_refresh` that follows sets the page for the time until then.
    _list->loadData();
    _refresh();
}

UserFootprintDialog::~UserFootprintDialog() = default;

DialogHandle UserFootprintDialog::open(QWidget *context)
{
    CommonDialogOptions options;
    options.maxWidth = 885;
    options.maxHeight = 700;
    options.title = QStringLiteral("访客足迹");
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new UserFootprintDialog, options));
}

UserFootprintDialog::Hit UserFootprintDialog::_hitAt(const QPoint &viewPos) const
{
    const QModelIndex index = _view->indexAt(viewPos);
    if (!index.isValid())
        return {};
    // Label rows carry no footprints, so the loop does not run and the result is "nothing hit".
    const QList<int> prints = index.data(FootprintRowsModel::PrintsRole).value<QList<int>>();
    const QRect row = _view->visualRect(index);
    for (int i = 0; i < prints.size(); ++i) {
        const QRect card(row.left() + i * (kFootCardWidth + kFootGap), row.top(), kFootCardWidth, kFootCardHeight);
        // The gaps belong to the row but to no card: with the row at 0, x = 405 falls between 399,
        // where the first card ends, and 415, where the second starts.
        if (!card.contains(viewPos))
            continue;
        const UserFootprint &print = _list->prints()[prints[i]];
        const bool sharer = print.source == 3 && print.sourceUser
                            && footSharerRect(card, print.sourceUser->nickname).contains(viewPos);
        return {prints[i], sharer};
    }
    return {};
}

void UserFootprintDialog::pressAt(const QPoint &viewPos)
{
    const Hit hit = _hitAt(viewPos);
    if (hit.print < 0)
        return;
    const UserFootprint &print = _list->prints()[hit.print];
    // `sourceUser` can be dereferenced here because `_hitAt` sets `sharer` only when it is
    // present.
    if (hit.sharer)
        UserFootprintDetailDialog::open(this, *print.sourceUser);
    else
        UserFootprintDetailDialog::open(this, print.user);
}

void UserFootprintDialog::_pointerAt(std::optional<QPoint> viewPos)
{
    // Leaving the list gives an empty hit, which brings back the arrow and clears the underline by
    // the same path as a move onto free space.
    const Hit hit = viewPos ? _hitAt(*viewPos) : Hit{};
    _view->viewport()->setCursor(hit.print >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    const int sharer = hit.sharer ? hit.print : -1;
    // Most moves do not change the hovered name, and then no repaint is asked for.
    if (sharer == _model->hoveredSharer())
        return;
    _model->setHoveredSharer(sharer);
    // `setHoveredSharer` emits nothing, so the repaint must be requested by hand.
    _view->viewport()->update();
}

// Only watches: the event is passed on, so scrolling, pressing and the view's own hover keep
// working.
bool UserFootprintDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view->viewport()) {
        if (event->type() == QEvent::MouseMove)
            _pointerAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        else if (event->type() == QEvent::Leave)
            _pointerAt(std::nullopt);
    }
    return QWidget::eventFilter(watched, event);
}

void UserFootprintDialog::_refresh()
{
    // With nothing read, a failed read shows as such, not as "no visitors".
    _failedView->setStatus(_list->firstPageStatus());
    // Once groups have been read the list stays on view, even if a later page fails; such a
    // failure shows only through the error bar.
    if (!_list->groups().isEmpty())
        _stack->setCurrentIndex(1);
    else
        _stack->setCurrentWidget(_list->firstPageFailed() ? static_cast<QWidget *>(_failedView) : _stack->widget(0));
}

// Timeline of one user, chosen by id. Unlike in the card dialog, page 0 is the loading ring and
// page 1 the empty text, and `_refresh` counts on that order.
UserFootprintDetailDialog::UserFootprintDetailDialog(const User &user, QWidget *parent) : QWidget(parent)
{
    setFixedSize(600, 600);
    _list = new FootprintList(user.id, this);
    _model = new FootprintRowsModel(_list, true, this);
    _stack = new QStackedLayout(this);
    auto *ringHost = new QWidget;
    auto *ringColumn = new QVBoxLayout(ringHost);
    auto *ring = new ProgressRing(36);
    ring->setStrokeWidth(4.5);
    ringColumn->addWidget(ring, 0, Qt::AlignCenter);
    _stack->addWidget(ringHost);
    QLabel *empty = Theme::label(QStringLiteral("暂无足迹"), 15, Theme::faintText());
    empty->setAlignment(Qt::AlignCenter);
    _stack->addWidget(empty);
    _view = footListView(_model);
    _stack->addWidget(_view);
    _failedView = new ReadFailedView([this] { _list->loadData(); });
    _stack->addWidget(_failedView);
    connect(_list, &FootprintList::updated, this, &UserFootprintDetailDialog::_refresh);
    connect(_list, &FootprintList::failed, this, &ReadFailedView::showErrorBar);
    watchFootprintEnd(_view, _list);
    // Comes before `_refresh`, so that a first read in progress is already known when the page is
    // picked.
    _list->loadData();
    _refresh();
}

UserFootprintDetailDialog::~UserFootprintDetailDialog() = default;

DialogHandle UserFootprintDetailDialog::open(QWidget *context, const User &user)
{
    CommonDialogOptions options;
    options.maxWidth = 600;
    options.maxHeight = 700;
    options.title = user.nickname + QStringLiteral("的访问足迹");
    options.showCloseButton = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new UserFootprintDetailDialog(user), options));
}

void UserFootprintDetailDialog::_refresh()
{
    _failedView->setStatus(_list->firstPageStatus());
    // Loading is tested first, as an empty list means "no footprints" only once the first read is
    // over. After that come footprints, then failure, then the empty text.
    if (_list->isFirstLoading())
        _stack->setCurrentIndex(0);
    else if (!_list->prints().isEmpty())
        _stack->setCurrentWidget(_view);
    else
        _stack->setCurrentWidget(_list->firstPageFailed() ? static_cast<QWidget *>(_failedView) : _stack->widget(1));
}

} // namespace vantrel
