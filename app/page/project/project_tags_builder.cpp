/*
 * Shows the columns filed on a project as a row of removable chips, next to an add chip that opens
 * a picker or the editor. Two sources feed it: the offered columns read from the service and the
 * tags of the controller's project; the picker holds the first minus the second. Taps write
 * through the controller, and the row is redrawn when the controller signals a change, which
 * refreshes an open picker as well. Bus events trigger new reads of both sources. The width of the
 * title bar limits how wide the row may grow before it scrolls.
 */
#include "page/project/project_tags_builder.h"

#include "controller/project/project_detail_controller.h"
#include "model/project_group_tag_event_type.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/project_group_tag_item.h"
#include "service/project_group_tag_service.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Marks the add chip, which is no column; its tap handler ignores the tag it is passed.
constexpr qint64 kAddChipId = -1;

// The chip is returned without a parent; the layout it is added to gives it one.
ProjectGroupTagItem *tagsChip(const ProjectGroupTag &tag, bool light, std::function<void(const ProjectGroupTag &)> onTap)
{
    ProjectGroupTagItem::Options options;
    options.light = light;
    options.tag = tag;
    options.onTap = std::move(onTap);
    return new ProjectGroupTagItem(std::move(options));
}

} // namespace

// A bar of 1400 gives 1400 / 3.5 - 120 = 280, and one of 1000 gives 165 after the fraction is cut.
// At 420 or less the cap is 0, and a width not known yet falls back to kUnlaidTitleBarWidth.
int TagsBuilder::rowWidthCap(int titleBarWidth)
{
    const int width = titleBarWidth > 0 ? titleBarWidth : kUnlaidTitleBarWidth;
    return qMax(0, int(width / 3.5 - 120));
}

TagsBuilder::TagsBuilder(ProjectDetailController *controller, QWidget *titleBar, QWidget *parent)
    : QWidget(parent), _controller(controller), _titleBar(titleBar)
{
    setObjectName(QStringLiteral("tagsBuilder"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(50, 0, 0, 0);
    line->setSpacing(6);
    auto *label = new QLabel(QStringLiteral("栏目："));
    Theme::styleLabel(label, 13, Theme::whiteAt(0.59));
    line->addWidget(label);
    ProjectGroupTag add;
    add.id = kAddChipId;
    add.title = QStringLiteral("添加");
    ProjectGroupTagItem::Options addOptions;
    addOptions.selected = true;
    addOptions.tag = add;
    addOptions.onTap = [this](const ProjectGroupTag &) { tapAdd(); };
    _addChip = new ProjectGroupTagItem(std::move(addOptions));
    _addChip->setObjectName(QStringLiteral("addTagChip"));
    line->addWidget(_addChip);
    _row = new QScrollArea;
    _row->setObjectName(QStringLiteral("attachedTags"));
    _row->setFrameShape(QFrame::NoFrame);
    _row->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _row->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _row->setWidgetResizable(true);
    _row->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *content = new QWidget;
    _chips = new QHBoxLayout(content);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(4);
    // Takes up the spare width so that the chips stay packed at the left; chips are inserted in
    // front of it.
    _chips->addStretch(1);
    _row->setWidget(content);
    // Mouse events that the content leaves unhandled travel up to the viewport, whose coordinates
    // stay put while the content scrolls under it.
    _row->viewport()->installEventFilter(this);
    if (_titleBar)
        _titleBar->installEventFilter(this);
    line->addWidget(_row);

    // The studio's tags changed (one made, perhaps filed here at once,
    // renamed or deleted): the offer and the record read them again; the
    // tags filed on the project changed: its record does.
    const auto reload = [this](const QVariant &) { _reloadProject(); };
    // The ids are kept because the handlers capture `this` and have to be taken off the bus in the
    // destructor.
    _listeners << bus().on(Events::projectTagsUpdated,
                           [this](const QVariant &) {
                               _loadOffered();
                               _reloadProject();
                           },
                           this)
               << bus().on(Events::projectTagMapUpdated, reload, this)
               << bus().on(ProjectGroupTagEventType::mapUpdated, reload, this);
    if (_controller)
        connect(_controller, &ProjectDetailController::changed, this, &TagsBuilder::_rebuildChips);
    // The chips come from the project the controller already holds, so they are drawn without
    // waiting for the offered columns.
    _loadOffered();
    _rebuildChips();
}

TagsBuilder::~TagsBuilder()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    // The picker's buttons call back into this object, so it is asked to close along with it.
    if (_flyout)
        _flyout->requestClose();
}

bool TagsBuilder::eventFilter(QObject *watched, QEvent *event)
{
    // The row of attached columns also scrolls by dragging it sideways.
    const QEvent::Type type = event->type();
    if (watched == _titleBar && (type == QEvent::Resize || type == QEvent::Show) && _titleBar->isVisible()) {
        // Show events and changes of height alone leave the cap as it was, so the chips are
        // measured again only for a new width.
        if (_titleBar->width() != _laidTitleBarWidth) {
            _laidTitleBarWidth = _titleBar->width();
            _fitRow();
        }
        return QWidget::eventFilter(watched, event);
    }
    if (watched == _row->viewport()
        && (type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (type == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
            // Remembers where the drag began and the scroll value at that moment; each move is
            // worked out from these two, so rounding does not add up.
            _dragFrom = mouse->position().x();
            _dragValue = _row->horizontalScrollBar()->value();
        } else if (type == QEvent::MouseMove && (mouse->buttons() & Qt::LeftButton) && _dragFrom >= 0) {
            // The content follows the pointer: from a press at 100 with value 50, a move to 70
            // sets 50 - (70 - 100) = 80. The scroll bar clamps values beyond its ends.
            _row->horizontalScrollBar()->setValue(_dragValue - int(mouse->position().x() - _dragFrom));
        } else if (type == QEvent::MouseButtonRelease) {
            // A negative start means no drag, and moves are then ignored.
            _dragFrom = -1;
        }
    }
    // The events are only observed: the base filter returns false, so the watched widgets still
    // receive them.
    return QWidget::eventFilter(watched, event);
}

int TagsBuilder::rowCap() const
{
    // A title bar hidden under another page (the photo viewer) keeps the
    // width it was last laid out at.
    return rowWidthCap(_laidTitleBarWidth);
}

void TagsBuilder::_fitRow()
{
    int width = 0;
    for (int i = 0; i < _chips->count(); ++i) {
        // The trailing stretch has no widget and adds no width.
        if (QWidget *chip = _chips->itemAt(i)->widget()) {
            // Applies style and font first, since the size hint depends on them.
            chip->ensurePolished();
            // Spacing is counted once per chip, the last included: chips of 80 and 60 with spacing
            // 4 give 148.
            width += chip->sizeHint().width() + _chips->spacing();
        }
    }
    // Up to the cap the row is as wide as its chips; beyond it the width stays at the cap and the
    // rest is reached by scrolling.
    _row->setFixedSize(qMin(width, rowCap()), 42);
}

// Empty without a controller, in which case every offered column counts as unattached.
QList<qint64> TagsBuilder::attachedIds() const
{
    QList<qint64> ids;
    if (_controller)
        for (const ProjectGroupTag &tag : _controller->project().groupTags)
            ids.append(tag.id);
    return ids;
}

QList<ProjectGroupTag> TagsBuilder::unattached() const
{
    const QList<qint64> ids = attachedIds();
    QList<ProjectGroupTag> out;
    for (const ProjectGroupTag &tag : _offered)
        if (!ids.contains(tag.id))
            out.append(tag);
    return out;
}

// Takes the first kFrequentCount places of the offer and then leaves out attached columns, without
// filling the gaps. If the count were 3 and B of A, B, C, D, E were attached, this gives A and C,
// while D stays with others().
QList<ProjectGroupTag> TagsBuilder::frequent() const
{
    const QList<qint64> ids = attachedIds();
    QList<ProjectGroupTag> out;
    for (int i = 0; i < _offered.size() && i < kFrequentCount; ++i)
        if (!ids.contains(_offered[i].id))
            out.append(_offered[i]);
    return out;
}

// The unattached columns that frequent() does not return, in the order offered, so the two lists
// never share an id. In the same example these are D and E.
QList<ProjectGroupTag> TagsBuilder::others() const
{
    const QList<ProjectGroupTag> first = frequent();
    QList<ProjectGroupTag> out;
    for (const ProjectGroupTag &tag : unattached()) {
        bool isFrequent = false;
        for (const ProjectGroupTag &f : first)
            isFrequent = isFrequent || f.id == tag.id;
        if (!isFrequent)
            out.append(tag);
    }
    return out;
}

// `then` runs only after a successful read, when _offered and an open picker are already up to
// date.
void TagsBuilder::_loadOffered(std::function<void()> then)
{
    ProjectGroupTagService().getListForUse(this, [this, then = std::move(then)](QList<ProjectGroupTag> tags,
                                                                                const CallStatus &status) {
        // Stored for failures too, because tapAdd() uses it to decide whether to read again.
        _offeredStatus = status;
        // A failed read keeps the columns offered before.
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        _offered = std::move(tags);
        _rebuildPicker();
        if (then)
            then();
    });
}

void TagsBuilder::_reloadProject()
{
    if (!_controller)
        return;
    _controller->loadProject([this] {
        // A hidden row has nothing to scroll back.
        if (!_row->isVisible())
            return;
        // No start value is set, so the animation runs from wherever the row is scrolled to at
        // that moment. It deletes itself when it stops.
        auto *scroll = new QPropertyAnimation(_row->horizontalScrollBar(), "value", this);
        scroll->setDuration(300);
        scroll->setEasingCurve(QEasingCurve::OutCubic);
        scroll->setEndValue(0);
        scroll->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Draws the row anew from the controller's project; without a controller the row is empty and
// hidden.
void TagsBuilder::_rebuildChips()
{
    clearLayout(_chips, WidgetLifetime::endsLater, 1);
    const QList<ProjectGroupTag> tags = _controller ? _controller->project().groupTags : QList<ProjectGroupTag>();
    for (int i = 0; i < tags.size(); ++i) {
        // The tag is captured by value, since `tags` is gone by the time the remove button is
        // pressed.
        QWidget *chip = ProjectGroupTagItem::attached(tags[i], [this, tag = tags[i]] { detach(tag); });
        // Measured in the row, with the row's font and style: a chip measured
        // before was cut short, its remove button outside the row.
        _chips->insertWidget(i, chip);
    }
    _row->setVisible(!tags.isEmpty());
    _fitRow();
    // What the picker offers depends on what is attached, so it has to follow every change of the
    // row.
    _rebuildPicker();
}

// Builds only the frame with title, empty scroll area and link. It sets _pickerList, which
// _rebuildPicker() then fills.
QWidget *TagsBuilder::_pickerContent()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("tagsPicker"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#tagsPicker { %1 }").arg(Theme::fillStyle(Theme::surfaceRaised(), 8)));
    panel->setFixedWidth(kFlyoutWidth);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 10, 10, 12);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("选择栏目"));
    title->setFont(Theme::font(14));
    top->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QToolButton::clicked, panel, [this] {
        if (_flyout)
            _flyout->requestClose();
    });
    top->addWidget(close);
    column->addLayout(top);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setMaximumHeight(kListMaxHeight);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setObjectName(QStringLiteral("tagsPickerList"));
    column->addWidget(scroll);
    _pickerList = scroll;
    auto *link = new QPushButton(QStringLiteral("+  新增栏目"));
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; text-align: left; padding: 2px 0; }")
                            .arg(Theme::accent().name()));
    connect(link, &QPushButton::clicked, panel, [this] { openEditor(); });
    column->addWidget(link);
    return panel;
}

// Fills the picker's list from the current offer, and does nothing while there is no list. The new
// content is built completely before it replaces the old.
void TagsBuilder::_rebuildPicker()
{
    auto *scroll = qobject_cast<QScrollArea *>(_pickerList.data());
    if (!scroll)
        return;
    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 6, 0);
    column->setSpacing(8);
    const QList<ProjectGroupTag> first = frequent();
    const QList<ProjectGroupTag> rest = others();
    // Puts one group of tags into its own wrapping flow; a tap on a chip attaches that tag.
    const auto wrap = [this, column](const QList<ProjectGroupTag> &tags) {
        auto *holder = new QWidget;
        auto *flow = new FlowLayout(6, 6, holder);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ProjectGroupTag &tag : tags)
            flow->addWidget(tagsChip(tag, false, [this](const ProjectGroupTag &t) { attach(t); }));
        column->addWidget(holder);
    };
    if (!first.isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("常用"));
        heading->setStyleSheet(Theme::textStyle(Theme::faintText()));
        column->addWidget(heading);
        wrap(first);
    }
    // The line separates two groups, so it is left out when either is empty.
    if (!first.isEmpty() && !rest.isEmpty()) {
        auto *divider = new QFrame;
        divider->setFrameShape(QFrame::HLine);
        divider->setStyleSheet(Theme::textStyle(Theme::whiteAt(0.12)));
        column->addWidget(divider);
    }
    if (!rest.isEmpty())
        wrap(rest);
    column->addStretch(1);
    // The old list may hold the chip whose tap led here.
    if (QWidget *old = scroll->takeWidget()) {
        // takeWidget() hands the ownership back, so the old list has to be deleted here;
        // deleteLater() lets a running click handler return first.
        old->hide();
        old->deleteLater();
    }
    scroll->setWidget(list);
    // Fits the area to its content plus 4 pixels, so a list 100 high gets 104, unless
    // kListMaxHeight is smaller; then the list scrolls.
    scroll->setFixedHeight(qMin(kListMaxHeight, list->sizeHint().height() + 4));
}

// After a failed read it starts over once a new read succeeds. If that read fails as well, only
// the error bar appears, so it does not loop.
void TagsBuilder::tapAdd()
{
    // Columns that could not be read are no "every column attached": they
    // are read again before the picker or the editor opens.
    if (!_offeredStatus.ok())
        return _loadOffered([this] { tapAdd(); });
    _rebuildChips();
    // With nothing left to pick, the picker would be empty, so the editor opens directly.
    if (unattached().isEmpty()) {
        openEditor();
        return;
    }
    // A further tap leaves the picker that is already open as it is.
    if (_flyout)
        return;
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomCenter;
    options.distance = 8;
    QWidget *content = _pickerContent();
    _flyout = Flyout::show(_addChip, content, options);
    // Comes after _pickerContent(), which provides the list to fill.
    _rebuildPicker();
}

void TagsBuilder::openEditor()
{
    // The picker's link and a tap with nothing left to pick both end up here, so the permission is
    // asked in one place.
    if (!_controller || !_controller->requirePermission(PermissionKeys::manageProject))
        return;
    ProjectGroupTagEditDialog::open(this, 0, _controller->project().id);
}

void TagsBuilder::attach(const ProjectGroupTag &tag)
{
    if (!_controller)
        return;
    // The builder may be gone before the answer arrives.
    QPointer<TagsBuilder> self(this);
    _controller->attachGroupTag(tag, [self](const CallStatus &) {
        // The picker stays open for more picks and closes once no offered column is left. The
        // check looks at the columns themselves, not at the status.
        if (self && self->unattached().isEmpty() && self->_flyout)
            self->_flyout->requestClose();
    });
}

void TagsBuilder::detach(const ProjectGroupTag &tag)
{
    if (!_controller || !_controller->requirePermission(PermissionKeys::manageProject))
        return;
    QPointer<TagsBuilder> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("“") + tag.title + QStringLiteral("”只是移除与这个栏目的关联,\n不会删除栏目");
    // Runs only after the user confirms. Builder and controller are checked again because either
    // may have gone while the question was open, and the tag is a copy because its chip may have
    // been rebuilt.
    options.callback = [self, tag] {
        if (self && self->_controller)
            self->_controller->detachGroupTag(tag);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这个关联栏目吗？"), std::move(options));
}

} // namespace vantrel
