#pragma once

#include "controller/home/home_controller.h"
#include "page/home/home_menu_bar.h"
#include "page/home/home_panes.h"
#include "platform/registry.h"
#include "widget/flyout/flyout.h"
#include "widget/pane/pane_stack.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>


namespace vantrel {

class HomeTitleBar;
class MyNavigationPane;

// The signed-in studio's page: title bar, navigation pane and the selected pane.
class HomePage : public QWidget
{
    Q_OBJECT
public:
    explicit HomePage(QWidget *parent = nullptr);
    ~HomePage() override;

    HomeTitleBar *titleBar() const { return _titleBar; }
    MyNavigationPane *navigationPane() const { return _pane; }
    // The pane shown now; nullptr while none is.
    QWidget *currentPane() const;
    // The pane made for a label, if it was shown once.
    QWidget *paneFor(const QString &label) const { return _panes.value(label); }
    QWidget *menuBar() const;

    // The account card's menu next to the target.
    void showUserMenu(QWidget *target);
    Flyout *userMenuFlyout() const { return _userMenu; }
    // The side-pane switcher: open or compact, remembered for the next start.
    void switchSidebar();
    // The task centre's tab, once it was shown.
    QWidget *uploadOverlay() const { return _uploadOverlay; }

    // The room kept free beside the panes for the task centre's tab.
    static constexpr int kTaskTabRoom = PaneStack::kTaskTabRoom;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _refresh();
    void _refreshNavigation();
    void _showSelected();
    void _choose(int index);
    QWidget *_makePane(const QString &label);
    QWidget *_accountCard(bool compact);
    QWidget *_storageBar();
    void _openMobileQr();
    void _installMenuBar();
    void _showUploadOverlay();
    // Puts the task centre on the page on top when photos are put in there.
    void _placeUploadOverlay();

    // The controllers of the panes shown so far, with their row; they go
    // in the table's order when the page closes, then the upload queue.
    std::vector<std::pair<const HomePane *, ControllerLease>> _paneLeases;
    ControllerLease _uploadLease;
    QPointer<HomeController> _controller;
    HomeTitleBar *_titleBar;
    MyNavigationPane *_pane;
    PaneStack *_body;
    QHash<QString, QWidget *> _panes;
    QPointer<Flyout> _userMenu;
    QPointer<HomeMenuBar> _menuBar;
    QPointer<QWidget> _uploadOverlay;
    int _expandGeneration = 0;
    // What the side pane's rows were built from: a refresh that changes none
    // of it moves the selection in place and builds no row again.
    struct NavigationShape
    {
        QStringList labels;
        bool open = true;
        bool expanded = true;
        bool showStorage = false;
        std::optional<QStringList> account;
        bool operator==(const NavigationShape &) const = default;
    };
    std::optional<NavigationShape> _navigationShape;
    bool _opened = false;
};

} // namespace vantrel
