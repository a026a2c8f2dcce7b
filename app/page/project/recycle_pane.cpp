/*
 * Shows the recycle bin as a stack of two pages, an empty notice and a project grid, both fed by
 * one paged list controller. The controller's signals all lead to `_sync`, which picks the page
 * from the list's state, so user actions never switch pages themselves. Buttons and the context
 * menu share `refresh` and `emptyBin`; emptying passes a permission check, a failed-read check and
 * a confirmation before the controller removes anything. The grid's column count follows the width
 * of the whole window, not of the pane.
 */
#include "page/project/recycle_pane.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_list_controls.h"
#include "page/project/project_list_refresh.h"
#include "page/project/project_month_model.h"
#include "service/project_service.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

RecyclePane::RecyclePane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("recyclePane"));
    // Has to come before the pages are built, since `_buildListView` attaches the grid to this
    // controller.
    _controller = Registry::shared().findOrLease<RecycleController>(_lease, {});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedWidget(this);
    // The order fixes the page indexes used elsewhere: 0 is the empty notice, 1 the list.
    _stack->addWidget(_buildEmptyView());
    _stack->addWidget(_buildListView());
    layout->addWidget(_stack);
    connect(_controller, &ProjectPagedList::listReset, this, &RecyclePane::_sync);
    connect(_controller, &ProjectPagedList::stateChanged, this, &RecyclePane::_sync);
    connect(_controller, &ProjectPagedList::listAppended, this, &RecyclePane::_sync);
    // Both calls need the finished pages: `_syncColumns` uses `_model`, and `_sync` uses
    // `_emptyButton` and `_stack`. The direct `_sync` also shows what the controller already
    // holds, without waiting for its next signal.
    _syncColumns();
    _sync();
}

RecyclePane::~RecyclePane() = default;

QWidget *RecyclePane::_buildEmptyView()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *icon = new QLabel(QStringLiteral("\u267B"));
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color: %1; font-size: 96px;").arg(Theme::disabledText().name()));
    layout->addWidget(icon);
    auto *text = new QLabel(QStringLiteral("这里空空如也~~"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(Theme::secondaryText().name()));
    layout->addWidget(text);
    auto *link = new QPushButton(QStringLiteral("点击刷新"));
    link->setObjectName(QStringLiteral("recycleRefreshLink"));
    link->setCursor(Qt::PointingHandCursor);
    link->setFlat(true);
    link->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 14px; }")
                            .arg(Theme::accent().name()));
    connect(link, &QPushButton::clicked, this, &RecyclePane::refresh);
    layout->addWidget(link, 0, Qt::AlignHCenter);
    layout->addStretch(2);
    return box;
}

QWidget *RecyclePane::_buildListView()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(40, 20, 40, 0);
    layout->setSpacing(10);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("回收站"));
    title->setStyleSheet(QStringLiteral("color: white; font-size: 20px; font-weight: bold;"));
    header->addWidget(title);
    header->addStretch();
    auto *refreshButton = ProjectListControls::button(QStringLiteral("刷新"), box);
    // Kept as a member as well, so that `_sync` can disable it after a failed read.
    auto *emptyButton = _emptyButton = ProjectListControls::button(QStringLiteral("清空回收站"), box);
    emptyButton->setObjectName(QStringLiteral("recycleEmptyButton"));
    connect(refreshButton, &QPushButton::clicked, this, &RecyclePane::refresh);
    connect(emptyButton, &QPushButton::clicked, this, &RecyclePane::emptyBin);
    header->addWidget(refreshButton);
    header->addWidget(emptyButton);
    layout->addLayout(header);
    _model = new ProjectMonthModel(this);
    ProjectGridView::Options options;
    options.showGroupTitle = true;
    options.endText.clear();
    options.footerHeight = 30;
    _grid = new ProjectGridView(_model, &ProjectCoverCache::shared(), options, box);
    _grid->attach(_controller);
    layout->addWidget(_grid, 1);
    return box;
}

bool RecyclePane::showsEmptyView() const
{
    return _stack->currentIndex() == 0;
}

// True only while the list page is in front, because the grid draws the failed state and sits on
// that page.
bool RecyclePane::showsFailedView() const
{
    return _stack->currentIndex() == 1 && _grid->showsFailed();
}

void RecyclePane::_sync()
{
    // A bin that could not be read keeps its title and tools above the
    // grid's failed state; it is not emptied unseen.
    const bool failed = _controller && _controller->hasFailed();
    _emptyButton->setEnabled(!failed);
    // The `||` binds tighter than `?:`, so the whole condition picks the page. A failed read with
    // no groups gives 1, a successful read with no groups gives 0, and a missing controller gives
    // 0.
    _stack->setCurrentIndex(failed || (_controller && !_controller->groups().isEmpty()) ? 1 : 0);
}

void RecyclePane::_syncColumns()
{
    _model->setColumns(ProjectGridColumns::forWindow(window()->width()));
}

bool RecyclePane::_hasPermission(PermissionKey key) const
{
    // When set, this test answers alone and the main controller is not asked. Without either, the
    // permission counts as refused.
    if (_permissionTest)
        return _permissionTest(key);
    const MainController *main = MainController::find();
    return main && main->hasPermission(key);
}

void RecyclePane::refresh()
{
    ProjectListRefresh::run(this, _controller);
}

void RecyclePane::emptyBin()
{
    if (!_hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        return;
    }
    // The button is disabled after a failed read, but the context menu still leads here, so the
    // state is checked again and the load status is shown instead of the question.
    if (_controller && _controller->hasFailed()) {
        ReadFailedView::showErrorBar(_controller->lastLoadStatus());
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("清空后将无法找回，客户在小程序端的相关选片记录也将被一同删除");
    // The answer can come after the pane is gone; the guarded pointer then turns the callback into
    // a no-op.
    QPointer<RecyclePane> self = this;
    options.callback = [self] {
        if (self)
            self->_removeAll();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定要清空回收站吗？"), options);
}

// Reached from the confirmation in `emptyBin`, which has done the permission and failure checks by
// then.
void RecyclePane::_removeAll()
{
    if (!_controller)
        return;
    // The ending callback captures nothing from the pane, so it can report the result even if the
    // pane has been destroyed meanwhile.
    _controller->removeAll([](WriteEnding ending) { DoneBar::tell(ending, QStringLiteral("已清空")); });
}

void RecyclePane::openMenu(const QPoint &globalPos)
{
    QPointer<RecyclePane> self = this;
    QList<MenuFlyoutItem> items;
    MenuFlyoutItem empty;
    empty.text = QStringLiteral("清空回收站");
    empty.onPressed = [self] {
        if (self)
            self->emptyBin();
    };
    MenuFlyoutItem again;
    again.text = QStringLiteral("刷新");
    again.onPressed = [self] {
        if (self)
            self->refresh();
    };
    items << empty << again;
    FlyoutOptions options;
    // The click comes in screen coordinates, while the flyout is placed in those of the top-level
    // window.
    options.at = window()->mapFromGlobal(globalPos);
    options.distance = 0;
    MenuFlyout::open(this, items, options);
}

void RecyclePane::contextMenuEvent(QContextMenuEvent *event)
{
    openMenu(event->globalPos());
    event->accept();
}

void RecyclePane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _syncColumns();
}

// The constructor may run before the pane sits in its final window, where `window()` would give
// another width, so the columns are worked out again on showing.
void RecyclePane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _syncColumns();
}

} // namespace vantrel
