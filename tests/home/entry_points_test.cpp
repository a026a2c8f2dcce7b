// Every entry to the presets and the showcase's categories and pages opens
// its screen: the menu bar's "预设", the settings dialog's presets and the
// showcase home editor's buttons and tiles, as the studio's owner and as a
// member who may only view (whose writes those screens refuse).
#include "home_fixture.h"
#include "support/top_dialog.h"

#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/showcase_category_controller.h"
#include "controller/combo/showcase_setting_controller.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "demo_data.h"
#include "main/routes.h"
#include "page/combo/combo_page.h"
#include "page/combo/showcase_category_dialog.h"
#include "page/combo/showcase_setting_dialog.h"
#include "page/setting/pre_setting.h"
#include "page/setting/setting_dialog.h"
#include "page/home/home_menu_bar.h"
#include "page/home/home_page.h"
#include "page/home/home_title_bar.h"
#include "page/photog_home/home_content_view.h"
#include "page/photog_home/showcase_tiles.h"
#include "page/portfolio/portfolio_page.h"
#include "page/setting/setting_list_dialog.h"
#include "platform/overlay_host.h"
#include "platform/router.h"
#include "widget/home_btn.h"
#include "widget/message_dialog.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

namespace vantrel::test {
namespace {

// Drives a real home page through a Router installed on the fixture's window and checks which
// screen each way in ends on. A table pairs a function that opens something with the text opened()
// should then report. For both accounts the loop signs in through openHome, runs the opener, polls
// opened(), tries a write where the row asks for one and goes back through closeAll. Rows share
// the home page, its overlays and the request log, so a row has to be undone before the next one
// starts. A second test uses the same helpers to try leaving a package page that holds an unsaved
// edit.
class EntryPointsTest : public HomeFixture
{
public:
    void SetUp() override
    {
        HomeFixture::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so without this
        // check the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        stack = new QStackedWidget;
        window->setCentralWidget(stack);
        router = std::make_unique<Router>(stack);
        Routes::install(router.get());
        Router::setShared(router.get());
    }

    // Undoes SetUp in reverse. The shared pointer is cleared first so that nothing finds the
    // router while its pages go, and the router itself is reset only after the stack has been
    // replaced and events have run.
    void TearDown() override
    {
        Router::setShared(nullptr);
        window->setCentralWidget(new QWidget);
        settle();
        router.reset();
        HomeFixture::TearDown();
    }

    // Signs in, reads that account's permissions and only then opens the home route, so the page
    // is built for the right user. The assertions return from this helper alone; callers must
    // check HasFatalFailure() before they use home.
    void openHome(bool owner)
    {
        if (owner)
            signInAsMain();
        else
            signIn(openSession(standin::DemoData::studioId, standin::DemoData::viewerId));
        loadPermissions();
        ASSERT_TRUE(router->clearAndReplace(QStringLiteral("home")));
        windowControl()->show();
        settle();
        // The cast gives null for a page of another class, so the assertion below catches a wrong
        // page as well as a missing one.
        home = qobject_cast<HomePage *>(router->currentPage());
        ASSERT_NE(home, nullptr);
    }

    // The showcase home editor on the home page, with its chosen items read.
    HomePageContentView *openContent()
    {
        // The editor becomes a child of the home page and covers all of it. It stays there until
        // the caller deletes it.
        auto *content = new HomePageContentView(home);
        content->setGeometry(home->rect());
        content->show();
        content->raise();
        // Both the data and the tiles are waited for, as a test reads an id from the one and
        // clicks the other. More than one of each is needed because the tests use index 1, the
        // second entry.
        const bool read = waitUntil([&] {
            return content->home() && content->combos().size() > 1 && content->portfolios().size() > 1
                   && content->comboGrid()->tiles().size() > 1 && content->worksGrid()->tiles().size() > 1;
        }, 5000);
        EXPECT_TRUE(read) << "the demo home record holds chosen packages and works";
        // A timeout is recorded as a non-fatal failure and gives null, so the caller has to assert
        // on the pointer before using it.
        return read ? content : nullptr;
    }

    QWidget *topDialog() const
    {
        // The namespace is spelled out because this method hides the free function of the same
        // name.
        return test::topDialog(router->currentPage());
    }

    // What is on top: a page of a package or portfolio, or the dialog by
    // its screen and kind.
    QString opened() const
    {
        // The page is looked at before the dialogs, so a package or portfolio page is reported by
        // its id even if a dialog lies over it. A package with id 7 gives "ComboPage 7".
        QWidget *page = router->currentPage();
        if (auto *combo = qobject_cast<ComboPage *>(page))
            return QStringLiteral("ComboPage %1").arg(combo->controller()->combo().id);
        if (auto *portfolio = qobject_cast<PortfolioPage *>(page))
            return QStringLiteral("PortfolioPage %1").arg(portfolio->controller()->portfolio().id);
        QWidget *top = topDialog();
        if (!top)
            return {};
        // One dialog class serves both kinds of preset, so the class of its controller tells them
        // apart. The category dialog below is told apart the same way.
        if (auto *preset = top->findChild<ShowcaseSettingDialog *>())
            return qobject_cast<GlobalPortSettingController *>(preset->controller()) ? QStringLiteral("作品预设")
                                                                                     : QStringLiteral("套系预设");
        if (auto *cats = top->findChild<ShowcaseCategoryDialog *>())
            return qobject_cast<PortfolioCategoryController *>(cats->controller()) ? QStringLiteral("作品分类")
                                                                                   : QStringLiteral("套系分类");
        if (top->findChild<SettingListDialog *>())
            return QStringLiteral("选片预设");
        // A dialog that matches none of the above still gives its object name, which shows up in
        // the failure message of the waiting test.
        return top->objectName();
    }

    // Tries a write in the screen on top: "refused" (with "抱歉：", nothing
    // sent), "sent", or what kept it from being tried. A refusal comes at
    // once; a write the user may make is waited for longer.
    QString tryWrite(bool mayWrite)
    {
        // Requests and bars left over from opening the screen are dropped here, so that whatever
        // is found later belongs to this try.
        requestLog().clear();
        takeInfoBars(window);
        QWidget *top = topDialog();
        if (auto *preset = top ? top->findChild<ShowcaseSettingDialog *>() : nullptr) {
            if (!waitUntil([&] { return preset->controller()->isLoaded(); }, 15000))
                return QStringLiteral("preset not loaded");
            auto *save = preset->findChild<QPushButton *>(QStringLiteral("presetSave"));
            if (!save)
                return QStringLiteral("no save button");
            QTest::mouseClick(save, Qt::LeftButton);
        } else if (auto *cats = top ? top->findChild<ShowcaseCategoryDialog *>() : nullptr) {
            // Two rows are the least that the drop below can work on, since it uses indices 0 and
            // 1.
            if (!waitUntil([&] { return !cats->controller()->isLoading() && cats->controller()->rows().size() > 1; },
                           15000))
                return QStringLiteral("categories not loaded");
            cats->dropRow(0, 1);
        } else {
            return QStringLiteral("no screen to write in");
        }
        // Whichever comes first: the write reaches the backend, or the
        // refusal is shown (it runs out after a while, so it is taken as it
        // appears).
        const QString refusal = QStringLiteral("抱歉：|") + MainController::noRightText();
        // Bars are collected over all polls, because each call of takeInfoBars may bring only
        // those that appeared since the one before.
        QStringList bars;
        // Only a POST counts as a write. Other requests that the dialog makes meanwhile, such as
        // reads with GET, do not end the wait.
        const auto sent = [&] {
            for (const standin::LoggedRequest &request : requestLog().all())
                if (request.verb == "POST")
                    return true;
            return false;
        };
        // A sent request is checked first, so bars are not taken any more once a POST has been
        // logged. The refusal has to match title and text together, joined by "|".
        if (!waitUntil([&] { return sent() || (bars += takeInfoBars(window)).contains(refusal); }))
            return QStringLiteral("neither sent nor refused");
        // The log is asked again and wins over the bar: if a refusal was shown but a POST went out
        // too, the answer is "sent" and a test expecting "refused" fails.
        return sent() ? QStringLiteral("sent") : QStringLiteral("refused");
    }

    void closeAll()
    {
        // Pages are popped until home is on top. The result of pop() ends the loop when there is
        // nothing left to pop, so it cannot spin if home is no longer in the stack. Dialogs over
        // the home page are closed afterwards.
        while (router->currentPage() != home && router->pop())
            settle();
        if (OverlayHost *host = OverlayHost::of(home))
            host->closeAll();
        settle();
    }

    // The window owns the stack once it is the central widget, so this pointer must not be deleted
    // here.
    QStackedWidget *stack = nullptr;
    std::unique_ptr<Router> router;
    // The home page is owned elsewhere, so a guarded pointer is kept that turns null when the page
    // is destroyed.
    QPointer<HomePage> home;
};

void clickTile(ShowcaseTileGrid *grid, int index)
{
    // value() gives null for an index past the end, which turns a missing tile into a failed
    // assertion instead of an access out of range.
    QWidget *tile = grid->tiles().value(index);
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
}

// Runs all rows as the owner and then again as the view-only member. Opening has to work the same
// for both; only the outcome of the write differs.
TEST_F(EntryPointsTest, EveryEntryOpensItsScreenAndAMemberWhoMayOnlyViewIsRefusedItsWrites)
{
    using Open = std::function<void(EntryPointsTest &, HomePageContentView *)>;
    // Each factory returns an opener that remembers just the pointer to its text, which is fine
    // for the string literals used in the table.
    const auto menu = [](const char *item) -> Open {
        return [item](EntryPointsTest &t, HomePageContentView *) {
            auto *bar = qobject_cast<HomeMenuBar *>(t.home->menuBar());
            ASSERT_NE(bar, nullptr);
            QAction *action = bar->item(QStringLiteral("预设"), QString::fromUtf8(item));
            ASSERT_NE(action, nullptr);
            action->trigger();
        };
    };
    // The settings dialog from the title bar's button, then its preset entry.
    const auto settings = [](int entry) -> Open {
        return [entry](EntryPointsTest &t, HomePageContentView *) {
            QTest::mouseClick(t.home->titleBar()->settingsButton(), Qt::LeftButton);
            settle();
            // The settings dialog may sit inside the widget on top or be that widget itself, so
            // both are tried.
            SettingDialog *dialog = t.topDialog() ? t.topDialog()->findChild<SettingDialog *>() : nullptr;
            if (!dialog)
                dialog = qobject_cast<SettingDialog *>(t.topDialog());
            ASSERT_NE(dialog, nullptr);
            // The entries used are 0 to 2, so the exact size also guards the index below.
            ASSERT_EQ(dialog->preSetting()->buttons().size(), 3);
            QTest::mouseClick(dialog->preSetting()->buttons()[entry], Qt::LeftButton);
        };
    };
    const auto button = [](const char *name) -> Open {
        return [name](EntryPointsTest &, HomePageContentView *content) {
            ASSERT_NE(content, nullptr);
            auto *edit = content->findChild<QPushButton *>(QString::fromLatin1(name));
            ASSERT_NE(edit, nullptr);
            QTest::mouseClick(edit, Qt::LeftButton);
        };
    };
    const struct
    {
        const char *entry;
        Open open;
        bool content;   // needs the showcase home editor
        QString screen; // what opens; a page's id is filled in below
        // Rows with false skip tryWrite, which knows only the preset and the category dialogs and
        // would answer "no screen to write in" for the others.
        bool refusesWrites;
    } rows[] = {
        {"menu 选片预设", menu("选片预设"), false, QStringLiteral("选片预设"), false},
        {"menu 套系预设", menu("套系预设"), false, QStringLiteral("套系预设"), true},
        {"menu 作品预设", menu("作品预设"), false, QStringLiteral("作品预设"), true},
        {"settings 选片预设", settings(0), false, QStringLiteral("选片预设"), false},
        {"settings 套系预设", settings(1), false, QStringLiteral("套系预设"), true},
        {"settings 作品预设", settings(2), false, QStringLiteral("作品预设"), true},
        {"editor 套系分类 编辑", button("contentComboCats"), true, QStringLiteral("套系分类"), true},
        {"editor 作品分类 编辑", button("contentWorkCats"), true, QStringLiteral("作品分类"), true},
        {"editor 热门套系 tile",
         [](EntryPointsTest &, HomePageContentView *c) { clickTile(c->comboGrid(), 1); }, true,
         QStringLiteral("ComboPage"), false},
        {"editor 代表作品 tile",
         [](EntryPointsTest &, HomePageContentView *c) { clickTile(c->worksGrid(), 1); }, true,
         QStringLiteral("PortfolioPage"), false},
    };
    for (const bool owner : {true, false}) {
        openHome(owner);
        // The assertions inside openHome do not stop this test by themselves.
        ASSERT_FALSE(HasFatalFailure());
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.entry) + (owner ? " as the owner" : " as the view-only member"));
            // Stays null for rows that start from the menu bar or the title bar; their openers
            // ignore the argument.
            QPointer<HomePageContentView> content = row.content ? openContent() : nullptr;
            if (row.content) {
                ASSERT_TRUE(content);
            }
            // The id is taken from the same index that the tile openers click, so the row also
            // proves that the tile leads to its own record. If the second chosen package has id 7,
            // the row expects "ComboPage 7".
            QString screen = row.screen;
            if (screen == QStringLiteral("ComboPage"))
                screen += QStringLiteral(" %1").arg(content->combos().value(1).id);
            if (screen == QStringLiteral("PortfolioPage"))
                screen += QStringLiteral(" %1").arg(content->portfolios().value(1).id);
            row.open(*this, content);
            ASSERT_FALSE(HasFatalFailure());
            // Opening may need a read first, so the name is polled. On a timeout the message shows
            // what was on top instead.
            ASSERT_TRUE(waitUntil([&] { return opened() == screen; }, 5000)) << opened().toStdString();
            if (row.refusesWrites) {
                EXPECT_EQ(tryWrite(owner), owner ? QStringLiteral("sent") : QStringLiteral("refused"));
            }
            closeAll();
            // The editor would otherwise stay over the home page and pile up with each row.
            // Deleting null is harmless for the rows that have none.
            delete content.data();
            settle();
        }
        // Ends the owner's session before the next turn signs in as the member.
        signOut();
    }
}

// A package page with an unsaved edit asks before its house button closes
// it; leaving the question keeps the page and the edit.
TEST_F(EntryPointsTest, TheHouseButtonAsksBeforeDroppingAnEdit)
{
    openHome(true);
    ASSERT_FALSE(HasFatalFailure());
    QPointer<HomePageContentView> content = openContent();
    ASSERT_TRUE(content);
    clickTile(content->comboGrid(), 1);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<ComboPage *>(router->currentPage()) != nullptr; }, 5000));
    QPointer<QWidget> page = router->currentPage();
    QLineEdit *name = nullptr;
    // The box may appear only after the page has been built, so each poll looks it up again and
    // keeps what it finds in name.
    ASSERT_TRUE(waitUntil([&] { return (name = page->findChild<QLineEdit *>(QStringLiteral("comboNameBox"))); }, 5000));
    // Worked out before typing, so it does not depend on what the box does with the key.
    const QString typed = name->text() + QStringLiteral("a");
    name->setFocus();
    // Moves the cursor to the end without selecting, so the typed letter is appended: "X" becomes
    // "Xa" and nothing is replaced.
    name->end(false);
    QTest::keyClicks(name, QStringLiteral("a"));
    auto *house = page->findChild<HomeBtn *>();
    ASSERT_NE(house, nullptr);
    QTest::mouseClick(house, Qt::LeftButton);
    settle();
    ASSERT_EQ(router->currentPage(), page.data()) << "the page did not close at once";
    // Finds the question whether it is the top widget itself or lies inside it, and gives null
    // when none is open.
    const auto question = [this]() -> MessageDialog * {
        QWidget *top = topDialog();
        if (auto *dialog = qobject_cast<MessageDialog *>(top))
            return dialog;
        return top ? top->findChild<MessageDialog *>() : nullptr;
    };
    ASSERT_NE(question(), nullptr);
    QWidget *top = question();
    // All labels are searched for the exact wording, so the check does not depend on where the
    // dialog puts it.
    bool asks = false;
    for (QLabel *label : top->findChildren<QLabel *>())
        asks = asks || label->text() == QStringLiteral("确定关闭该页面吗？");
    EXPECT_TRUE(asks);
    // Left without a choice: the page and the edit stay.
    OverlayHost::of(page)->close(OverlayHost::of(page)->topmost());
    settle();
    EXPECT_EQ(router->currentPage(), page.data());
    EXPECT_EQ(name->text(), typed);
    // "仅关闭" closes it.
    QTest::mouseClick(house, Qt::LeftButton);
    settle();
    // The first question has been closed, so the new one has to be looked up again instead of
    // reusing the old pointer.
    MessageDialog *asked = question();
    ASSERT_NE(asked, nullptr);
    // The dialog's cancel button carries the choice that closes the page. Its text is checked
    // first so that the click below is sure to mean "仅关闭".
    ASSERT_EQ(asked->cancelButton()->text(), QStringLiteral("仅关闭"));
    QTest::mouseClick(asked->cancelButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router->currentPage() == home.data(); }));
    delete content.data();
}

} // namespace
} // namespace vantrel::test
