#pragma once

#include "controller/main/permission_keys.h"
#include "controller/project/recycle_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QPushButton;
class QStackedWidget;

namespace vantrel {

class ProjectGridView;
class ProjectMonthModel;

// The home page's "回收站": the removed projects grouped by the month of
// their removal, their reload, and emptying the whole bin for good. The
// list is RecycleController's: the pane finds the registered one (the home
// page's row leases it) or leases its own.
class RecyclePane : public QWidget
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;

    explicit RecyclePane(QWidget *parent = nullptr);
    ~RecyclePane() override;

    RecycleController *controller() const { return _controller; }
    ProjectGridView *grid() const { return _grid; }
    bool showsEmptyView() const;
    // The bin could not be read and nothing is listed: the title and tools
    // stay above the grid's failed state.
    bool showsFailedView() const;

    // "刷新", "点击刷新" and the menu's entry.
    void refresh();
    // "清空回收站": needs "manageProject", then asks before anything is sent.
    void emptyBin();
    // The menu of the pane's area at a point of the screen.
    void openMenu(const QPoint &globalPos);

    // The signed-in user's permissions unless another test is set.
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *_buildEmptyView();
    QWidget *_buildListView();
    bool _hasPermission(PermissionKey key) const;
    void _removeAll();
    void _sync();
    void _syncColumns();

    Lease<RecycleController> _lease;
    QPointer<RecycleController> _controller;
    PermissionTest _permissionTest;
    QStackedWidget *_stack = nullptr;
    QPushButton *_emptyButton = nullptr;
    ProjectMonthModel *_model = nullptr;
    ProjectGridView *_grid = nullptr;
};

} // namespace vantrel
