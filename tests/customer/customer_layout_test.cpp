// The customer screens as a person sees them in a 1318 x 720 window (and in
// full HD): the birthday and visitor dialogs at their size with names and
// actions, the detail's custom fields whole, the search table's titles
// before any search.
#include "support/layout_checks.h"
#include "support/service_fixture.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_source_customer_controller.h"
#include "controller/main/main_controller.h"
#include "page/customer/customer_detail_pane.h"
#include "page/customer/customer_dialogs.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_search_pane.h"
#include "page/customer/customer_table.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/common_dialog.h"
#include "widget/dialog_panel.h"
#include "widget/pane/my_navigation_pane.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;
using namespace vantrel::test;

namespace {

// Each test starts signed in, with the main controller registered and the register and its summary
// already loaded through leases held for the whole test. A test then either puts up a page with
// showPage and fetches dialogs through openedDialog, or builds a pane of its own on the stack.
class CustomerLayout : public ServiceFixture
{
protected:
    // The main controller goes into the registry before the two leases are taken, and TearDown
    // undoes this in reverse.
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        main = Registry::shared().emplace<MainController>();
        summaryLease = Registry::shared().leaseNew<CustomerSummaryController>();
        listLease = Registry::shared().leaseNew<CustomerController>();
        CustomerController *list = listLease.get();
        CustomerSummaryController *summary = summaryLease.get();
        // Both loads run in the background, so the tests may rely on a non-empty customer list and
        // on remind holding a value only after this wait. A failure here is fatal: gtest skips the
        // test body but still runs TearDown.
        ASSERT_TRUE(waitFor([list, summary] {
            return !list->isLoading() && !list->customers().isEmpty() && !summary->provinces().isEmpty()
                   && summary->summary().remind.has_value();
        }, 30000));
        settleRequests();
    }
    void TearDown() override
    {
        // The global context still points at the page, so it is cleared before the page is
        // destroyed. The leases are given back while the main controller is still registered.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        listLease.release();
        summaryLease.release();
        Registry::shared().remove<MainController>();
        ServiceFixture::TearDown();
    }

    // Can be called repeatedly within a test: the new page replaces and destroys the former one,
    // and host and the global context are set again to match. The size is set before show so that
    // the first layout already happens at the tested size.
    void showPage(QSize size)
    {
        page = std::make_unique<QWidget>();
        page->resize(size);
        host = OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        QApplication::processEvents();
    }

    // The topmost dialog once it is placed, and its panel.
    CommonDialog *openedDialog()
    {
        CommonDialog *dialog = nullptr;
        // The topmost entry is looked up again on each poll, since the dialog may not be there
        // yet. The cast gives null for no widget or another type, which simply keeps the wait
        // going.
        const bool placed = waitFor([&] {
            dialog = qobject_cast<CommonDialog *>(host->dialog(host->topmost()));
            return dialog && dialog->isPlaced();
        });
        // After a timeout the pointer may be set although the dialog has no final position yet, so
        // the result of the wait decides. Callers must check for null.
        return placed ? dialog : nullptr;
    }

    MainController *main = nullptr;
    Lease<CustomerSummaryController> summaryLease;
    Lease<CustomerController> listLease;
    // Owns the window; dialogs and panes opened with it as parent must not be used after the next
    // showPage.
    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
};

// Each test loops over both sizes, and the width in SCOPED_TRACE tells which one failed.
const QSize kWindowSizes[] = {{1318, 720}, {1920, 1080}};

// The box of the pixels that differ from the image's corner (its ground).
QRect inkBounds(const QImage &image)
{
    // The top left pixel must be plain background. The three channel differences are summed and
    // must exceed 60, so faint shading is ignored: on white, a grey of 235 gives 3 x 20 = 60 and
    // is ground, while 234 gives 63 and counts.
    const QRgb ground = image.pixel(0, 0);
    const auto differs = [ground](QRgb p) {
        return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground))
                   + std::abs(qBlue(p) - qBlue(ground)) > 60;
    };
    // Starts null and grows by one pixel at a time: marks at (3, 4) and (12, 15) give a box 10
    // wide and 12 high. An image of one colour leaves it empty, which callers have to test for.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (differs(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The birthday dialog opens at its width inside the window, every row with
// its whole name and "详情" in sight.
TEST_F(CustomerLayout, BirthdayDialogShowsNamesAndActions)
{
    // SetUp waited for remind to hold a value, but that list may still be empty, hence the
    // assertion after the loop.
    QList<qint64> ids;
    for (const Customer &customer : *summaryLease->summary().remind)
        ids.append(*customer.id);
    ASSERT_FALSE(ids.isEmpty()) << "the seed has birthdays ahead";
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        showPage(size);
        CustomerBirthdayDialog::open(page.get(), ids, {});
        CommonDialog *dialog = openedDialog();
        ASSERT_NE(dialog, nullptr);
        auto *body = dialog->findChild<CustomerBirthdayDialog *>();
        // The dialog is given only ids and its customers arrive later, so being placed does not
        // yet mean that it has rows.
        ASSERT_TRUE(waitFor([body] { return !body->customers().isEmpty(); }));
        settleRequests(100);
        QApplication::processEvents();
        EXPECT_EQ(outside(dialog->panel(), page.get()), "");
        EXPECT_GE(dialog->panel()->width(), 900) << "the seven columns' width";
        QScrollArea *rows = body->findChild<QScrollArea *>();
        ASSERT_NE(rows, nullptr);
        // Counted and compared with the number of customers, so that a missing or doubled link
        // fails as well as a cut one.
        int links = 0;
        for (QPushButton *link : body->findChildren<QPushButton *>())
            if (link->text() == QStringLiteral("详情")) {
                ++links;
                // In its row, and the row's width inside the dialog.
                EXPECT_EQ(textCut(link), "");
                // Measured against the scrolled content, not the viewport, because rows further
                // down may rightly be out of sight. Only the right edge is then held against the
                // panel, which catches a row wider than the dialog.
                EXPECT_EQ(outside(link, rows->widget()), "");
                EXPECT_LE(rectIn(link, dialog->panel()).right(), dialog->panel()->width());
            }
        EXPECT_EQ(links, int(body->customers().size()));
        // Each copy button shows its whole icon in its middle.
        int copies = 0;
        for (QPushButton *copy : body->findChildren<QPushButton *>())
            if (copy->toolTip() == QStringLiteral("复制")) {
                ++copies;
                // The button is drawn into an image and its icon is found by colour against the
                // button's own corner. Comparing that box with the button's rect takes one image
                // pixel per widget unit.
                const QRect ink = inkBounds(copy->grab().toImage());
                ASSERT_FALSE(ink.isEmpty());
                EXPECT_GE(ink.width(), 10) << "the whole figure, not a corner";
                EXPECT_GE(ink.height(), 10);
                // Leaves a margin of two pixels on each side: in a button 24 wide the ink must
                // stay within columns 2 to 21. The centres may differ by one because integer
                // centres round.
                EXPECT_TRUE(copy->rect().adjusted(2, 2, -2, -2).contains(ink)) << "inside the button with room";
                EXPECT_LE(std::abs(ink.center().x() - copy->rect().center().x()), 1);
                EXPECT_LE(std::abs(ink.center().y() - copy->rect().center().y()), 1);
            }
        // Without this the loop would pass when no copy button exists at all.
        EXPECT_GT(copies, 0);
        if (size.width() == 1318 || size.width() == 1920)
            saveShot(page.get(), QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_birthday_%1x%2.png")
                                                     .arg(size.width())
                                                     .arg(size.height())));
        // Goes by the customers the dialog really loaded, and finds each name by the label's text.
        for (const Customer &customer : body->customers()) {
            QLabel *name = nullptr;
            for (QLabel *label : body->findChildren<QLabel *>())
                if (label->text() == customer.nickname)
                    name = label;
            ASSERT_NE(name, nullptr) << customer.nickname.toStdString();
            EXPECT_EQ(textCut(name), "");
        }
        // The dialog is closed while its page and host still exist, before the next turn replaces
        // them.
        host->closeAll();
        settleRequests(100);
    }
}

// Names of up to six characters and an eleven-digit phone number show whole
// in the register beside the side menu, and every other column keeps its
// title whole, in the window's smallest size and a large one.
TEST_F(CustomerLayout, RegisterShowsNamesOfSixCharactersWhole)
{
    // Copied from a loaded customer so that the other fields are filled in; only the name, the id
    // and, for one of them, the phone number change. The second copy is taken before the phone is
    // set and keeps the original number.
    Customer five = listLease->customers().first();
    five.nickname = QStringLiteral("测试客户乙");
    five.id = 990001;
    Customer six = five;
    six.nickname = QStringLiteral("测试客户甲乙");
    six.id = 990002;
    const QString phone = QStringLiteral("13812345678");
    five.mobileNum = phone;
    // Inserted once, ahead of the loop, so both sizes are tested with the same list.
    listLease->insertCustomerIntoList(five);
    listLease->insertCustomerIntoList(six);
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        showPage(size);
        auto *pane = new CustomerPane(page.get());
        // The pane gets the width the open side menu leaves: with a menu of 200, a window of 1318
        // would leave 1118.
        pane->setGeometry(MyNavigationPane::openWidth, 0, size.width() - MyNavigationPane::openWidth, size.height());
        pane->show();
        CustomerTableWidget *table = pane->table();
        QTableView *view = table->view();
        // Column widths and rows come only after layout and loading, and the measurements below
        // need both.
        ASSERT_TRUE(waitFor([view] { return view->columnWidth(0) > 0 && view->model()->rowCount() > 0; }));
        settleRequests(100);
        QApplication::processEvents();
        const QFontMetrics metrics(view->font());
        const int pad = table->cellPad();
        // elidedText returns its input unchanged only if it fits, so equality means no ellipsis.
        // The room is the column less both pads and 36 more: a column of 150 with a pad of 10
        // leaves 94.
        for (const QString &name : {five.nickname, six.nickname})
            EXPECT_EQ(metrics.elidedText(name, Qt::ElideRight, view->columnWidth(0) - 2 * pad - 36), name)
                << name.toStdString();
        // The whole phone number before its copy mark (6 and 18 wide).
        const auto &columns = CustomerTableWidget::headConfMap();
        // The column is found by its title, so reordering the columns does not break the test; -1
        // means no such title.
        int phoneColumn = -1;
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i).title == QStringLiteral("电话"))
                phoneColumn = i;
        ASSERT_GE(phoneColumn, 0);
        EXPECT_EQ(metrics.elidedText(phone, Qt::ElideRight, view->columnWidth(phoneColumn) - 2 * pad - 24), phone);
        int total = 0;
        for (int i = 0; i < columns.size(); ++i) {
            const QFontMetrics head(table->headCell(i)->font());
            // A sortable column needs 16 beyond its title: a title 56 wide then asks for 72
            // between the pads.
            EXPECT_GE(view->columnWidth(i) - 2 * pad, head.horizontalAdvance(columns.at(i).title)
                                                          + (columns.at(i).sortKey ? 16 : 0))
                << columns.at(i).title.toStdString();
            total += view->columnWidth(i);
        }
        // Guards the other side of the checks above, which could all be met by widening columns
        // until the table has to scroll sideways.
        EXPECT_LE(total, view->viewport()->width()) << "no column pushed out of the table";
        saveShot(page.get(), QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_register_names_%1x%2.png")
                                                 .arg(size.width())
                                                 .arg(size.height())));
    }
}

// The visitor dialog is sized to the window: names, "登记" and "删除",
// "全选" and "批量删除" all in sight.
TEST_F(CustomerLayout, VisitorDialogIsSizedToTheWindowWithItsActions)
{
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        showPage(size);
        CustomerSourceCustomerDialog::open(page.get());
        CommonDialog *dialog = openedDialog();
        ASSERT_NE(dialog, nullptr);
        auto *body = dialog->findChild<CustomerSourceCustomerDialog *>();
        CustomerSourceCustomerController *visitors = body->controller();
        // Waits for the end of loading as well as for rows, so the layout is measured on a
        // finished list.
        ASSERT_TRUE(waitFor([visitors] { return !visitors->isLoading() && !visitors->sourceCustomers().isEmpty(); }));
        settleRequests(100);
        QApplication::processEvents();
        EXPECT_EQ(outside(dialog->panel(), page.get()), "");
        // At most 120 may be left over in width, so at least 1198 of 1318 and 1800 of 1920. The
        // check before it sets the upper limit.
        EXPECT_GE(dialog->panel()->width(), size.width() - 120);
        EXPECT_EQ(outside(body->batchDeleteButton(), dialog->panel()), "");
        EXPECT_EQ(outside(body->allBox(), dialog->panel()), "");
        // The first rows in sight: their names and links whole.
        QScrollArea *rows = body->findChild<QScrollArea *>();
        ASSERT_NE(rows, nullptr);
        const QString firstName = visitors->sourceCustomers().first().nickname;
        bool nameSeen = false;
        // Only the first label with this name is tested, since the same name further down the list
        // could lie outside the viewport.
        for (QLabel *label : body->findChildren<QLabel *>())
            if (label->text() == firstName && !nameSeen) {
                nameSeen = true;
                EXPECT_EQ(outside(label, rows->viewport()), "");
                EXPECT_EQ(textCut(label), "");
            }
        EXPECT_TRUE(nameSeen);
        int linksInSight = 0;
        // Links scrolled out of sight are passed over instead of failing. With two links to a row,
        // the four demanded below amount to two full rows in view.
        for (QPushButton *link : body->findChildren<QPushButton *>())
            if ((link->text() == QStringLiteral("登记") || link->text() == QStringLiteral("删除"))
                && outside(link, rows->viewport()).empty()) {
                ++linksInSight;
                EXPECT_EQ(textCut(link), "");
            }
        EXPECT_GE(linksInSight, 4) << "both links of the first rows";
        host->closeAll();
        settleRequests(100);
    }
}

// "更多信息" shows every row of the custom fields without scrolling, at the
// smallest window too.
TEST_F(CustomerLayout, DetailShowsEveryCustomField)
{
    std::optional<Customer> withFields;
    // The presence of the fields is tested before their number, as they are optional. The last
    // match is kept, as a copy.
    for (const Customer &customer : listLease->customers())
        if (customer.extFields && customer.extFields->size() >= 2)
            withFields = customer;
    ASSERT_TRUE(withFields) << "the seed gives some customers two fields";
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        CustomerDetailPane pane({}, *withFields);
        pane.resize(size);
        pane.show();
        // The controller may still be null on early polls. Waiting for the footprint too keeps a
        // late load from shifting the layout during the measurements.
        ASSERT_TRUE(waitFor([&pane] {
            const CustomerDetailController *c = pane.controller();
            return c && c->srcCustomer().extFields && !c->footprintLoading();
        }));
        settleRequests(200);
        QApplication::processEvents();
        QLabel *heading = nullptr;
        for (QLabel *label : pane.findChildren<QLabel *>())
            if (label->text() == QStringLiteral("更多信息"))
                heading = label;
        ASSERT_NE(heading, nullptr);
        QWidget *card = heading->parentWidget();
        // Climbs from the heading to the nearest ancestor that contains a scroll area, taken as
        // the card. Going past the pane, which has no parent, ends in null and fails the
        // assertion.
        while (card && !card->findChild<QScrollArea *>())
            card = card->parentWidget();
        ASSERT_NE(card, nullptr);
        QScrollArea *fields = card->findChild<QScrollArea *>();
        const QList<CustomerDataDic> entries = *pane.controller()->srcCustomer().extFields;
        int rows = 0;
        // Each label in the scrolled content counts as one row, so a field must be drawn as
        // exactly one label. Lying inside the viewport is what shows that no scrolling is needed.
        for (QLabel *label : fields->widget()->findChildren<QLabel *>()) {
            ++rows;
            EXPECT_EQ(outside(label, fields->viewport()), "") << "a row cut by the card";
        }
        EXPECT_EQ(rows, int(entries.size()));
    }
}

// The header's buttons keep their natural width beside the title: each no
// wider than its label asks, side by side at the right.
TEST_F(CustomerLayout, DetailHeaderButtonsKeepTheirNaturalWidth)
{
    ASSERT_FALSE(listLease->customers().isEmpty());
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        CustomerDetailPane pane({}, listLease->customers().first());
        pane.resize(size);
        pane.show();
        QApplication::processEvents();
        QList<const QWidget *> shown;
        for (const char *label : {"编辑", "合并", "删除", "刷新", "添加记录"}) {
            const QString text = QString::fromUtf8(label);
            QPushButton *button = nullptr;
            // Buttons with the same text may exist hidden, so only a visible one is accepted; this
            // requires the pane to be shown first.
            for (QPushButton *b : pane.findChildren<QPushButton *>())
                if (b->text() == text && b->isVisible())
                    button = b;
            ASSERT_NE(button, nullptr) << label;
            // Equality catches both directions, a button stretched by spare room and one squeezed
            // by a long title.
            EXPECT_EQ(button->width(), button->sizeHint().width()) << label << " stretched or squeezed";
            shown << button;
        }
        // Right widths alone would not reveal buttons lying on top of each other.
        EXPECT_EQ(overlapping(shown, &pane), "");
    }
}

// Before any search the table shows its column titles, each whole and side
// by side across the table.
TEST_F(CustomerLayout, SearchTableShowsItsTitlesBeforeTheFirstSearch)
{
    for (const QSize size : kWindowSizes) {
        SCOPED_TRACE(size.width());
        CustomerSearchPane pane;
        pane.resize(size);
        pane.show();
        settleRequests(100);
        QApplication::processEvents();
        CustomerTableWidget *table = pane.table();
        // Checked after requests have settled, so it also proves that opening the pane does not
        // load customers by itself.
        ASSERT_TRUE(pane.controller()->customers().isEmpty()) << "nothing searched yet";
        const QList<CustomerTableColumn> &columns = CustomerTableWidget::headConfMap();
        QList<const QWidget *> cells;
        for (int i = 0; i < columns.size(); ++i) {
            // Head cells and column definitions share one index, which is how a cell is matched
            // with its title.
            QWidget *cell = table->headCell(i);
            ASSERT_NE(cell, nullptr);
            cells << cell;
            EXPECT_EQ(outside(cell, table), "");
            EXPECT_GE(cell->width(), cell->fontMetrics().horizontalAdvance(columns.at(i).title))
                << columns.at(i).title.toStdString();
        }
        EXPECT_EQ(overlapping(cells, table), "");
        // Cells bunched up at the left would pass the checks above. The last one must therefore
        // reach three quarters of the table, 900 in a table 1200 wide.
        EXPECT_GE(rectIn(cells.last(), table).right(), table->width() * 3 / 4) << "the titles span the table";
    }
}

} // namespace
