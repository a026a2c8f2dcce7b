/*
 * Shows a controller's tags as rows that can be clicked to edit, dragged to a new place, or
 * deleted after a confirmation. A row changes nothing itself: it calls the dialog, which opens
 * another dialog or calls the controller. The controller's `changed` signal leads to `_sync`,
 * which writes the list back into the rows. A row's place in the layout therefore has to match its
 * tag's place in the list, because `dropRow` passes row positions to the controller as list
 * positions.
 */
#include "page/project/group_tag_dialog.h"

#include "iconfont/icon_font.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// One tag's row: a click edits it, a drag moves it.
class GroupTagRow : public QWidget
{
public:
    GroupTagRow(GroupTagDialog *dialog, QWidget *parent) : QWidget(parent), _dialog(dialog)
    {
        // Its look comes from the list's one sheet.
        setObjectName(QStringLiteral("groupTagRow"));
        // Makes the widget paint the background and hover colour that the list's sheet gives it.
        setAttribute(Qt::WA_StyledBackground);
        setMinimumHeight(45);
        setCursor(Qt::PointingHandCursor);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 6, 10, 6);
        row->setSpacing(10);
        _title = new QLabel(this);
        _title->setObjectName(QStringLiteral("groupTagRowTitle"));
        Theme::styleLabel(_title, 14, Theme::text());
        row->addWidget(_title, 1);
        _counts = new QLabel(this);
        _counts->setObjectName(QStringLiteral("groupTagRowCounts"));
        row->addWidget(_counts);
        // Each call appends a button to the row, so the order of the two calls below is their
        // order on screen.
        const auto iconButton = [this, row](IconNames icon, const QString &name) {
            auto *button = new QToolButton(this);
            button->setObjectName(name);
            button->setIcon(IconFont::icon(icon, 16, QStringLiteral("#B3FFFFFF")));
            button->setAutoRaise(true);
            button->setCursor(Qt::PointingHandCursor);
            row->addWidget(button);
            return button;
        };
        // Both buttons read `_tag` on the click and not when they are connected, so a reused row
        // acts on the tag it shows now.
        connect(iconButton(IconNames::bianjisekuai, QStringLiteral("groupTagEdit")), &QToolButton::clicked, this,
                [this] { _dialog->editTag(_tag); });
        connect(iconButton(IconNames::guanbi, QStringLiteral("groupTagDelete")), &QToolButton::clicked, this,
                [this] { _dialog->askRemove(_tag); });
    }

    // Shows the tag at this place of the list.
    void showTag(int index, const ProjectGroupTag &tag)
    {
        // Rows are reused for other tags, so the index and the tag are replaced together: a drop
        // uses the first, editing and deleting use the second.
        _index = index;
        _tag = tag;
        // The 300 pixels include the "#" in front. Only the label is shortened; `_tag` keeps the
        // full title for the dialogs.
        _title->setText(_title->fontMetrics().elidedText(QStringLiteral("#  ") + tag.title, Qt::ElideRight, 300));
        const QStringList counts{QString::number(tag.projectCount) + QStringLiteral(" 标准项目"),
                                 QString::number(tag.fastProjectCount) + QStringLiteral(" 极速项目"),
                                 QString::number(tag.groupProjectCount) + QStringLiteral(" 团体项目")};
        // Counts of 3, 0 and 2 read "3 标准项目  |  0 极速项目  |  2 团体项目"; zeros are shown too.
        _counts->setText(counts.join(QStringLiteral("  |  ")));
    }

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        _pressAt = event->position().toPoint();
        _dragging = false;
        // An accepted press keeps the moves and the release coming to this row instead of passing
        // the press on to its parent.
        event->accept();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // Horizontal and vertical distance are added: with a threshold of 10, a move of 6 across
        // and 5 down starts a drag. Once started it stays a drag, so coming back to the starting
        // point still ends in a drop and not in a click.
        if ((event->position().toPoint() - _pressAt).manhattanLength() >= QApplication::startDragDistance()) {
            _dragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        setCursor(Qt::PointingHandCursor);
        // `dropRow` compares the point with the rows' geometry, which is in the list's
        // coordinates, so the row's own coordinates are converted first.
        if (_dragging)
            _dialog->dropRow(_index, mapTo(parentWidget(), event->position().toPoint()));
        else if (rect().contains(event->position().toPoint()))
            _dialog->editTag(_tag);
        // This row may have been dropped from the list by the calls above, but `_sync` only
        // schedules its deletion, so its members can still be written here.
        _dragging = false;
    }

private:
    GroupTagDialog *_dialog;
    QLabel *_title;
    QLabel *_counts;
    int _index = 0;
    ProjectGroupTag _tag;
    // Where the press happened, in the row's own coordinates; the drag distance is measured from
    // here.
    QPoint _pressAt;
    bool _dragging = false;
};

} // namespace

GroupTagDialog::GroupTagDialog(std::optional<int> type, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupTagDialog"));
    // The lease holds the controller, while `_controller` is a QPointer that turns null once the
    // controller is gone, which the later methods check.
    _lease = Registry::shared().leaseNew<GroupTagController>(type);
    _controller = _lease.get();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("栏目管理"), this);
    Theme::styleLabel(title, 18, Theme::text(), true);
    header->addWidget(title);
    auto *hint = new QLabel(QStringLiteral("拖动位置可改变栏目展示顺序"), this);
    Theme::styleLabel(hint, 12, Theme::faintText());
    header->addWidget(hint);
    header->addStretch();
    QPushButton *add = MessageDialog::makeButton(QStringLiteral("+ 新增栏目"), true, 34);
    add->setObjectName(QStringLiteral("groupTagAdd"));
    add->setFixedWidth(110);
    // No tag means that a new one is created.
    connect(add, &QPushButton::clicked, this, [this] { editTag(std::nullopt); });
    header->addWidget(add);
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("groupTagClose"));
    close->setIcon(IconFont::icon(IconNames::guanbi, 16, Theme::text().name()));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, [this] {
        if (OverlayHost *host = OverlayHost::of(this))
            host->closeDialog(this);
    });
    header->addWidget(close);
    column->addLayout(header);

    _state = new QLabel(this);
    _state->setObjectName(QStringLiteral("groupTagState"));
    _state->setAlignment(Qt::AlignCenter);
    Theme::styleLabel(_state, 14, Theme::faintText());
    column->addWidget(_state);
    _failed = new ReadFailedView([this] {
        if (_controller)
            _controller->loadTagList();
    }, this);
    _failed->setObjectName(QStringLiteral("groupTagFailed"));
    _failed->setText(QStringLiteral("栏目加载失败"));
    _failed->hide();
    column->addWidget(_failed, 1);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget;
    _list->setObjectName(QStringLiteral("groupTagList"));
    // One sheet for every row of the list.
    _list->setStyleSheet(QStringLiteral("#groupTagRow { %1 } #groupTagRow:hover { %2 } #groupTagRowCounts { %3 }")
                             .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), 4),
                                  Theme::fillStyle(Theme::whiteAt(26 / 255.0)),
                                  Theme::textStyle(Theme::faintText(), 12)));
    _rows = new QVBoxLayout(_list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(10);
    // Takes up the space below the rows so that a short list stays at the top. It has no widget,
    // which is why `rows()` leaves it out.
    _rows->addStretch(1);
    scroll->setWidget(_list);
    column->addWidget(scroll, 1);
    setMinimumSize(740, 560);

    connect(_controller, &GroupTagController::changed, this, &GroupTagDialog::_sync);
    // The first call is made by hand, since the controller may already be in its present state
    // without another signal to come.
    _sync();
}

GroupTagDialog::~GroupTagDialog() = default;

DialogHandle GroupTagDialog::open(QWidget *context, std::optional<int> type)
{
    CommonDialogOptions frame;
    frame.maxWidth = 800;
    frame.maxHeight = 720;
    frame.showTitleBar = false;
    auto *dialog = new CommonDialog(new GroupTagDialog(type), frame);
    MyDialogOptions route;
    if (type)
        route.routeSettings.insert(QStringLiteral("type"), *type);
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

QList<QWidget *> GroupTagDialog::rows() const
{
    QList<QWidget *> out;
    for (int i = 0; i < _rows->count(); ++i)
        if (QWidget *row = _rows->itemAt(i)->widget())
            out.append(row);
    return out;
}

void GroupTagDialog::_sync()
{
    if (!_controller)
        return;
    const QList<ProjectGroupTag> &tags = _controller->tagList();
    // A failure counts only while nothing is loading, so a retry replaces the failure view with
    // the loading text. At most one of the two is visible, and neither is once tags are there.
    const bool failed = _controller->loadFailed() && !_controller->isLoading();
    _failed->setVisible(failed);
    _failed->setStatus(_controller->readStatus());
    _state->setVisible(!failed && (_controller->isLoading() || tags.isEmpty()));
    _state->setText(_controller->isLoading() ? QStringLiteral("加载中…") : QStringLiteral("尚未创建栏目"));
    // The rows shown are kept and show the tags in their new order; the
    // stretch stays last.
    QList<QWidget *> shown = rows();
    // Removes the surplus rows first. With five rows shown and three tags, the rows at 3 and 4 go
    // and 0 to 2 are filled again; with two rows and four tags this loop does nothing and the next
    // one creates rows 2 and 3.
    for (qsizetype i = tags.size(); i < shown.size(); ++i) {
        // The row may hold the button whose press led here: it goes later.
        _rows->removeWidget(shown[i]);
        // Deletion waits for the event loop, and until then the row would stay visible outside the
        // layout.
        shown[i]->hide();
        shown[i]->deleteLater();
    }
    for (int i = 0; i < tags.size(); ++i) {
        // The cast holds because only GroupTagRow widgets are ever inserted into this layout.
        auto *row = i < shown.size() ? static_cast<GroupTagRow *>(shown[i]) : nullptr;
        if (!row) {
            row = new GroupTagRow(this, _list);
            // All places before `i` are taken by rows at this point, so the new row lands right
            // before the stretch.
            _rows->insertWidget(i, row);
        }
        row->showTag(i, tags.at(i));
    }
}

DialogHandle GroupTagDialog::editTag(const std::optional<ProjectGroupTag> &tag)
{
    // The rows read the tags again on what the save touched, whether the
    // edit dialog is still open or not.
    return tag ? ProjectGroupTagEditDialog::openRename(this, *tag) : ProjectGroupTagEditDialog::open(this, 0, 0);
}

DialogHandle GroupTagDialog::askRemove(const ProjectGroupTag &tag)
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("确认删除后，将不再展示“") + tag.title + QStringLiteral("”栏目");
    // The question may be answered after this dialog and its controller are gone, so the callback
    // holds a guarded pointer and its own copy of the tag.
    QPointer<GroupTagController> controller = _controller;
    options.callback = [controller, tag] {
        if (controller)
            controller->remove(tag);
    };
    return ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该栏目吗？"), std::move(options));
}

void GroupTagDialog::dropRow(int from, const QPoint &listPoint)
{
    const QList<QWidget *> shown = rows();
    if (shown.isEmpty() || !_controller)
        return;
    // A drop below all rows goes to the last place.
    int to = int(shown.size()) - 1;
    for (int i = 0; i < shown.size(); ++i) {
        // The first row whose bottom lies below the point is the target, so a gap belongs to the
        // row under it. With rows 45 high and gaps of 10, row 0 ends at 44 and row 1 at 99: a drop
        // at 50 gives 1, and one above the list gives 0.
        if (listPoint.y() < shown.at(i)->geometry().bottom()) {
            to = i;
            break;
        }
    }
    // No widget is moved here; the rows take their new order when the controller reports the
    // change.
    _controller->reorder(from, to);
}

} // namespace vantrel
