#include "sweep_fixture.h"
#include "support/top_dialog.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "controller/login/login_controller.h"
#include "controller/main/main_controller.h"
#include "demo_data.h"
#include "main/vantrel_app.h"
#include "page/home/home_page.h"
#include "page/login/login_form.h"
#include "page/login/login_page.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_device_info.h"
#include "platform/qt_file_drops.h"
#include "platform/qt_package_info.h"
#include "platform/qt_screen_info.h"
#include "platform/qt_standard_folders.h"
#include "platform/router.h"
#include "platform/window_control.h"
#include "platform/window_size_limits.h"
#include "support/fake_file_dialogs.h"
#include "support/fake_file_opener.h"
#include "support/fake_url_opener.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/my_floating_dialog.h"
#include "widget/my_title_bar.h"

#include "sign_in_codes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QImage>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QThreadPool>

#include <cstdio>

namespace vantrel::test {

QString sweepFolder()
{
    // The sweep folder is a sibling of the test output folder: cleanPath() turns
    // "/b/tests/../sweep" into "/b/sweep".
    const QString dir = QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../sweep"));
    QDir().mkpath(dir);
    return dir;
}

namespace {

// What a widget shows as its own text.
QString swShownText(const QWidget *widget)
{
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    // Other widget classes, such as line edits and item views, yield an empty string, so
    // findText() cannot find what they show.
    return {};
}

// Whether the widget is shown and lies, at least in its middle, inside the window.
bool swOnScreen(const QWidget *widget)
{
    if (!widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    const QWidget *window = widget->window();
    // The middle is tested because clickText() clicks there; a widget cut off at an edge still
    // counts while its middle shows.
    const QPoint middle = widget->mapTo(window, widget->rect().center());
    if (!window->rect().contains(middle))
        return false;
    // Not scrolled out of a clipping parent.
    for (const QWidget *p = widget->parentWidget(); p && p != window; p = p->parentWidget()) {
        // Being inside the window is not enough in a scroll area: with a viewport 300 high, a row
        // whose middle lies at y 420 of it is rejected here. Covering by a sibling is not looked
        // at.
        if (!p->rect().contains(widget->mapTo(p, widget->rect().center())))
            return false;
    }
    return true;
}

} // namespace

int frameCloseControls(QWidget *dialog)
{
    int count = 0;
    // In the dialog's own coordinates, the same ones the buttons are mapped to below, so that the
    // header band can be compared.
    const QRect panel = dialogPanelRect(dialog, dialog);
    for (MyTitleBar *bar : dialog->findChildren<MyTitleBar *>()) {
        if (bar->isVisible() && bar->closeButton() && bar->closeButton()->isVisible())
            ++count;
    }
    for (CommonDialog *frame : dialog->findChildren<CommonDialog *>()) {
        if (frame->cornerCloseButton() && frame->cornerCloseButton()->isVisible())
            ++count;
    }
    // findChildren() returns descendants and not the dialog itself, so a dialog that is a
    // CommonDialog needs this separate look.
    if (auto *frame = qobject_cast<CommonDialog *>(dialog);
        frame && frame->cornerCloseButton() && frame->cornerCloseButton()->isVisible())
        ++count;
    // A cross of the dialog's own in its header band.
    for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
        const QString text = button->text().trimmed();
        const bool cross = text == QStringLiteral("×") || text == QStringLiteral("✕")
                           || button->toolTip() == QStringLiteral("关闭");
        if (!cross || !button->isVisible())
            continue;
        const QRect at(button->mapTo(dialog, QPoint(0, 0)), button->size());
        // Only buttons starting less than 56 below the panel's top count: with the top at 100, a
        // cross at y 155 counts and one at 156 does not. This keeps crosses further down, in the
        // dialog's content, out of the count.
        if (at.top() < panel.top() + 56)
            ++count;
    }
    return count;
}

QRect dialogPanelRect(QWidget *dialog, QWidget *in)
{
    // The dialog widget may be larger than the frame it shows, so the panel is looked up by kind,
    // and the dialog itself serves when no kind fits. The widget passed as "in" must be the dialog
    // or one of its ancestors, as mapTo() requires.
    QWidget *panel = dialog;
    if (auto *frame = qobject_cast<CommonDialog *>(dialog))
        panel = frame->panel();
    else if (auto *floating = qobject_cast<MyFloatingDialog *>(dialog))
        panel = floating->content();
    else if (auto *own = dialog->findChild<DialogPanel *>())
        panel = own;
    return QRect(panel->mapTo(in, QPoint(0, 0)), panel->size());
}

void SweepFixture::SetUp()
{
    StandInFixture::SetUp();
    if (HasFatalFailure())
        return;
    // The home page fills the screen: the sweep's is the smallest window.
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen && screen->geometry().size() == QSize(1318, 720))
        << "run on a screen of 1318 x 720 (CTest gives the sweep QT_QPA_PLATFORM="
           "offscreen:configfile=tests/sweep/screen.json)";
    AppSettings &settings = AppSettings::shared();
    const QString base = baseUrl().toString();
    ASSERT_TRUE(settings.setApiBaseUrl(base));
    ASSERT_TRUE(settings.setWsUrl(webSocketUrl().toString()));
    ASSERT_TRUE(settings.setCdnBaseUrl(base + standIn().cloud().cdnPrefix));
    ASSERT_TRUE(settings.setRegionQueryHost(base + QStringLiteral("/qiniu-uc")));
}

void SweepFixture::TearDown()
{
    delete _window;
    AppSettings::shared().resetToDefaults();
    StandInFixture::TearDown();
    std::printf("screenshots: %s\n", qPrintable(sweepFolder()));
}

void SweepFixture::startSignedIn(Account account, const QString &group)
{
    _group = group;
    // Numbering restarts with each sign-in, so the group has to differ between cases or their
    // pictures could overwrite one another.
    _shot = 0;
    // The services are registered before startApplication() receives them. Fakes stand in for the
    // file dialogs, the file opener and the URL opener, which would otherwise reach outside the
    // process.
    services.registerFileDrops(std::make_unique<QtFileDrops>());
    services.registerDeviceInfo(std::make_unique<QtDeviceInfo>());
    services.registerFileDialogs(std::make_unique<FakeFileDialogs>());
    services.registerFileOpener(std::make_unique<FakeFileOpener>());
    services.registerPackageInfo(std::make_unique<QtPackageInfo>());
    services.registerStandardFolders(std::make_unique<QtStandardFolders>());
    services.registerScreenInfo(std::make_unique<QtScreenInfo>());
    // The store lies in this fixture's temporary folder, so preferences saved by one case do not
    // reach another.
    services.registerPreferenceStore(
        std::make_unique<KeyValueStore>(_home.filePath(QStringLiteral("store.json"))));
    services.registerClipboard(std::make_unique<QtClipboard>());
    services.registerUrlOpener(std::make_unique<FakeUrlOpener>());
    services.registerWindowControl(std::make_unique<WindowControl>(_window));
    services.registerWindowSizeLimits(std::make_unique<WindowSizeLimits>(_window));
    ASSERT_TRUE(startApplication(_window, &services));
    ASSERT_EQ(_window->size(), QSize(1318, 720));
    ASSERT_TRUE(waitFor([] { return Router::shared() && Router::shared()->currentName() == QLatin1String("login"); }))
        << "the login page never came";
    // The login page looks the same for each case, so only groups starting with "00" picture it;
    // "90rules" does not.
    if (_group.startsWith(QStringLiteral("00")))
        shoot(QStringLiteral("login"));
    // Signed in on the login page with the number's code, as the user does.
    const QString number = QString::fromLatin1(account == Account::owner ? standin::DemoData::studioMobile
                                                                         : standin::DemoData::viewerMobile);
    ASSERT_TRUE(waitFor([] { return LoginController::find() != nullptr; }));
    LoginController *login = LoginController::find();
    login->setAgreed(true);
    login->setMobileNum(number);
    login->getValidateCode();
    ASSERT_TRUE(waitFor([&] { return !standIn().signInCodes().lastCode(number).isEmpty(); }));
    login->setCode(standIn().signInCodes().lastCode(number));
    auto *loginPage = qobject_cast<LoginPage *>(Router::shared()->currentPage());
    ASSERT_NE(loginPage, nullptr);
    loginPage->form()->signIn();
    ASSERT_TRUE(waitFor([] { return Router::shared()->currentName() == QLatin1String("home"); }, 30000))
        << "still signing in";
    // Reaching the home page does not mean its figures have arrived. Cases read the dashboard
    // right after this method, so it waits for the counts first.
    ASSERT_TRUE(waitFor([] {
        const DashboardController *dashboard = DashboardController::find();
        return dashboard && !dashboard->projectCounts().isEmpty();
    })) << "the dashboard never read its figures";
    settleScreen();
}

void SweepFixture::settleScreen()
{
    // One pass may not be enough: an answer can start a worker, the worker can post an event, and
    // the event can send another request. A worker that stays busy fails the case but does not
    // stop it.
    for (int round = 0; round < 3; ++round) {
        settleRequests(250, 5000);
        EXPECT_TRUE(waitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }))
            << "a worker stayed busy";
        test::handlePosted(5);
    }
}

void SweepFixture::shoot(const QString &name)
{
    settleScreen();
    // The number is padded to two digits, so names sort in the order taken up to 99 pictures per
    // group. The first picture of group "91rules" named "member-search" becomes
    // "91rules-01-member-search.png".
    const QString file = QStringLiteral("%1/%2-%3-%4.png")
                             .arg(sweepFolder(), _group)
                             .arg(++_shot, 2, 10, QLatin1Char('0'))
                             .arg(name);
    const QImage shot = _window->grab().toImage();
    // The picture is measured in device pixels and the window in logical ones, so this also fails
    // when the screen has a scale factor other than 1.
    EXPECT_EQ(shot.size(), _window->size()) << qPrintable(name);
    // Content with too large a minimum size can make the window grow, and this catches it in any
    // picture.
    EXPECT_EQ(_window->size(), QSize(1318, 720)) << qPrintable(name);
    EXPECT_TRUE(shot.save(file, "PNG")) << qPrintable(file);
}

HomePage *SweepFixture::home() const
{
    Router *router = Router::shared();
    if (!router)
        return nullptr;
    // Looks through the router's stack rather than at its current page, so the home page is found
    // even while another page covers it. The loop returns at the first match.
    for (QWidget *page : router->stack()->findChildren<HomePage *>(QString(), Qt::FindDirectChildrenOnly))
        return qobject_cast<HomePage *>(page);
    return nullptr;
}

QWidget *SweepFixture::topPage() const
{
    return Router::shared() ? Router::shared()->currentPage() : nullptr;
}

OverlayHost *SweepFixture::topHost() const
{
    QWidget *page = topPage();
    // Searched among direct children only, so a host nested deeper in the page is not taken for
    // the page's own.
    return page ? page->findChild<OverlayHost *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

QWidget *SweepFixture::topDialog() const
{
    OverlayHost *host = topHost();
    // The qualified name is needed: inside the class, plain topDialog would mean this method and
    // not the free function.
    return host ? test::topDialog(host) : nullptr;
}

bool SweepFixture::showPane(const QString &label)
{
    HomePage *page = home();
    MainController *main = MainController::find();
    if (!page || !main)
        return false;
    const int index = int(main->menuLabels().indexOf(label));
    if (index < 0)
        return false;
    QWidget *view = page->navigationPane()->viewAt(index);
    // The entry may be a button itself or just contain one. A null view leaves the button null,
    // and the controller is used below.
    auto *button = qobject_cast<QAbstractButton *>(view);
    if (!button && view)
        button = view->findChild<QAbstractButton *>();
    // An entry scrolled out of the side pane cannot be clicked, so the index is then set through
    // the controller. The wait that follows is the same for both ways.
    if (button && swOnScreen(button))
        QTest::mouseClick(button, Qt::LeftButton);
    else
        HomeController::find()->changeIndex(index);
    if (!waitFor([&] { return HomeController::find()->index() == index && page->currentPane(); }))
        return false;
    settleScreen();
    return true;
}

QWidget *SweepFixture::findText(const QString &text, QWidget *root) const
{
    // Without a root the search covers the top dialog alone when one is open, so the same text on
    // the page beneath it is not found.
    if (!root) {
        root = topDialog();
        if (!root)
            root = topPage();
    }
    if (!root)
        return nullptr;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (swShownText(widget) == text && swOnScreen(widget))
            return widget;
    }
    // A tab of a tab bar.
    for (QTabBar *bar : root->findChildren<QTabBar *>()) {
        if (!swOnScreen(bar))
            continue;
        for (int i = 0; i < bar->count(); ++i) {
            // The whole bar is returned, since a tab is not a widget; clickText() looks the text
            // up again to find the tab's rectangle.
            if (bar->tabText(i) == text)
                return bar;
        }
    }
    return nullptr;
}

void SweepFixture::clickAt(QWidget *widget, QPoint at, Qt::MouseButton button)
{
    const QPoint inWindow = widget->mapTo(_window, at);
    // The click goes to the deepest widget at that point, so an overlay lying over the wanted
    // widget receives it, as it would from a real mouse. With no child there, the widget itself
    // gets the click at the original point.
    QWidget *target = _window->childAt(inWindow);
    if (!target)
        target = widget;
    QTest::mouseClick(target, button, Qt::NoModifier, target->mapFrom(_window, inWindow));
    test::handlePosted(3);
}

bool SweepFixture::clickText(const QString &text, QWidget *root)
{
    QWidget *widget = findText(text, root);
    if (!widget)
        return false;
    if (auto *bar = qobject_cast<QTabBar *>(widget)) {
        for (int i = 0; i < bar->count(); ++i) {
            if (bar->tabText(i) == text) {
                clickAt(bar, bar->tabRect(i).center());
                return true;
            }
        }
    }
    clickAt(widget, widget->rect().center());
    return true;
}

QAbstractItemView *SweepFixture::firstItemView(QWidget *root, int minimumRows) const
{
    if (!root)
        return nullptr;
    for (QAbstractItemView *view : root->findChildren<QAbstractItemView *>()) {
        if (view->isVisible() && view->model() && view->model()->rowCount() >= minimumRows)
            return view;
    }
    return nullptr;
}

bool SweepFixture::clickItem(QAbstractItemView *view, int row, Qt::MouseButton button)
{
    if (!view || !view->model() || row >= view->model()->rowCount())
        return false;
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling comes before visualRect(), whose result depends on the scroll position. The
    // rectangle is in viewport coordinates, so the click below goes to the viewport and not to the
    // view.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    if (rect.isEmpty())
        return false;
    clickAt(view->viewport(), rect.center(), button);
    return true;
}

bool SweepFixture::dialogShot(const QString &name, const std::function<void()> &open, bool closeAfter)
{
    SCOPED_TRACE(name.toStdString());
    OverlayHost *host = topHost();
    const int before = host ? host->count() : 0;
    // Both the count and the topmost handle are kept: the wait wants one more dialog and a
    // different one on top, so a dialog already open is not mistaken for the new one.
    const int top = host ? host->topmost() : 0;
    open();
    host = topHost();
    if (!waitFor([&] { return host && host->count() > before && host->topmost() != top; }, 8000)) {
        ADD_FAILURE() << "no dialog opened: " << name.toStdString();
        return false;
    }
    settleScreen();
    shoot(name);
    if (QWidget *dialog = topDialog())
        checkDialog(dialog, name);
    if (closeAfter) {
        // The handle is saved before closing, because topmost() can name another dialog, or none,
        // afterwards.
        const int handle = host->topmost();
        host->close(handle);
        EXPECT_TRUE(waitFor([&] { return !host->isOpen(handle); })) << "the dialog stayed";
        settleScreen();
    }
    return true;
}

bool SweepFixture::pageShot(const QString &name, const std::function<void()> &open)
{
    SCOPED_TRACE(name.toStdString());
    Router *router = Router::shared();
    const int depth = router->depth();
    QWidget *before = router->currentPage();
    open();
    // The depth has to grow as well as the page change, so a page that merely replaces the current
    // one does not count as opened.
    if (!waitFor([&] { return router->depth() > depth && router->currentPage() != before; }, 8000)) {
        ADD_FAILURE() << "no page opened: " << name.toStdString();
        return false;
    }
    settleScreen();
    shoot(name);
    return true;
}

bool SweepFixture::popPage()
{
    Router *router = Router::shared();
    // closeDialogs() acts on the top page, so it has to run before pop() changes which page that
    // is.
    closeDialogs();
    const int depth = router->depth();
    if (!router->pop())
        return false;
    const bool popped = waitFor([&] { return router->depth() < depth; });
    settleScreen();
    return popped;
}

void SweepFixture::closeDialogs()
{
    if (OverlayHost *host = topHost())
        host->closeAll();
    settleScreen();
}

void SweepFixture::dumpTexts(const QString &where) const
{
    if (qEnvironmentVariableIsEmpty("VANTREL_SWEEP_DUMP"))
        return;
    QWidget *root = topDialog();
    if (!root)
        root = topPage();
    QStringList texts;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        const QString text = swShownText(widget);
        // Texts are cut to 30 characters. Both values go into one arg() call, so a "%2" within a
        // shown text is not taken for a placeholder.
        if (!text.isEmpty() && swOnScreen(widget))
            texts << QStringLiteral("%1[%2]").arg(text.left(30), QString::fromLatin1(widget->metaObject()->className()));
    }
    std::printf("== %s: %s\n", qPrintable(where), qPrintable(texts.join(QStringLiteral(" | "))));
}

void SweepFixture::checkDialog(QWidget *dialog, const QString &name)
{
    // Flyouts (menus, pickers) are not dialog frames.
    if (dialog->inherits("vantrel::Flyout"))
        return;
    EXPECT_LE(frameCloseControls(dialog), 1) << name.toStdString() << ": more than one close control";
    // A frame that leaves the window is listed for the person paging
    // through the pictures (the rules test holds the dialogs it names to it).
    const QRect page = topPage()->rect();
    const QRect panel = dialogPanelRect(dialog, topPage());
    // Leaving the window is printed here and does not fail the case; the test in
    // layout_rules_test.cpp fails for the dialogs it lists.
    if (!page.contains(panel))
        std::printf("sweep: %s: the dialog %dx%d at %d,%d leaves the window\n", qPrintable(name), panel.width(),
                    panel.height(), panel.x(), panel.y());
}

} // namespace vantrel::test
