// The package screens offscreen on stand-in data: the pane, the editor
// narrow and wide, the dialogs, and the behaviour that lives in the views
// (double clicks, drops, the option dialogs' checks). Pictures go to
// build/shots/.

#include "support/layout_checks.h"
#include "support/service_fixture.h"
#include "support/fake_file_dialogs.h"

#include "controller/combo/showcase_list_controller.h"
#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/photo_combo_upload_controller.h"
#include "platform/event_bus.h"
#include "page/combo/combo_detail_pane.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_grid.h"
#include "page/combo/combo_page.h"
#include "page/combo/combo_pane.h"
#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_settings_view.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/combo_sku_table.h"
#include "page/combo/combo_spec_dialogs.h"
#include "page/combo/combo_uploading_dialog.h"
#include "widget/toggle_switch.h"
#include "page/portfolio/portfolio_pane.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "service/combo_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include "fault.h"
#include "fault_script.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QScrollArea>
#include <QScrollBar>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Drives the package and portfolio widgets in a real top-level window and checks both sides of
// them: what the widgets show, and what reaches their controllers and the request log. A test
// usually reads a package through the service, hands it to a new page or pane, places that with
// show() and then clicks, types or emits events. Requests and timers run on the event loop, so a
// check on their outcome comes after a wait. Faults, save answers and the upload hand-over are put
// in place before the step that meets them. Info bars and the request log build up while a test
// runs, which is why several tests empty them before the step they look at.
const QString kComboShots = QStringLiteral(VANTREL_SOURCE_DIR "/build/shots/");

// Owns the window that the widgets under test are placed in. Assertions that give up leave the
// test body early but TearDown still runs, so whatever has to be given back is held in members and
// not in locals.
class ComboScreensTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        window = std::make_unique<QWidget>();
        // The window is also the global context of ViewUtil, so it has to exist before a pane or
        // page is built.
        window->setObjectName(QStringLiteral("comboShotWindow"));
        ViewUtil::setGlobalContext(window.get());
    }

    void TearDown() override
    {
        // Does nothing when the test has deleted its widget already, because the QPointer is null
        // by then. Otherwise the widget goes here, while the lease and the window it may still use
        // exist.
        delete content;
        // Runs after tests that never took the lease as well.
        listLease.release();
        // Cleared before the window is destroyed, so that the global context does not point at a
        // dead widget.
        ViewUtil::setGlobalContext(nullptr);
        window.reset();
        ServiceFixture::TearDown();
    }

    // Places the widget over the whole window and waits for its pictures. Only the widget of the
    // latest call is remembered for TearDown; an earlier one stays a child of the window, on top
    // of or beneath the next, unless the test deletes it first.
    void show(QWidget *widget, QSize size)
    {
        content = widget;
        // Reparenting hides a widget, and a child added to a window that is already visible stays
        // hidden, hence the explicit show() on the widget as well as on the window.
        widget->setParent(window.get());
        window->resize(size);
        widget->setGeometry(QRect(QPoint(0, 0), size));
        window->show();
        widget->show();
        settlePictures(500, 8000);
    }

    void shot(const QString &name)
    {
        // Lets pending layout and paint events run first, so the picture has the state the test
        // has just set.
        QApplication::processEvents();
        saveShot(window.get(), kComboShots + name + QStringLiteral(".png"));
    }

    // Waits for the service's callback and folds two levels of optional into one: a call that gave
    // no value and an answer without a package both come back as nullopt.
    std::optional<Combo> combo(qint64 id)
    {
        auto answer = call<std::optional<Combo>>([id](QObject *c, auto done) { ComboService().getInfo(id, c, done); });
        return answer.value ? *answer.value : std::nullopt;
    }

    // Finds the package in the list by exact title, then reads it again by id, so that tests get
    // the answer of getInfo and not the list's entry. The first match wins; a failed list counts
    // as empty and gives nullopt, which callers assert on before they use the package.
    std::optional<Combo> comboTitled(const QString &title)
    {
        auto answer = call<QList<Combo>>([](QObject *c, auto done) {
            ComboService().getList(0, 0, 0, 100, std::nullopt, c, done);
        });
        // value_or returns a list by value, and the range-for keeps that temporary alive for the
        // whole loop.
        for (const Combo &c : answer.value.value_or(QList<Combo>()))
            if (c.title == title)
                return combo(c.id);
        return std::nullopt;
    }

    // Parent of the shown widgets, so destroying it also destroys children a test left behind.
    std::unique_ptr<QWidget> window;
    // A QPointer, because tests often delete their page themselves; it turns null then and
    // TearDown does not delete twice.
    QPointer<QWidget> content;
    // Filled by the tests that open share dialogs, and empty in the others.
    Lease<ComboController> listLease;
};

// Runs the same checks for both kinds of pane at both sizes, four rounds in all, and then tries
// drags on a portfolio pane.
TEST_F(ComboScreensTest, PaneAtTwoWidths)
{
    for (const bool combos : {true, false}) {
        for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
            // The two branches have different pointer types, so one is cast to the shared base to
            // give the conditional a common type.
            ShowcasePane *pane = combos ? static_cast<ShowcasePane *>(new ComboPane) : new PortfolioPane;
            show(pane, size);
            EXPECT_EQ(pane->grid()->columns(), ShowcaseListController::columnsFor(size.width()));
            ShowcaseCardModel *model = pane->grid()->listModel();
            // Row 0 is the create tile, so a list of n cards gives n + 1 rows and list index i
            // sits in row i + 1.
            ASSERT_EQ(model->rowCount(), pane->listController()->count() + 1);
            // Guards against an empty list, for which the count above would hold as well: 1 row
            // for 0 cards.
            EXPECT_GT(model->rowCount(), 1);
            // The create tile first, then the cards in the list's order.
            EXPECT_EQ(model->data(model->index(0), Qt::DisplayRole).toString(),
                      combos ? "创建套系" : "创建作品");
            EXPECT_EQ(model->cardAt(1)->id, pane->listController()->idAt(0));
            shot(QStringLiteral("%1_pane_%2").arg(combos ? "combo" : "portfolio").arg(size.width()));
            // Removed before the next round, so that the next pane does not share the window with
            // this one.
            delete pane;
        }
    }
    // A drag from one card onto another reports list indices; the create
    // tile is neither picked up nor a place to drop on.
    auto *pane = new PortfolioPane;
    show(pane, QSize(1318, 720));
    ShowcaseGridView *grid = pane->grid();
    QList<QPair<int, int>> moves;
    QObject::connect(grid, &ShowcaseGridView::moved, grid, [&](int from, int to) { moves.append({from, to}); });
    int created = 0;
    QObject::connect(grid, &ShowcaseGridView::createRequested, grid, [&] { ++created; });
    // Takes a model row, not a list index: centre(0) is the middle of the create tile and
    // centre(1) that of the first card.
    const auto centre = [grid](int row) { return grid->visualRect(grid->listModel()->index(row)).center(); };
    const auto drag = [grid](QPoint from, QPoint to) {
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, from);
        // Built by hand so that it reads as a drag: a move is caused by no button, hence NoButton,
        // while the held buttons carry the left one.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), grid->viewport()->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, {});
        QApplication::sendEvent(grid->viewport(), &move);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, to);
    };
    // Rows 1 and 2 are list indices 0 and 1, so this drag is the one expected move, {0, 1}. The
    // next ends on the create tile and the last starts there; neither may add a move.
    drag(centre(1), centre(2));
    drag(centre(2), centre(0));
    drag(centre(0), centre(2));
    EXPECT_EQ(moves, (QList<QPair<int, int>>{{0, 1}}));
    // Pressing on the create tile and letting go elsewhere must not count as a click on it.
    EXPECT_EQ(created, 0);
}

// Walks through creation in the order a user meets its hurdles: permission, empty name, empty
// description, the length limit, and at last the request itself.
TEST_F(ComboScreensTest, PortfolioCreationAsksForTitleAndDescription)
{
    auto *pane = new PortfolioPane;
    show(pane, QSize(1318, 720));
    // One who may only view is told so before typing anything.
    bool allowed = false;
    // Captures the flag by reference, so setting allowed to true further down changes the answer
    // without installing a new test.
    pane->controller()->setPermissionTest([&allowed](PermissionKey) { return allowed; });
    pane->toCreate();
    // Gives a dialog the time to appear, otherwise the check that there is none would hold simply
    // because it came too early.
    test::letTimersPass(200);
    EXPECT_FALSE(window->findChild<QWidget *>(QStringLiteral("comboNameDialog")));
    // An info bar is reported as two parts joined by a bar sign; either part can be empty, as in
    // the cases below, where nothing follows the sign.
    EXPECT_TRUE(takeInfoBars(window.get()).contains("抱歉：|您没有该操作的权限，请联系管理员"));
    allowed = true;
    pane->toCreate();
    test::letTimersPass(200);
    QWidget *body = window->findChild<QWidget *>(QStringLiteral("comboNameDialog"));
    ASSERT_TRUE(body);
    auto *title = body->findChild<QLineEdit *>();
    auto *desc = body->findChild<QPlainTextEdit *>(QStringLiteral("comboDescBox"));
    ASSERT_TRUE(title && desc);
    EXPECT_EQ(desc->placeholderText(), "作品简介，300字以内");
    QPushButton *confirm = nullptr;
    // The button is found by its label, as the dialog's other buttons have the same type.
    for (QPushButton *b : body->findChildren<QPushButton *>())
        if (b->text() == "确定")
            confirm = b;
    ASSERT_TRUE(confirm);
    struct Case
    {
        QString title;
        QString desc;
        QString bar;
    };
    // Blanks alone count as empty. In each pair the other field is filled, so the refusal can come
    // from just the one field that is blank.
    const QList<Case> refused = {{"  ", "简介", "请输入作品名称|"}, {"晨光", "   ", "请输入作品简介|"}};
    for (const Case &c : refused) {
        title->setText(c.title);
        desc->setPlainText(c.desc);
        // Empties the bars first, so that the one found after the click belongs to this case and
        // not to the one before.
        takeInfoBars(window.get());
        confirm->click();
        EXPECT_TRUE(takeInfoBars(window.get()).contains(c.bar)) << c.bar.toStdString();
        // A refusal must leave the dialog open; the next round goes on using the pointers to its
        // fields and its button.
        ASSERT_TRUE(window->findChild<QWidget *>(QStringLiteral("comboNameDialog")));
    }
    // The refused attempts must have been stopped before anything was sent.
    EXPECT_TRUE(requestLog().forPath("/portfolio/create").isEmpty());
    // The description holds 300 characters; the name goes trimmed, the
    // description as typed.
    desc->setPlainText(QString(301, QLatin1Char('x')));
    EXPECT_EQ(desc->toPlainText().size(), 300);
    title->setText(QStringLiteral(" 晨光 "));
    desc->setPlainText(QStringLiteral(" 海边 "));
    confirm->click();
    // The click only starts the request, so the log is watched until it shows up.
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/portfolio/create").isEmpty(); }));
    const auto items = lastRequest("/portfolio/create").formItems();
    // At least two items, as the name and the description are read by position; further fields may
    // follow them.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0].second, "晨光");
    EXPECT_EQ(items[1].second, " 海边 ");
    settleRequests(300);
}

// Takes one editor through its narrow and its widened form and opens three dialogs on top of it,
// mostly for the pictures, with checks on the SKU count, the columns and the layout of the info
// dialog.
TEST_F(ComboScreensTest, EditorNarrowWideAndItsDialogs)
{
    // The package with 3 x 4 priced variants (seeded with a default and a
    // withdrawn row).
    const std::optional<Combo> multi = comboTitled(QStringLiteral("毕业季闺蜜照"));
    ASSERT_TRUE(multi);
    auto *page = new ComboPage(*multi);
    show(page, QSize(1318, 720));
    ComboDetailController *editor = page->controller();
    ASSERT_FALSE(editor->isLoading());
    // 3 x 4 gives 12, so the default and the withdrawn row must have been left out of the list.
    EXPECT_EQ(editor->skuList().size(), 12);
    shot(QStringLiteral("combo_editor_narrow"));
    // The SKU table: scrolled into sight.
    if (auto *scroll = page->findChild<ComboSettingsView *>()->findChild<QScrollArea *>())
        scroll->verticalScrollBar()->setValue(620);
    shot(QStringLiteral("combo_editor_skus"));
    // Back to the top, so that the pictures that follow do not start in the middle of the form.
    page->findChild<ComboSettingsView *>()->findChild<QScrollArea *>()->verticalScrollBar()->setValue(0);
    bus().emitEvent(Events::comboExpandChanged);
    // The event is sent over the bus and not to the page itself, so the layout gets time to follow
    // before it is examined.
    settleRequests(200);
    auto *pane = page->findChild<ComboDetailPane *>();
    ASSERT_TRUE(pane);
    EXPECT_TRUE(pane->isExpanded());
    // Widened in a 1318-pixel window the grid has 4 columns.
    EXPECT_EQ(pane->phone()->grid()->columns(), 4);
    shot(QStringLiteral("combo_editor_wide"));
    bus().emitEvent(Events::comboExpandChanged);

    const DialogHandle info = ComboDialogs::openInfo(page, *multi);
    shot(QStringLiteral("combo_info_dialog"));
    {
        // At its width of 345: the labels at the left, the values at the right edge.
        ASSERT_TRUE(info.host && info.host->dialog(info.id));
        QWidget *dialog = info.host->dialog(info.id);
        auto *body = dialog->findChild<QWidget *>(QStringLiteral("comboInfoDialog"));
        ASSERT_NE(body, nullptr);
        EXPECT_GE(body->width(), 340);
        // The layout helpers answer with a text that is empty when there is nothing to report;
        // comparing with the empty string makes a failure print the reason.
        EXPECT_EQ(vantrel::test::outside(body, dialog->window()), "");
        QLabel *price = nullptr;
        QLabel *priceLabel = nullptr;
        // The labels are told apart by what they say: the price starts with the currency sign, its
        // caption is exactly 价格. Along the way each label is checked for cut text.
        for (QLabel *label : body->findChildren<QLabel *>()) {
            EXPECT_EQ(vantrel::test::textCut(label), "") << label->text().toStdString();
            if (label->text().startsWith(QStringLiteral("￥")))
                price = label;
            if (label->text() == QStringLiteral("价格"))
                priceLabel = label;
        }
        ASSERT_TRUE(price && priceLabel);
        // In a body 345 wide the value's right edge must be at 305 or beyond.
        EXPECT_GE(vantrel::test::rectIn(price, body).right(), body->width() - 40) << "the value at the right edge";
        // A minimum gap of 150 rules out a value that sits right next to its caption.
        EXPECT_GE(vantrel::test::rectIn(price, body).left() - vantrel::test::rectIn(priceLabel, body).right(), 150) << "apart from its label";
    }
    info.close();
    ComboSpecDialogs::openSelector(page, editor, [](const ComboSpec &) {});
    settleRequests(300);
    shot(QStringLiteral("combo_spec_selector"));
    ComboSpec counts;
    counts.title = QStringLiteral("照片数量");
    counts.isPhotoCount = 1;
    // A photo count is kept as drafts, comma, finals: "10,3" opens the dialog with 10 drafts and 3
    // finished photos.
    ComboSpecDialogs::openValue(page, counts, QStringLiteral("10,3"), [](const QString &) {});
    shot(QStringLiteral("combo_spec_value_dialog"));
    delete page;
}

// A switch at the foot of the form rebuilds the form; it stays in sight
// instead of the form jumping back to its top.
TEST_F(ComboScreensTest, ASwitchAtTheFootKeepsTheFormWhereItWas)
{
    // The test scrolls to the very end, flips the last switch through its signal and compares the
    // scroll position before and after.
    const std::optional<Combo> package = comboTitled(QStringLiteral("毕业季闺蜜照"));
    ASSERT_TRUE(package);
    auto *page = new ComboPage(*package);
    show(page, QSize(1318, 720));
    auto *settings = page->findChild<ComboSettingsView *>();
    ASSERT_TRUE(settings);
    QScrollBar *bar = settings->findChild<QScrollArea *>()->verticalScrollBar();
    // The form has to be taller than its view. Otherwise the position would be 0 before and after,
    // and the test would pass without showing anything.
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    const int at = bar->value();
    const QList<ToggleSwitch *> switches = settings->findChildren<ToggleSwitch *>();
    ASSERT_FALSE(switches.isEmpty());
    ToggleSwitch *mark = switches.last(); // "照片水印", the form's last switch
    // Emits the request directly instead of clicking. The switch belongs to the form that gets
    // rebuilt, so its pointer is not used after this line.
    emit mark->requested(!mark->isOn());
    test::letTimersPass(100);
    // Looks the scroll area up again instead of reading the bar from above, which may have gone
    // with the old form.
    EXPECT_EQ(settings->findChild<QScrollArea *>()->verticalScrollBar()->value(), at);
    delete page;
}

// Tab goes from one price of the SKU table to the next, as through the rest
// of the form; what is typed lands in the row the box stands in.
TEST_F(ComboScreensTest, TabWalksThePriceBoxesOfTheSkuTable)
{
    // Tabs down through the whole column, typing a different price in each row, then steps back up
    // by two rows with Shift+Tab.
    const std::optional<Combo> multi = comboTitled(QStringLiteral("毕业季闺蜜照"));
    ASSERT_TRUE(multi);
    auto *page = new ComboPage(*multi);
    show(page, QSize(1318, 720));
    ComboDetailController *editor = page->controller();
    auto *table = page->findChild<ComboSkuTable *>(QStringLiteral("comboSkuTable"));
    ASSERT_TRUE(table);
    const int rows = table->skuModel()->rowCount();
    // The way back visits rows - 1 and rows - 2, so a very short table would show little.
    ASSERT_GE(rows, 3);
    // Qt reports a focus widget for the active window only, and each step below goes by the focus
    // widget.
    QApplication::setActiveWindow(window.get());
    table->setFocus();
    table->edit(table->skuModel()->index(0, table->skuModel()->priceColumn()));
    // Asked anew each time, since the focused box changes from row to row; null when the focus is
    // on something other than a line edit.
    const auto box = [] { return qobject_cast<QLineEdit *>(QApplication::focusWidget()); };
    ASSERT_TRUE(waitFor([&] { return box() && box()->objectName() == QStringLiteral("comboSkuPriceBox"); }));
    for (int row = 0; row < rows; ++row) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(box() && box()->objectName() == QStringLiteral("comboSkuPriceBox"));
        EXPECT_EQ(table->currentIndex().row(), row);
        // Selects the old price, so that the typed digits replace it instead of being added to it.
        box()->selectAll();
        QTest::keyClicks(box(), QString::number(100 + row));
        // The controller keeps hundredths: 102 typed in row 2 must read 10200. It is checked
        // before Tab, so the price has to arrive while the box is still open, and the differing
        // amounts would reveal one that landed in another row.
        EXPECT_EQ(editor->skuList().at(row).price, (100 + row) * 100);
        QTest::keyClick(box(), Qt::Key_Tab);
        // After the last row there is no next box to wait for; where the focus goes then is
        // checked below the loop.
        if (row + 1 < rows) {
            ASSERT_TRUE(waitFor([&] { return box() && table->currentIndex().row() == row + 1; }));
        }
    }
    EXPECT_FALSE(table->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == table)
        << "past the last price the focus leaves the table";
    // Shift+Tab is sent to whatever took the focus, to prove that the table can be entered
    // backwards from outside.
    QWidget *after = QApplication::focusWidget();
    ASSERT_TRUE(after);
    QTest::keyClick(after, Qt::Key_Backtab);
    ASSERT_TRUE(waitFor([&] { return box() && table->currentIndex().row() == rows - 1; })) << "Shift+Tab comes back to the last";
    QTest::keyClick(box(), Qt::Key_Backtab);
    ASSERT_TRUE(waitFor([&] { return box() && table->currentIndex().row() == rows - 2; }));
    delete page;
}

// The count and option boxes of the package show a longer value whole and
// hold typing to their limit.
TEST_F(ComboScreensTest, PackageBoxesShowWhatTheyHoldAndLimitTyping)
{
    // Made with a limit of 4 characters, which the typing below runs into.
    QLineEdit *count = ComboSettingsView::countBox(QStringLiteral("套数"), 100, 4);
    // The box is created without a parent, so nothing else would delete it.
    std::unique_ptr<QLineEdit> countOwner(count);
    // QLineEdit's own maximum length would cut this to 1234 on setText, so the limit has to act on
    // typing alone and leave stored values as they are.
    count->setText(QStringLiteral("123456"));
    EXPECT_EQ(count->text(), QStringLiteral("123456")) << "a longer count is shown whole";
    count->clear();
    // The letter is dropped, 1, 2, 3 and 4 are taken, and the 5 is one too many.
    QTest::keyClicks(count, QStringLiteral("12a345"));
    EXPECT_EQ(count->text(), QStringLiteral("1234")) << "digits only, up to the limit";

    // This test does not go through show(), so it has to size and show the window itself before
    // the dialog opens on it.
    window->resize(800, 600);
    window->show();
    ComboSpec plain;
    plain.title = QStringLiteral("服装");
    const QString held = QString(120, QChar(u'长'));
    ComboSpecDialogs::openValue(window.get(), plain, held, [](const QString &) {});
    auto *value = window->findChild<QLineEdit *>(QStringLiteral("specValueBox"));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->text(), held) << "the value being edited is shown whole";
    value->setFocus();
    // Puts the cursor at the end with nothing selected; over a selection the x would replace text
    // and not go past the limit.
    value->end(false);
    QTest::keyClicks(value, QStringLiteral("x"));
    EXPECT_EQ(value->text(), held) << "no typing past the limit";
    // With everything selected the first letter replaces the 120 characters, which leaves room for
    // the second.
    value->selectAll();
    QTest::keyClicks(value, QStringLiteral("ab"));
    EXPECT_EQ(value->text(), QStringLiteral("ab"));
    // The dialog was opened on the window itself and is not tracked by content, so it is closed
    // here.
    OverlayHost::of(window.get())->closeAll();
}

// Covers three things in the preview: how clicks select or open a photo, which dropped files count
// as pictures, and the look of a package without photos.
TEST_F(ComboScreensTest, PreviewClicksAndDrops)
{
    const auto photos = comboTitled(QStringLiteral("森系小清新写真")); // 120 portrait photos
    ASSERT_TRUE(photos);
    auto *page = new ComboPage(*photos);
    show(page, QSize(1318, 720));
    ComboPhoneView *phone = page->findChild<ComboPhoneView *>();
    ComboDetailController *editor = page->controller();
    ASSERT_TRUE(waitFor([editor] { return editor->photos().size() >= 3; }));
    shot(QStringLiteral("combo_preview_photos"));
    // One click with the time it is given, in milliseconds, and whether it should open the viewer.
    // The time is an argument, so the 300 ms border can be tested exactly and without sleeping.
    struct Click
    {
        int index;
        qint64 at;
        bool opens;
    };
    // Same photo within 300 ms opens the viewer; 301 ms is a new click; two
    // quick clicks on different photos select the second.
    const QList<Click> clicks = {{0, 1000, false}, {0, 1300, true}, {1, 5000, false}, {1, 5301, false},
                                 {2, 9000, false}, {1, 9100, false}};
    for (const Click &c : clicks)
        EXPECT_EQ(phone->clickPhoto(c.index, Qt::NoModifier, c.at), c.opens) << c.at;
    // A plain click replaces the selection: after the run through photos 0, 1 and 2 the last one
    // clicked, index 1, stands alone.
    EXPECT_EQ(editor->selectedIds(), QList<qint64>{editor->photos()[1].id});
    // Either side's Control adds to the selection.
    phone->clickPhoto(3, Qt::ControlModifier, 20000);
    // Photo 1 from before and photo 3, added with Control.
    EXPECT_EQ(editor->selectedIds().size(), 2);

    QTemporaryDir dir;
    QDir(dir.path()).mkpath("shoot/inner");
    // One file for each rule: lower and upper case endings, a hidden file, one in a nested folder,
    // one dropped directly, and one that is no picture.
    for (const QString &name : {QStringLiteral("shoot/a.jpg"), QStringLiteral("shoot/b.PNG"), QStringLiteral("shoot/.c.jpg"),
                                QStringLiteral("shoot/inner/d.jpg"), QStringLiteral("e.jpeg"), QStringLiteral("f.txt")}) {
        QFile file(dir.path() + "/" + name);
        file.open(QIODevice::WriteOnly);
        // The content is no picture at all, so the choice can rest on the names alone.
        file.write("x");
    }
    // The folder is opened one level deep: a.jpg and b.PNG come out, .c.jpg is hidden and
    // inner/d.jpg lies too deep. Of the files dropped directly e.jpeg stays and f.txt goes. The
    // result follows the order of the drop.
    const QStringList dropped = ComboPhoneView::droppedImages(
        {dir.path() + "/shoot", dir.path() + "/e.jpeg", dir.path() + "/f.txt"});
    QStringList names;
    for (const QString &path : dropped)
        names << path.mid(path.lastIndexOf('/') + 1);
    EXPECT_EQ(names, (QStringList{"a.jpg", "b.PNG", "e.jpeg"}));
    delete page;

    // The default cover shows the panel; a package without photos.
    const auto plain = comboTitled(QStringLiteral("情侣轻婚纱"));
    ASSERT_TRUE(plain);
    auto *second = new ComboPage(*plain);
    show(second, QSize(1318, 720));
    shot(QStringLiteral("combo_preview_default_cover"));
    delete second;
}

// Follows an upload up to the point where the items are handed over, then draws and saves the
// share picture.
TEST_F(ComboScreensTest, UploadDialogAndShare)
{
    // Written before the dialog is opened, which is when the stored choices have to be there.
    store().setValue(StoredKeys::comboCompressQuality, 85);
    store().setValue(StoredKeys::comboCompressSize, 3);
    const auto target = combo(1);
    ASSERT_TRUE(target);
    QTemporaryDir dir;
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        // Real pictures of 300 x 200, each with its own hue (0, 90 and 180).
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 90, 160, 200));
        const QString path = dir.path() + QStringLiteral("/IMG_%1.jpg").arg(i);
        image.save(path);
        files << path;
    }
    QList<UploadItemPtr> handed;
    // Takes the items in place of the usual receiver, so the test can look at what the dialog
    // would have passed on.
    PhotoComboUploadController::setHandOver([&](const QList<UploadItemPtr> &items) { handed = items; });
    auto *host = new QWidget;
    show(host, QSize(1318, 720));
    ComboUploadingDialog::open(host, *target, files);
    settleRequests(300);
    auto *dialog = window->findChild<ComboUploadingDialog *>();
    ASSERT_TRUE(dialog);
    test::letTimersPass(500);
    // A stored 85 is no choice: 80 stays; a stored 3 is taken.
    EXPECT_EQ(dialog->controller()->quality(), 80);
    EXPECT_EQ(dialog->controller()->size(), 3);
    shot(QStringLiteral("combo_upload_dialog"));
    ASSERT_TRUE(dialog->controller()->upload());
    ASSERT_EQ(handed.size(), 3);
    EXPECT_EQ(handed[0]->type, 4);
    EXPECT_EQ(handed[0]->name, "IMG_0.jpg");
    // The stored choice of 3 shows up as 3,000,000; it is not the size of the small picture on
    // disk.
    EXPECT_EQ(handed[0]->size, 3'000'000);
    // The hand-over is set on the class and refers to the local list, so it must be taken back
    // before that list goes out of scope.
    PhotoComboUploadController::setHandOver({});

    // Kept in the fixture's member, so TearDown gives it back even when an assertion ends the test
    // early.
    listLease = Registry::shared().leaseNew<ComboController>();
    settleRequests(300);
    ComboShareDialogs::openShare(host, 0);
    settlePictures(300);
    shot(QStringLiteral("combo_share_dialog"));
    QWidget *card = window->findChild<QWidget *>(QStringLiteral("comboShareCard"));
    ASSERT_TRUE(card);
    // The picture is drawn at no less than three times the card's width: for a card 300 wide the
    // ratios 1 and 2 both give 900, and 4 gives 1200.
    for (const qreal ratio : {1.0, 2.0, 4.0}) {
        const QImage image = ComboShareDialogs::capture(card, ratio);
        EXPECT_EQ(image.width(), int(card->width() * std::max<qreal>(ratio, 3))) << ratio;
    }
    const QString path = dir.path() + "/code.png";
    EXPECT_TRUE(ComboShareDialogs::writePng(ComboShareDialogs::capture(card, 1), path));
    EXPECT_TRUE(QImage(path).width() > 0);
    // An empty image is refused, and the refusal must not leave an empty file behind.
    EXPECT_FALSE(ComboShareDialogs::writePng(QImage(), dir.path() + "/none.png"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/none.png"));
}

// Runs the list share dialog for packages and for portfolios through the same steps: wait for the
// code, save it, read the file back, close.
TEST_F(ComboScreensTest, ListShareCodesSaveForBothKinds)
{
    // Replaces the file dialogs while it is in scope; the place to save to comes from the answers
    // added below.
    FakeFileDialogsInstall install;
    QTemporaryDir dir;
    auto *host = new QWidget;
    show(host, QSize(1318, 720));
    // Both controllers are leased before the dialogs open, one for each kind in the table below.
    Lease<PortfolioController> portLease = Registry::shared().leaseNew<PortfolioController>();
    listLease = Registry::shared().leaseNew<ComboController>();
    settleRequests(300);
    struct Case
    {
        ComboShareDialogs::Kind kind;
        QString title;
        QString prefix;
        QString path;
    };
    const QList<Case> cases = {
        {ComboShareDialogs::Kind::combo, "分享套系列表", "套系列表分享_", "/combos.png"},
        {ComboShareDialogs::Kind::portfolio, "分享作品集", "作品集分享_", "/portfolios.png"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        // Emptied for each kind, so that the request checked below is the one this dialog made.
        requestLog().clear();
        // The 1 comes back as tab=1 in the request for the code.
        ComboShareDialogs::openShare(host, 1, c.kind);
        auto *save = window->findChild<QPushButton *>(QStringLiteral("comboShareSave"));
        ASSERT_TRUE(save);
        // Nothing to hand out until the code has arrived.
        EXPECT_FALSE(save->isEnabled());
        // The button becoming usable is the sign that the code is there, so the request can be
        // read from the log after this.
        ASSERT_TRUE(waitFor([save] { return save->isEnabled(); }));
        ASSERT_TRUE(save->isEnabled());
        EXPECT_EQ(wire(lastRequest(c.kind == ComboShareDialogs::Kind::combo ? "/combo/list/mini/code"
                                                                          : "/portfolio/list/mini/code")),
                  "width=375&tab=1");
        takeInfoBars(window.get());
        // Added before the click, because saving asks for a place at once.
        install.dialogs()->addSaveAnswer(dir.path() + c.path);
        save->click();
        // Taking the bars removes them, so they are collected here; otherwise the one that ends
        // the wait would be lost before it could be compared.
        QStringList shown;
        ASSERT_TRUE(waitFor([&] { return !(shown += takeInfoBars(window.get())).isEmpty(); }));
        EXPECT_EQ(shown, QStringList{"|图片已保存"});
        EXPECT_TRUE(install.dialogs()->saveLocationCalls().last().suggestedName.startsWith(c.prefix));
        // Reads the file back, which shows that a picture was written and not just that a message
        // appeared.
        EXPECT_FALSE(QImage(dir.path() + c.path).isNull());
        // Closes the dialog before the next round. Both kinds use the same object names, so a
        // search by name could otherwise find the old save button.
        for (QWidget *body : window->findChildren<QWidget *>(QStringLiteral("comboShareDialog")))
            if (OverlayHost *overlay = OverlayHost::of(body))
                overlay->closeDialog(body, QVariant());
        // Closing takes a moment; the old dialog should be gone when the next search runs.
        test::letTimersPass(200);
    }
    portLease.release();
}

// Plain functions without a window or service, so no fixture is needed.
TEST(ComboSpecRules, PhotoCountsAndNames)
{
    struct Case
    {
        QString drafts;
        QString finals;
        QString text;
        QString error;
    };
    // The finished count is required. Drafts that are empty or 0 are left out, so 0 and 3 give
    // "3"; fewer drafts than finished photos is an error, and equal counts are allowed, so 3 and 3
    // give "3,3". The text is empty whenever there is an error.
    const QList<Case> cases = {
        {"", "", "", "请输入精修张数"},   {"2", "3", "", "精修张数不能大于底片张数"},
        {"", "3", "3", ""},               {"0", "3", "3", ""},
        {"10", "3", "10,3", ""},          {"3", "3", "3,3", ""},
    };
    for (const Case &c : cases) {
        const auto answer = ComboSpecDialogs::countValue(c.drafts, c.finals);
        EXPECT_EQ(answer.text, c.text) << c.drafts.toStdString() << "/" << c.finals.toStdString();
        EXPECT_EQ(answer.error, c.error);
    }
    // Ten characters are cut to the first eight, and a name of blanks counts as none.
    EXPECT_EQ(ComboSpecDialogs::keptSpecName(QStringLiteral("一二三四五六七八九十")), "一二三四五六七八");
    EXPECT_EQ(ComboSpecDialogs::keptSpecName(QStringLiteral("   ")), "");
    // At the same width of 1318 the expanded flag alone makes the difference between 2 and 4
    // columns.
    EXPECT_EQ(ComboPhoneView::columnsFor(false, 1318), 2);
    EXPECT_EQ(ComboPhoneView::columnsFor(true, 1318), 4);
}

// Makes the SKU read fail, tries to save in spite of it, and then recovers through the retry
// button. A save without the SKUs would be based on a package known only in part.
TEST_F(ComboScreensTest, AnEditorWhoseSkusCouldNotBeReadShowsTheFailureAndCannotSave)
{
    const std::optional<Combo> multi = comboTitled(QStringLiteral("复古港风写真"));
    ASSERT_TRUE(multi);
    // Set before the page is built, since building it starts the read.
    faults().add(QStringLiteral("/combo/sku/list"), Fault::httpStatus(503), 5);
    auto *page = new ComboPage(*multi);
    show(page, QSize(1318, 720));
    ComboDetailController *editor = page->controller();
    ASSERT_TRUE(waitFor([editor] { return editor->readFailed(); }));
    settleRequests(200);
    // The failure in view with its way out; no form to save from.
    auto *failed = page->findChild<ReadFailedView *>(QStringLiteral("comboReadFailed"));
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isVisible());
    EXPECT_FALSE(page->findChild<ComboSettingsView *>()->isVisible());
    // Marking an edit brings the save button into view, so the checks below tell a button that is
    // shown but blocked from one that is merely absent.
    editor->markEdited();
    QApplication::processEvents();
    EXPECT_TRUE(page->saveButton()->isVisible());
    EXPECT_FALSE(page->saveButton()->isEnabled());
    // Goes past the disabled button and asks the page directly, so the refusal cannot rest on the
    // button's state alone.
    page->requestSave();
    // Leaves time for a request to go out, so that an empty log means that none was made.
    settleRequests(150);
    EXPECT_TRUE(requestLog().forPath("/combo/setting/save/v2").isEmpty());

    // 重新加载 shows it reads, then the form with the four SKUs.
    faults().clear();
    auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
    ASSERT_TRUE(again);
    again->click();
    // Checked right after the click, with no events run in between: the failure has to go as soon
    // as the reload starts, not when it ends.
    EXPECT_FALSE(failed->isVisible());
    // Both flags are needed, as the failure can be cleared while the new read is still under way
    // and the SKUs are not there yet.
    ASSERT_TRUE(waitFor([editor] { return !editor->readFailed() && !editor->isReloading(); }));
    QApplication::processEvents();
    EXPECT_EQ(editor->skuList().size(), 4);
    EXPECT_TRUE(page->findChild<ComboSettingsView *>()->isVisible());
    EXPECT_TRUE(page->saveButton()->isEnabled());
}

// Lets the service refuse the name and checks that the user can go on from the dialog as it was.
TEST_F(ComboScreensTest, TheCreateDialogKeepsItsNameAfterARefusal)
{
    auto *pane = new ComboPane;
    show(pane, QSize(1318, 720));
    pane->controller()->setPermissionTest([](PermissionKey) { return true; });
    // Creation is asked for once the list has loaded.
    ASSERT_TRUE(waitFor([pane] { return !pane->controller()->isLoading(); }));
    pane->toCreate();
    test::letTimersPass(200);
    QWidget *body = window->findChild<QWidget *>(QStringLiteral("comboNameDialog"));
    ASSERT_TRUE(body);
    auto *title = body->findChild<QLineEdit *>();
    QPushButton *confirm = nullptr;
    for (QPushButton *b : body->findChildren<QPushButton *>())
        if (b->text() == "确定")
            confirm = b;
    ASSERT_TRUE(title && confirm);
    // The request itself gets through; the refusal is in the body of the answer, as an error code
    // with a message.
    faults().add(QStringLiteral("/combo/create"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("套系名称重复")));
    title->setText(QStringLiteral("春日/写真?"));
    // The slash and the question mark are dropped as soon as the text is set, before anything is
    // confirmed.
    EXPECT_EQ(title->text(), QStringLiteral("春日写真"));
    confirm->click();
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/combo/create").isEmpty(); }));
    // Lets the refusal arrive; before that the dialog would be open in any case.
    settleRequests(200);
    // Refused: the dialog stays with what was typed.
    ASSERT_TRUE(window->findChild<QWidget *>(QStringLiteral("comboNameDialog")));
    // The field is read through the old pointer, which is valid because the dialog has just been
    // found still open.
    EXPECT_EQ(title->text(), QStringLiteral("春日写真"));
}

// "添加规格项" lists the option groups the studio read: a read that fails
// shows the failure with 重新加载, not "+ 自定义" alone as if there were
// none; a failed read after a save keeps the cards shown.
TEST_F(ComboScreensTest, TheSpecSelectorShowsAFailedReadAndKeepsItsCardsWhenAReloadFails)
{
    // Goes through three reads of the option groups: one that fails with nothing shown yet, a
    // retry that works, and one that fails while cards are on screen.
    const std::optional<Combo> multi = comboTitled(QStringLiteral("复古港风写真"));
    ASSERT_TRUE(multi);
    auto *page = new ComboPage(*multi);
    show(page, QSize(1318, 720));
    ComboDetailController *editor = page->controller();
    editor->setPermissionTest([](PermissionKey) { return true; });
    ASSERT_TRUE(waitFor([editor] { return !editor->isLoading(); }));
    settleRequests(100);
    // Clears the bars from loading, so that a busy message seen later comes from the selector's
    // read.
    takeInfoBars(window.get());
    // Gathers the bars over the repeated polls, because each look takes them away, and stops at
    // the busy message or when the wait runs out.
    const auto sawBusyBar = [this] {
        QStringList shown;
        return waitFor([&] { return (shown << takeInfoBars(window.get())).contains("失败：|系统繁忙"); });
    };
    // Counts the option cards by their object name, so the button for a custom group is not among
    // them.
    const auto cards = [](QWidget *selector) {
        return selector->findChildren<QFrame *>(QStringLiteral("comboSpecOption")).size();
    };

    // Used up by the first read, which is why the retry further down succeeds without clearing the
    // faults.
    faults().add(QStringLiteral("/combo/spec/list"), Fault::httpStatus(503));
    ComboSpecDialogs::openSelector(page, editor, [](const ComboSpec &) {});
    QWidget *selector = window->findChild<QWidget *>(QStringLiteral("comboSpecSelector"));
    ASSERT_TRUE(selector);
    // Searches anew on each poll, since the failure view appears only once the read has failed.
    ASSERT_TRUE(waitFor([selector] {
        auto *failed = selector->findChild<ReadFailedView *>();
        return failed && failed->isVisible();
    }));
    EXPECT_TRUE(sawBusyBar());
    EXPECT_EQ(selector->findChild<ReadFailedView *>()->reason(), "系统繁忙");
    EXPECT_EQ(selector->findChild<QPushButton *>(QStringLiteral("comboSpecCustom")), nullptr);
    EXPECT_EQ(cards(selector), 0);

    selector->findChild<ReadFailedView *>()->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([selector] { return selector->findChild<QPushButton *>(QStringLiteral("comboSpecCustom")); }));
    // Remembered for the comparison after the second failure.
    const qsizetype shown = cards(selector);
    ASSERT_GT(shown, 0);
    EXPECT_EQ(selector->findChild<ReadFailedView *>(), nullptr);

    // A new option group saved; the read after it fails.
    selector->findChild<QPushButton *>(QStringLiteral("comboSpecCustom"))->click();
    // Looked up in the window and not in the selector, as it is a dialog of its own.
    QWidget *name = window->findChild<QWidget *>(QStringLiteral("editSpecDialog"));
    ASSERT_TRUE(name);
    name->findChild<QLineEdit *>(QStringLiteral("specNameBox"))->setText(QStringLiteral("妆造"));
    // Set just before confirming: the save goes to another path and works, so the fault hits the
    // read that follows it.
    faults().add(QStringLiteral("/combo/spec/list"), Fault::httpStatus(503));
    name->findChild<QPushButton *>(QStringLiteral("specDialogConfirm"))->click();
    ASSERT_TRUE(waitFor([this] { return !requestLog().forPath("/combo/spec/save").isEmpty(); }));
    EXPECT_TRUE(sawBusyBar());
    settleRequests(100);
    // The same number as before and not one more: the new group would arrive with the read that
    // failed, and the cards already there must not be lost with it.
    EXPECT_EQ(cards(selector), shown);
    EXPECT_TRUE(selector->findChild<QPushButton *>(QStringLiteral("comboSpecCustom"))->isVisible());
    EXPECT_EQ(selector->findChild<ReadFailedView *>(), nullptr);
}

} // namespace
