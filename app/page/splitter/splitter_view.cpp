/*
 * Builds the splitter page: group boxes, waiting photos and group photos stacked in one scrolled
 * column, each section under a header that sticks to the top while its section is in sight. When
 * the model reports a change, _rebuild() makes the boxes and header contents anew and reloads both
 * grids. _relayout() then stacks what isn't empty and records where sections start and end, and
 * _pin() places the headers from those records and the scroll position. Gestures reported by the
 * grids end in dialogs whose callbacks call the model. These callbacks hold the view weakly,
 * because it may be gone when they run.
 */
#include "page/splitter/splitter_view.h"

#include "controller/splitter/splitter_model.h"
#include "iconfont/icon_font.h"
#include "page/splitter/splitter_dialogs.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "platform/overlay_host.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// _relayout() reserves this height at the top of a section, and _pin() uses it to keep the header
// inside that section.
constexpr int kSplitterHeader = 74;

// The button has no parent yet; the layout it is added to gives it one.
QPushButton *splitterButton(const QString &text, bool primary, std::optional<IconNames> icon = std::nullopt)
{
    auto *button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(Theme::font(13));
    button->setFixedHeight(32);
    button->setMinimumWidth(72);
    if (icon)
        button->setIcon(IconFont::icon(*icon, 14, primary ? QStringLiteral("#000000") : Theme::text().name()));
    button->setStyleSheet(Theme::toolButtonStyle(primary, 4, QStringLiteral("padding: 0 14px;")));
    return button;
}

// The bubble over a tile in quick grouping; grows in on its first frame.
class SplitterHint : public QWidget
{
public:
    explicit SplitterHint(QWidget *parent) : QWidget(parent)
    {
        // The bubble lets the mouse through, so it can't steal hover or clicks from the tiles
        // beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("splitterHint"));
        _grow = new QPropertyAnimation(this, "windowOpacity", this);
    }
    void showText(const QString &text, const QRect &area)
    {
        // Mouse moves over one tile call this again and again with the same text. The animation
        // restarts only for a hidden bubble or a new text, otherwise it would never finish
        // growing.
        const bool fresh = isHidden() || _text != text;
        _text = text;
        setGeometry(area);
        raise();
        show();
        if (fresh) {
            _scale = 0;
            auto *grow = new QVariantAnimation(this);
            grow->setDuration(100);
            grow->setStartValue(0.0);
            grow->setEndValue(1.0);
            // This curve overshoots at both ends, so the bubble swells slightly past full size
            // before it settles at 1.
            grow->setEasingCurve(QEasingCurve::InOutBack);
            connect(grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
                _scale = v.toReal();
                update();
            });
            grow->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }
    QString text() const { return _text; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Moving the origin to the middle of the bottom edge and back makes the bubble grow
        // upwards from that point rather than from its top left corner.
        painter.translate(width() / 2.0, height());
        painter.scale(_scale, _scale);
        painter.translate(-width() / 2.0, -height());
        // The lowest 6 are kept for the pointer: a widget 34 high has a body of 28.
        const QRectF bubble(0, 0, width(), height() - 6);
        QLinearGradient fill(bubble.topLeft(), bubble.topRight());
        fill.setColorAt(0, QColor(0x00, 0xE5, 0xFF));
        fill.setColorAt(1, Theme::accent());
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bubble, 6, 6);
        const qreal mid = 24;
        const QPointF tri[3] = {{mid - 6, bubble.bottom()}, {mid + 6, bubble.bottom()}, {mid, qreal(height())}};
        // The pointer sits near the left end, so it takes the gradient's first colour to blend
        // with the body above it.
        painter.setBrush(fill.stops().first().second);
        painter.drawPolygon(tri, 3);
        painter.setPen(Qt::black);
        painter.setFont(Theme::font(12));
        painter.drawText(bubble, Qt::AlignCenter | Qt::TextWordWrap, _text);
    }

private:
    QString _text;
    qreal _scale = 1;
    QPropertyAnimation *_grow;
};

} // namespace

SplitterView::SplitterView(SplitterModel *model, Options options, QWidget *parent)
    : QScrollArea(parent), _model(model), _options(std::move(options))
{
    setObjectName(QStringLiteral("splitterView"));
    setFrameShape(QFrame::NoFrame);
    // _relayout() sizes the content itself, so the scroll area must not stretch it.
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"
                                 "QScrollBar:vertical { background: transparent; width: 6px; }"
                                 "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 30px; }"
                                 "QScrollBar::add-line, QScrollBar::sub-line { height: 0; }")
                      .arg(Theme::css(Theme::whiteAt(0.25))));
    _content = new QWidget;
    _content->setObjectName(QStringLiteral("splitterContent"));
    _content->setStyleSheet(QStringLiteral("#splitterContent { %1 }").arg(Theme::fillStyle(Theme::pageBackground())));
    // The filter sees presses on the bare background, including those a grid ignored because they
    // fell between tiles.
    _content->installEventFilter(this);
    setWidget(_content);
    viewport()->setStyleSheet(Theme::fillStyle(Theme::pageBackground()));

    _boxArea = new QWidget(_content);
    _boxArea->setStyleSheet(QStringLiteral("background: transparent;"));
    new FlowLayout(kSplitterGap, _boxArea);
    // Grid 0 holds the waiting photos and grid 1 the group photos. Both share the same slots,
    // since the signals carry the section or the grid itself.
    for (int i = 0; i < 2; ++i) {
        _grids[i] = new SplitterPhotoGrid(model, i == 1, _content);
        connect(_grids[i], &SplitterPhotoGrid::heightChanged, this, &SplitterView::_relayout);
        connect(_grids[i], &SplitterPhotoGrid::createRequested, this, &SplitterView::createGroup);
        connect(_grids[i], &SplitterPhotoGrid::moveRequested, this, &SplitterView::moveToGroups);
        connect(_grids[i], &SplitterPhotoGrid::hintRequested, this, &SplitterView::_showHint);
        connect(_grids[i], &SplitterPhotoGrid::menuRequested, this, [this](bool multiple, int row, const QPoint &at) {
            QList<MenuFlyoutItem> items;
            // Only waiting photos can start a new group; createGroup() also turns the other
            // section away.
            if (!multiple)
                items.append(MenuFlyoutItem::entry(QStringLiteral("创建新的分组"), [this, row] { createGroup(false, row); }));
            items.append(MenuFlyoutItem::entry(QStringLiteral("移动至已有分组"),
                                               [this, multiple, row] { moveToGroups(multiple, row); }));
            FlyoutOptions flyout;
            flyout.at = at;
            flyout.barrierColor = Theme::blackAt(0.1);
            MenuFlyout::open(this, items, flyout);
        });
    }
    for (int i = 0; i < 2; ++i) {
        _dividers[i] = new QWidget(_content);
        _dividers[i]->setFixedHeight(1);
        _dividers[i]->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    }
    for (int i = 0; i < 3; ++i) {
        auto *header = new QWidget(_content);
        header->setObjectName(QStringLiteral("splitterHeader%1").arg(i));
        header->setAttribute(Qt::WA_StyledBackground);
        // The header is filled with the page background because it is pinned above the tiles,
        // which would otherwise show through as they scroll under it.
        header->setStyleSheet(
            QStringLiteral("#%1 { %2 }").arg(header->objectName(), Theme::fillStyle(Theme::pageBackground())));
        header->setFixedHeight(kSplitterHeader);
        // Entering a header tells the view that the pointer has left the tiles, see eventFilter().
        header->installEventFilter(this);
        auto *row = new QHBoxLayout(header);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        _titles[i] = Theme::label({}, 16);
        _titles[i]->setObjectName(QStringLiteral("sectionTitle"));
        row->addWidget(_titles[i]);
        if (i > 0)
            row->addWidget(Theme::label(QStringLiteral("*照片可拖动排序"), 12, Theme::whiteAt(0.45)));
        row->addStretch();
        _headerRight[i] = new QWidget;
        new QHBoxLayout(_headerRight[i]);
        _headerRight[i]->layout()->setContentsMargins(0, 0, 0, 0);
        row->addWidget(_headerRight[i]);
        _headers[i] = header;
    }
    // The bubble belongs to the view and not to the content, so it doesn't move along when the
    // content scrolls.
    _hint = new SplitterHint(this);
    _hint->hide();
    connect(model, &SplitterModel::changed, this, &SplitterView::_rebuild);
    // The connection only catches later changes, so the first build is made by hand.
    _rebuild();
}

SplitterView::~SplitterView() = default;

void SplitterView::_fillHeader(int section)
{
    QLayout *right = _headerRight[section]->layout();
    // The right side is emptied first, as this runs on each rebuild and would otherwise pile up
    // buttons.
    clearLayout(right, WidgetLifetime::endsNow);
    if (section == 0) {
        _titles[0]->setText(QStringLiteral("已分组（%1）").arg(_model->groups.size()));
        if (!_options.groupsAction.isEmpty()) {
            QPushButton *action = splitterButton(_options.groupsAction, true);
            action->setObjectName(QStringLiteral("groupsAction"));
            connect(action, &QPushButton::clicked, this, [this] {
                if (_options.onGroupsAction)
                    _options.onGroupsAction();
            });
            right->addWidget(action);
        }
        return;
    }
    const bool multiple = section == 2;
    _titles[section]->setText(multiple ? QStringLiteral("合照（%1）").arg(_model->multipleList().size())
                                       : QStringLiteral("待分组照片（%1）").arg(_model->waitList().size()));
    right->addWidget(_markingBar(multiple));
}

// Makes a new bar for the current marking state: one start button, or the count with cancel and
// confirm. Both photo sections get a bar, and while marking both show the same checkedSum().
QWidget *SplitterView::_markingBar(bool multiple)
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("markingBar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    if (!_model->isMarking) {
        QPushButton *start = splitterButton(multiple ? QStringLiteral("重新标记合照") : QStringLiteral("标记合照"), false,
                                            IconNames::zhaopian);
        start->setObjectName(QStringLiteral("startMarking"));
        start->setMinimumWidth(102);
        connect(start, &QPushButton::clicked, this, [this] { _model->startMarking(); });
        row->addWidget(start);
        return bar;
    }
    QLabel *count = Theme::label(QStringLiteral("已标记了 %1 张照片").arg(_model->checkedSum()), 13);
    count->setObjectName(QStringLiteral("markedCount"));
    row->addWidget(count);
    QPushButton *cancel = splitterButton(QStringLiteral("取消"), false);
    cancel->setObjectName(QStringLiteral("cancelMarking"));
    connect(cancel, &QPushButton::clicked, this, [this] { _model->cancelMarking(); });
    row->addWidget(cancel);
    QPushButton *confirm = splitterButton(QStringLiteral("确定"), true);
    confirm->setObjectName(QStringLiteral("confirmMarking"));
    connect(confirm, &QPushButton::clicked, this, &SplitterView::confirmMarks);
    row->addWidget(confirm);
    return bar;
}

void SplitterView::_rebuild()
{
    for (QWidget *box : _boxes)
        box->deleteLater();
    _boxes.clear();
    QLayout *flow = _boxArea->layout();
    // Deleting a layout item frees only the item; its box is already due for deletion above.
    while (QLayoutItem *item = flow->takeAt(0))
        delete item;
    for (const PhotoGroupPtr &group : _model->groups) {
        // Without a view to call, a read-only box is handed no target for its group actions.
        QWidget *box = groupBox(_model, group, _options.readOnlyGroups ? nullptr : this);
        flow->addWidget(box);
        box->show(); // a hidden box would count for nothing in the flow's height
        _boxes.append(box);
    }
    for (int i = 0; i < 3; ++i)
        _fillHeader(i);
    // A reload may emit heightChanged and run _relayout() while the second grid still has its old
    // rows. The call after the loop settles the final positions.
    for (SplitterPhotoGrid *grid : _grids)
        grid->reload();
    _relayout();
}

// Walks down the column with y as the next free position. Empty sections are hidden and take no
// height.
void SplitterView::_relayout()
{
    const int width = viewport()->width() - 2 * kSplitterGap;
    const bool hasGroups = !_model->groups.isEmpty();
    const int waiting = int(_grids[0]->model()->rowCount());
    const int multiple = int(_grids[1]->model()->rowCount());
    int y = 0;
    // A top of -1 marks a section that isn't there; _pin() and scrollToMultiple() test for it.
    _sectionTops = {-1, -1, -1};
    _sectionEnds = {0, 0, 0};
    // Places a widget at y and moves y past it. A hidden one leaves y as it was.
    auto place = [&](QWidget *w, bool shown, int height) {
        w->setVisible(shown);
        if (!shown)
            return;
        w->setGeometry(kSplitterGap, y, width, height);
        y += height;
    };
    _headers[0]->setVisible(hasGroups);
    if (hasGroups) {
        _sectionTops[0] = y;
        y += kSplitterHeader;
        const int boxHeight = _boxArea->layout()->heightForWidth(width);
        place(_boxArea, true, boxHeight);
        // With boxes 200 high, the section starts at 0, the boxes at 74, and it ends at 74 + 200 +
        // 20 = 294.
        y += kSplitterGap;
        _sectionEnds[0] = y;
    } else {
        _boxArea->hide();
    }
    // A divider needs something on both sides, here groups above and at least one photo section
    // below.
    place(_dividers[0], hasGroups && (waiting || multiple), 1);
    _headers[1]->setVisible(waiting > 0);
    if (waiting) {
        _sectionTops[1] = y;
        y += kSplitterHeader;
        // The grid is 20 wider than the column, so the gap after its last tile falls in the page
        // margin. With a viewport of 1000 the column is 960 and the grid 980: five tiles of 176
        // and four gaps of 20 fill 960 exactly. The width comes before height() is read because it
        // may change the number of rows, and being fixed it isn't narrowed by place().
        _grids[0]->setFixedWidth(width + kSplitterGap);
        place(_grids[0], true, _grids[0]->height());
        y += 10;
        _sectionEnds[1] = y;
    } else {
        _grids[0]->hide();
    }
    place(_dividers[1], waiting && multiple, 1);
    _headers[2]->setVisible(multiple > 0);
    if (multiple) {
        _sectionTops[2] = y;
        y += kSplitterHeader;
        _grids[1]->setFixedWidth(width + kSplitterGap);
        place(_grids[1], true, _grids[1]->height());
        y += 30;
        _sectionEnds[2] = y;
    } else {
        _grids[1]->hide();
    }
    // The content is never lower than the viewport, so a press below the last section still lands
    // on it and clears the selection.
    _content->setFixedSize(viewport()->width(), std::max(y, viewport()->height()));
    _pin();
}

// Keeps a header at the top edge while its section is in view and lets the section's end push it
// out. For a section from 0 to 294, scrolling to 100 puts the header at 100, while scrolling to
// 250 leaves it at 294 - 74 = 220.
void SplitterView::_pin()
{
    const int top = verticalScrollBar()->value();
    const int width = viewport()->width() - 2 * kSplitterGap;
    for (int i = 0; i < 3; ++i) {
        if (_sectionTops.value(i, -1) < 0)
            continue;
        // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
        // requires.
        const int y = std::clamp(top, _sectionTops[i], std::max(_sectionTops[i], _sectionEnds[i] - kSplitterHeader));
        _headers[i]->setGeometry(kSplitterGap, y, width, kSplitterHeader);
        // Headers must lie above the grids and boxes they slide over.
        _headers[i]->raise();
    }
}

void SplitterView::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    _relayout();
}

void SplitterView::scrollContentsBy(int dx, int dy)
{
    // The base call moves the content first; the headers are then moved against it to hold their
    // place on screen.
    QScrollArea::scrollContentsBy(dx, dy);
    _pin();
    _hint->hide();
}

bool SplitterView::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the widget stored in the title bar's modeSwitch property centred: in a bar 1000 wide,
    // a switch of 200 goes to x = 400. Without such a widget the cast gives null and nothing
    // moves.
    if (event->type() == QEvent::Resize && watched->objectName() == QLatin1String("splitterTitleBar")) {
        auto *bar = static_cast<QWidget *>(watched);
        if (auto *modes = qobject_cast<QWidget *>(bar->property("modeSwitch").value<QObject *>()))
            modes->move((bar->width() - modes->width()) / 2, (bar->height() - modes->height()) / 2);
        return false;
    }
    // The press is only observed, not consumed; it still goes on to the content.
    if (watched == _content && event->type() == QEvent::MouseButtonPress) {
        _model->unSelectAll();
        _model->setHoverIndex(-1);
    } else if (event->type() == QEvent::Enter && watched != _content) {
        // A grid leaves the model's hover index standing when the pointer leaves it, so entering a
        // header is what takes the numbers off the tiles.
        _model->setHoverIndex(-1);
        _hint->hide();
    }
    return QScrollArea::eventFilter(watched, event);
}

void SplitterView::_showHint(SplitterPhotoGrid *grid, int row)
{
    // A row of -1 is the grids' request to hide. The mode is checked as well, since the bubble
    // belongs to quick grouping only.
    if (row < 0 || _model->groupMode != 1 || _model->isMarking) {
        _hint->hide();
        return;
    }
    const QRect tile = grid->tileRect(row);
    // The tile's rect is in the grid's viewport, the bubble's in this view. A waiting tile at y
    // 300 gets a bubble from 260 to 294, 6 above the tile; a group photo's sits 20 higher.
    const QPoint topLeft = grid->viewport()->mapTo(this, tile.topLeft());
    const int above = grid->isMultiple() ? 60 : 40;
    static_cast<SplitterHint *>(_hint)->showText(grid->hintText(row), QRect(topLeft.x(), topLeft.y() - above, tile.width(), 34));
}

void SplitterView::createGroup(bool multiple, int row)
{
    if (multiple)
        return;
    // The photos are fixed before the dialog opens, and the callback uses this same list however
    // the selection changes meanwhile. An empty list opens nothing.
    const QList<PhotoItemPtr> taken = _model->takenPhotos(false, row);
    if (taken.isEmpty())
        return;
    _model->isBusy = true;
    _hint->hide();
    QPointer<SplitterView> self = this;
    GroupEditDialog::open(this, nullptr, int(taken.size()), [self, taken](const QString &name) {
        if (!self)
            return;
        self->_model->isBusy = false;
        // The model answers with an error text, and an empty one means the group was made.
        const QString error = self->_model->createGroup(name, taken);
        if (!error.isEmpty())
            ViewUtil::showGlobalInfoBar(error);
        else
            ViewUtil::showGlobalInfoBar(QStringLiteral("创建成功"), {}, InfoBarSeverity::success);
    });
}

void SplitterView::moveToGroups(bool multiple, int row)
{
    // Unlike createGroup() this serves both sections, so the section is passed on to the model and
    // to the dialog.
    const QList<PhotoItemPtr> taken = _model->takenPhotos(multiple, row);
    if (taken.isEmpty())
        return;
    _model->isBusy = true;
    _hint->hide();
    QPointer<SplitterView> self = this;
    PhotosMoveGroupDialog::open(this, _model, multiple, int(taken.size()), [self, taken](const QStringList &names) {
        if (!self)
            return;
        self->_model->isBusy = false;
        self->_model->moveToGroups(names, taken);
        ViewUtil::showGlobalInfoBar(QStringLiteral("移动成功"), {}, InfoBarSeverity::success);
    });
}

void SplitterView::renameGroup(const PhotoGroupPtr &group)
{
    QPointer<SplitterView> self = this;
    // The dialog gets the existing group and no photo count, where creating passes no group and a
    // count. The callback holds its own group pointer until the name arrives.
    GroupEditDialog::open(this, group.get(), std::nullopt, [self, group](const QString &name) {
        if (!self)
            return;
        const QString error = self->_model->renameGroup(group, name);
        if (!error.isEmpty())
            ViewUtil::showGlobalInfoBar(error);
    });
}

void SplitterView::copyGroup(const PhotoGroupPtr &group)
{
    QPointer<SplitterView> self = this;
    GroupCopyDialog::open(this, [self, group](int count) {
        if (self)
            self->_model->copyGroup(group, count);
    });
}

void SplitterView::copyGroupByNames(const PhotoGroupPtr &group)
{
    QPointer<SplitterView> self = this;
    NamedGroupCopyDialog::open(this, [self, group](const QString &text) {
        // The model's text goes back to the dialog as the callback's result; it is empty if the
        // view is gone.
        return self ? self->_model->copyGroupByNames(group, text) : QString();
    });
}

void SplitterView::previewGroup(const PhotoGroupPtr &group)
{
    GroupPreviewDialog::open(this, _model, group);
}

// Ends marking and reports how many photos were marked. With none, marking stops at once without a
// dialog; otherwise the loading sign stays for 500 ms before the result appears.
void SplitterView::confirmMarks()
{
    const DialogHandle loading = ViewUtil::showLoading();
    const int count = _model->confirmMarking();
    if (count == 0) {
        _model->isMarking = false;
        _model->notify();
        ViewUtil::hideLoading(loading);
        return;
    }
    QPointer<SplitterView> self = this;
    // The timer is bound to this view and doesn't fire once it is destroyed, so self can be used
    // here without a check.
    QTimer::singleShot(500, this, [self, loading, count] {
        self->_model->isMarking = false;
        self->_model->notify();
        ViewUtil::hideLoading(loading);
        // Marking has ended by now in any case; a view that is out of sight only skips the dialog.
        if (!self->isVisible())
            return;
        auto *body = new QWidget;
        body->setObjectName(QStringLiteral("markedDialog"));
        body->setFixedSize(300, 300);
        auto *column = new QVBoxLayout(body);
        column->setContentsMargins(24, 40, 24, 24);
        QLabel *title = Theme::label(QStringLiteral("标记完成"), 20);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *line = Theme::label(QStringLiteral("当前已标记<span style=\"color:#00E64B\"> %1 </span>张合照").arg(count), 15);
        line->setTextFormat(Qt::RichText);
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(line);
        column->addStretch();
        QPushButton *view = splitterButton(QStringLiteral("查看合照"), true);
        QPushButton *ok = splitterButton(QStringLiteral("知道了"), false);
        column->addWidget(view);
        column->addWidget(ok);
        auto *frame = new QWidget;
        frame->setAttribute(Qt::WA_StyledBackground);
        frame->setObjectName(QStringLiteral("markedFrame"));
        frame->setStyleSheet(QStringLiteral("#markedFrame { %1 }").arg(Theme::fillStyle(Theme::dialogGround(), 8)));
        (new QVBoxLayout(frame))->addWidget(body);
        frame->layout()->setContentsMargins(0, 0, 0, 0);
        MyDialogOptions route;
        route.barrierDismissible = true;
        ViewUtil::showMyDialog(self, frame, route);
        auto close = [frame] {
            if (OverlayHost *host = OverlayHost::of(frame))
                host->closeDialog(frame);
        };
        // The frame is the connection's context, so the close handler, which holds a plain pointer
        // to it, can't run after the frame is gone.
        connect(ok, &QPushButton::clicked, frame, close);
        connect(view, &QPushButton::clicked, frame, [self, close] {
            // The dialog closes before the page scrolls, and the view is checked because the
            // button's handler is tied to the frame's life and not to the view's.
            close();
            if (self)
                self->scrollToMultiple();
        });
    });
}

void SplitterView::scrollToMultiple()
{
    if (_sectionTops.value(2, -1) < 0)
        return;
    auto *scroll = new QPropertyAnimation(verticalScrollBar(), "value", this);
    scroll->setDuration(300);
    scroll->setEasingCurve(QEasingCurve::InOutCubic);
    // A short last section can't reach the top edge: with its top at 1800 and a maximum of 1500,
    // the scroll ends at 1500. No start value is set, so it begins from the current position.
    scroll->setEndValue(std::min(_sectionTops[2], verticalScrollBar()->maximum()));
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void SplitterView::switchMode(int mode)
{
    _model->setGroupMode(mode);
    // An earlier notice goes first, so quick switching back and forth doesn't stack them.
    if (_notice)
        _notice->deleteLater();
    auto *notice = new QWidget;
    notice->setObjectName(QStringLiteral("modeNotice"));
    auto *column = new QVBoxLayout(notice);
    column->setSpacing(16);
    QLabel *title = Theme::label(mode == 1 ? QStringLiteral("已切换为快速分组") : QStringLiteral("已切换为点选分组"), 36);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    const QString green = QStringLiteral("<span style=\"color:#00E64B\">%1</span>");
    QLabel *line = Theme::label(mode == 1 ? green.arg(QStringLiteral("“双击”")) + QStringLiteral("照片可直接分组")
                                          : QStringLiteral("按住") + green.arg(QStringLiteral("“Ctrl”"))
                                                + QStringLiteral("批量选择，") + green.arg(QStringLiteral("“右键”"))
                                                + QStringLiteral("分组"), 24);
    line->setTextFormat(Qt::RichText);
    line->setAlignment(Qt::AlignCenter);
    column->addWidget(line);
    MyDialogOptions route;
    route.barrierDismissible = true;
    route.dismissWithEsc = false;
    ViewUtil::showMyDialog(this, notice, route);
    _notice = notice;
    // The notice may be dismissed by a click or replaced by the next switch within the 2 seconds.
    // The guarded pointer is then null and the timer does nothing.
    QPointer<QWidget> shown = notice;
    QTimer::singleShot(2000, this, [shown] {
        if (shown)
            if (OverlayHost *host = OverlayHost::of(shown))
                host->closeDialog(shown);
    });
}

} // namespace vantrel
