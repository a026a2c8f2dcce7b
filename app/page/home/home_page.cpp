#include "page/auth/auth_page.h"
#include "page/home/home_page.h"

#include "controller/tools/ftp_tool_controller.h"
#include "controller/tools/pick/select_controller.h"

#include "page/upload/unfinished_upload_offer.h"
#include "page/upload/upload_overlay.h"
#include "page/combo/combo_page.h"
#include "page/portfolio/portfolio_page.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"

#include "controller/upload/upload_controller.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "model/json_reader.h"
#include "service/api_session.h"
#include "widget/theme.h"
#include "page/combo/showcase_setting_dialog.h"
#include "page/setting/setting_dialog.h"
#include "page/setting/version_dialog.h"
#include "page/home/account_card.h"
#include "constants/home_links.h"
#include "page/home/home_menu_bar.h"
#include "page/home/home_navigation.h"
#include "page/photog_home/info_editor_view.h"
#include "page/home/home_panes.h"
#include "page/home/home_title_bar.h"
#include "page/home/qr_code_view.h"
#include "page/home/user_menu.h"
#include "page/role/staff_info_dialog.h"
#include "page/storage/storage_bar.h"
#include "page/setting/setting_list_dialog.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/common_dialog.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/view_util.h"
#include "widget/window_buttons/window_actions.h"

#include <QHBoxLayout>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// What the account card shows of the account (the studio's picture and
// name, the member's picture, name and roles); none for no account.
std::optional<QStringList> shownAccount(const Photog *photog)
{
    if (!photog)
        return std::nullopt;
    QStringList shown{photog->avatar, photog->nickname};
    if (photog->staff)
        shown << photog->staff->avatar << photog->staff->nickname << photog->staff->roles;
    return shown;
}

} // namespace

HomePage::HomePage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("homePage"));
    // The session's controller; the page is its context for global bars.
    _controller = HomeController::find();
    if (!_controller)
        _controller = Registry::shared().emplace<HomeController>(this, 0);
    // The upload queue lives as long as the page: closing the page (sign-out)
    // cancels what is still being put.
    _uploadLease = Registry::shared().leaseNew<UploadController>();
    ViewUtil::setGlobalContext(this);
    // Photos the last session of this account left unsent, asked about once
    // the page is on the screen.
    QTimer::singleShot(0, this, [this] { UnfinishedUploadOffer::offer(this, UploadController::find()); });

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar = new HomeTitleBar(this);
    column->addWidget(_titleBar);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, kTaskTabRoom, 0);
    row->setSpacing(0);
    _pane = new MyNavigationPane(this);
    row->addWidget(_pane);
    _body = new PaneStack(this);
    row->addWidget(_body, 1);
    column->addLayout(row, 1);

    connect(_pane, &MyNavigationPane::itemInvoked, this, &HomePage::_choose);
    connect(_titleBar, &HomeTitleBar::sidebarSwitched, this, &HomePage::switchSidebar);
    connect(_titleBar, &HomeTitleBar::updatePressed, this,
            [this] { ViewUtil::showMyDialog(this, new VersionDialog); });
    connect(_titleBar, &HomeTitleBar::servicePressed, this,
            [] { HomeLinks::open(HomeLinks::shared().customerService()); });
    connect(_titleBar, &HomeTitleBar::mobilePressed, this, &HomePage::_openMobileQr);
    connect(_titleBar, &HomeTitleBar::settingsPressed, this,
            [this] { ViewUtil::showMyDialog(this, new SettingDialog); });

    if (_controller) {
        connect(_controller, &HomeController::changed, this, &HomePage::_refresh);
        connect(_controller, &HomeController::newVersionAvailable, this,
                [this] { ViewUtil::showMyDialog(this, new VersionDialog); });
        connect(_controller, &HomeController::uploadOverlayDue, this, &HomePage::_showUploadOverlay);
    }
    if (MainController *main = MainController::find())
        connect(main, &MainController::changed, this, &HomePage::_refresh);
    _refresh();
}

HomePage::~HomePage()
{
    // The controllers of the panes go with the page, the dashboard's first;
    // the session's controller stays until sign-out.
    for (const HomePane &row : HomePanes::all())
        for (auto &[owner, lease] : _paneLeases)
            if (owner == &row)
                lease.release();
    _uploadLease.release();
    // The task centre goes with the page, also from a page over it.
    if (_uploadOverlay && _uploadOverlay->parentWidget() != this)
        delete _uploadOverlay.data();
    // The FTP receiver goes with the page: nothing listens after sign-out.
    Registry::shared().remove<FtpToolController>();
    // The pick tool's state lives as long as the home page: nothing of it
    // survives a sign-out.
    Registry::shared().remove<SelectController>();
    if (ViewUtil::globalContext() == this)
        ViewUtil::setGlobalContext(nullptr);
    if (auto *main = qobject_cast<QMainWindow *>(window()); main && _menuBar && main->menuWidget() == _menuBar)
        main->setMenuWidget(nullptr);
}

void HomePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (_opened)
        return;
    _opened = true;
    _installMenuBar();
    QTimer::singleShot(100, this, [this] { WindowActions::maximize(this); });
}

QWidget *HomePage::currentPane() const
{
    return _body->currentWidget();
}

QWidget *HomePage::menuBar() const
{
    return _menuBar;
}

void HomePage::_installMenuBar()
{
    auto *main = qobject_cast<QMainWindow *>(window());
    if (!main || _menuBar)
        return;
    auto *bar = new HomeMenuBar(this, [this](const QString &title) {
        // The menu bar serves whichever page is on top (a project page
        // covers this one); its dialogs open over that page.
        Router *router = Router::shared();
        QWidget *top = router && router->currentPage() && router->currentPage()->isVisible() ? router->currentPage()
                                                                                           : this;
        if (title == QStringLiteral("选片预设"))
            SettingListDialog::open(top);
        else if (title == QStringLiteral("套系预设"))
            ShowcaseSettingDialog::openCombo(top);
        else if (title == QStringLiteral("作品预设"))
            ShowcaseSettingDialog::openPortfolio(top);
    });
    main->setMenuWidget(bar);
    _menuBar = bar;
}

void HomePage::_refresh()
{
    if (_controller) {
        _titleBar->setDrawerOpen(_controller->isDrawerOpen());
        const auto &version = _controller->version();
        _titleBar->setUpdate(_controller->hasNewerVersion(),
                             version ? version->versionName : QString());
    }
    _refreshNavigation();
    _showSelected();
}

void HomePage::_refreshNavigation()
{
    const MainController *main = MainController::find();
    NavigationShape shape;
    shape.labels = main ? main->menuLabels() : QStringList();
    shape.open = !_controller || _controller->isDrawerOpen();
    shape.expanded = _controller && _controller->isDrawerExpanded();
    shape.showStorage = _controller && _controller->photog() && _controller->storageUsed() > 0;
    // Each read of the account brings a new record: the card is made again
    // only when what it shows has changed.
    shape.account = shownAccount(_controller ? _controller->photog().get() : nullptr);
    const int selected = _controller ? _controller->index() : 0;
    if (_navigationShape == shape) {
        _pane->setSelectedIndex(selected);
        return;
    }
    HomeNavigation::Input input;
    input.labels = shape.labels;
    input.expanded = shape.expanded;
    input.showStorage = shape.showStorage;
    input.accountCard = [this](bool) { return _accountCard(false); };
    input.storageBar = [this] { return _storageBar(); };
    HomeNavigation::Items items = HomeNavigation::build(input);
    _navigationShape = shape;
    _pane->setDisplayMode(shape.open ? MyNavigationPane::DisplayMode::open : MyNavigationPane::DisplayMode::compact);
    _pane->setSelectedIndex(selected);
    _pane->setItems(std::move(items.body), std::move(items.footer));
}

void HomePage::_showSelected()
{
    const MainController *main = MainController::find();
    if (!main || !_controller)
        return;
    const QString label = main->menuLabels().value(_controller->index());
    if (label.isEmpty() || HomeNavigation::isGroupHeader(label))
        return;
    QWidget *pane = _panes.value(label);
    if (!pane) {
        pane = _makePane(label);
        if (!pane)
            return;
        _panes.insert(label, pane);
        _body->addWidget(pane);
    }
    _body->setCurrentWidget(pane);
}

void HomePage::_choose(int index)
{
    const MainController *main = MainController::find();
    if (!main || !_controller)
        return;
    const QString label = main->menuLabels().value(index);
    // A group's header opens and closes its group; the body stays.
    if (label.isEmpty() || HomeNavigation::isGroupHeader(label))
        return;
    _controller->changeIndex(index);
}

QWidget *HomePage::_makePane(const QString &label)
{
    const HomePane *row = HomePanes::forLabel(label);
    // Every entry of the navigation has its pane; a label the rows do not
    // know (an account's menu from a newer backend) keeps the body as it is.
    if (!row || !row->makePane)
        return nullptr;
    // The pane's controllers first: the pane finds them registered.
    for (const HomePane::ControllerMaker make : row->controllers)
        _paneLeases.emplace_back(row, make(Registry::shared()));
    return row->makePane(_body);
}

QWidget *HomePage::_accountCard(bool)
{
    const bool expanded = _controller && _controller->isDrawerExpanded();
    AccountCard::Actions actions;
    actions.userMenu = [this](QWidget *target) { showUserMenu(target); };
    actions.staffInfo = [this] { StaffInfoDialog::open(this); };
    return new AccountCard(_controller ? _controller->photog() : nullptr, expanded, actions);
}

QWidget *HomePage::_storageBar()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(14, 8, 14, 10);
    StorageBar::Options options;
    options.textSize = 11;
    auto *bar = new StorageBar(options, box);
    bar->follow(_controller);
    layout->addWidget(bar);
    return box;
}

void HomePage::showUserMenu(QWidget *target)
{
    if (_userMenu && _userMenu->isOpen())
        return;
    const std::shared_ptr<Photog> stored = ApiSession::shared().account();
    UserMenu::Actions actions;
    actions.editProfile = [this] { InfoEditorView::openDialog(this); };
    actions.merchantVerification = [] { AuthPage::open(); };
    actions.accountInfo = [this] { StaffInfoDialog::open(this); };
    actions.signOut = [this] {
        if (_controller)
            _controller->logout();
    };
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.dismissOnPointerMoveAway = false;
    _userMenu = MenuFlyout::open(target, UserMenu::items(stored.get(), actions), options);
}

void HomePage::switchSidebar()
{
    if (!_controller)
        return;
    const bool open = !_controller->isDrawerOpen();
    const int generation = ++_expandGeneration;
    _controller->setDrawerOpen(open);
    if (KeyValueStore *store = KeyValueStore::shared()) {
        store->setValue(StoredKeys::isHomeDrawerOpen, open);
        store->save();
    }
    if (!open) {
        _controller->setDrawerExpanded(false);
        return;
    }
    // The wide card and storage bar wait for the pane to have opened; a
    // press in between cancels the wait.
    QTimer::singleShot(200, this, [this, generation] {
        if (generation == _expandGeneration && _controller && _controller->isDrawerOpen())
            _controller->setDrawerExpanded(true);
    });
}

void HomePage::_showUploadOverlay()
{
    if (_uploadOverlay)
        return;
    // Over every dialog of the page; it places itself at the window's edge.
    auto *overlay = new UploadOverlay(this);
    _uploadOverlay = overlay;
    overlay->show();
    overlay->raise();
    if (Router *router = Router::shared())
        connect(router, &Router::currentChanged, this, &HomePage::_placeUploadOverlay, Qt::UniqueConnection);
    _placeUploadOverlay();
}

void HomePage::_placeUploadOverlay()
{
    auto *overlay = qobject_cast<UploadOverlay *>(_uploadOverlay.data());
    if (!overlay)
        return;
    // The pages where photos are put in, each with the room for the tab.
    static const QStringList uploadPages = {QStringLiteral("home"), ProjectPage::routeName(),
                                            ProjectGroupPage::routeName(), ComboPage::routeName(),
                                            PortfolioPage::routeName()};
    Router *router = Router::shared();
    QWidget *top = router ? router->currentPage() : nullptr;
    const bool onTop = top && uploadPages.contains(router->currentName());
    // Back on this page when the page on top has none: a page that leaves
    // does not take it along.
    overlay->moveTo(onTop ? top : this);
    overlay->setVisible(onTop || !top || top == this);
    if (overlay->isVisible())
        overlay->raise();
}

void HomePage::_openMobileQr()
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(40, 10, 40, 40);
    layout->addWidget(new QrCodeView(HomeLinks::shared().productSite(), 200, body), 0, Qt::AlignHCenter);
    CommonDialogOptions options;
    options.title = QStringLiteral("扫码下载APP");
    options.maxWidth = 320;
    MyDialogOptions dialogOptions;
    dialogOptions.barrierDismissible = true;
    ViewUtil::showMyDialog(this, new CommonDialog(body, options), dialogOptions);
}

} // namespace vantrel
