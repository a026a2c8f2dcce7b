// The customer detail page, its consumption records and the customer editor
// against the in-process stand-in: what each read and write sends, how the
// lists page, what the register learns, the amount rules of a hand-entered
// record and the bodies the editor saves; pictures of the three screens
// (build/shots/customer_detail_*.png and friends).
#include "support/service_fixture.h"
#include "support/read_failures.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_detail_controller.h"
#include "controller/customer/customer_edit_controller.h"
#include "controller/main/main_controller.h"
#include "page/customer/customer_consume_edit_dialog.h"
#include "page/customer/customer_detail_pane.h"
#include "page/customer/customer_edit_dialog.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_table.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "service/write_runner.h"
#include "widget/common_button.h"
#include "widget/common_dialog.h"
#include "widget/flyout/flyout.h"
#include "widget/loading_dialog.h"
#include "widget/picker/my_date_picker.h"
#include "widget/picker/my_time_picker.h"
#include "widget/picker/picker_field.h"
#include "widget/picker/picker_popup_frame.h"
#include "widget/picker/picker_wheel.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QGuiApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Builds a footprint from a kind and a source. The target and the sharing user stay unset unless a
// text is passed, which lets a case show what the line falls back to when the backend names no
// sharer or no title.
UserFootprint detailFootprint(qint64 type, qint64 source, const char *title = nullptr, const char *sharer = nullptr)
{
    UserFootprint footprint;
    footprint.targetType = type;
    footprint.source = source;
    if (title) {
        FootTarget target;
        target.title = QString::fromUtf8(title);
        footprint.target = target;
    }
    if (sharer) {
        User user;
        user.nickname = QString::fromUtf8(sharer);
        footprint.sourceUser = user;
    }
    return footprint;
}

// The kind picks the phrase and the source decides whether a sharer goes in front. Source 1 gives
// the plain line and source 2 the fixed word 摄影师. Source 3 names the user by nickname, or falls
// back to the plain line when no user came with it. The runs of spaces belong to the expected
// text: two around 摄影师, three before a nickname. Kind 9 is unknown and gives an empty line, while
// kind 0 leaves the bare phrase without an object.
TEST(DetailTexts, FootprintLinesByKindAndSource)
{
    const struct
    {
        UserFootprint footprint;
        const char *line;
    } cases[] = {
        {detailFootprint(7, 1), "取消了预约"},
        {detailFootprint(1, 2), "通过  摄影师  分享访问了你的小程序主页"},
        {detailFootprint(2, 1, "森系婚纱"), "访问了你的套系《森系婚纱》"},
        {detailFootprint(6, 2), "通过  摄影师  分享发起了预约"},
        {detailFootprint(3, 3, "毕业季"), "访问了你的作品《毕业季》"},
        {detailFootprint(3, 3, "毕业季", "小鹿"), "通过   小鹿  分享访问了你的作品《毕业季》"},
        {detailFootprint(9, 1), ""},
        {detailFootprint(0, 1), "访问了你的"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CustomerDetailController::footprintLine(c.footprint), QString::fromUtf8(c.line)) << c.line;
    // The moment is built in local time, as both formatters print local time. The consumption text
    // keeps the seconds (14:30:07) and the footprint text cuts them (14:30); both put two spaces
    // between date and time.
    const qint64 at = QDateTime(QDate(2024, 5, 1), QTime(14, 30, 7)).toMSecsSinceEpoch();
    EXPECT_EQ(CustomerDetailController::consumeTimeText(at), QStringLiteral("2024-05-01  14:30:07"));
    EXPECT_EQ(CustomerDetailController::footprintTimeText(at), QStringLiteral("2024-05-01  14:30"));
}

// Covers the form's static helpers without a dialog or a backend. Digits past the second decimal
// are cut, not rounded: 1.005 gives 100 and 1.999 gives 199. 0.29 is in the table because 0.29 *
// 100 in binary floating point falls just below 29, so a plain truncation would give 28.
TEST(DetailConsumeForm, YuanBecomeWholeCentsWithinTheLimit)
{
    const struct
    {
        const char *text;
        qint64 cents;
        const char *message;
    } cases[] = {
        {"0.29", 29, ""},
        {"1.005", 100, ""},
        {"1.999", 199, ""},
        {"12.5", 1250, ""},
        {".5", 50, ""},
        {"2148476", 214847600, ""},
        {"2148476.67", 214847667, ""},
        {"2148476.68", 214847668, "请输入小于214847667的金额"},
        {"2148477", 214847700, "请输入小于214847667的金额"},
        {"0", 0, "金额需要大于0"},
        {"0.001", 0, "金额需要大于0"},
        {"1.2.3", 0, "金额需要大于0"},
        {".", 0, "金额需要大于0"},
        {"", 0, "金额需要大于0"},
    };
    // The two functions are checked separately since centsOf applies no limit: 2148476.68 still
    // converts to 214847668, and it is amountMessage that refuses it, while 2148476.67 passes.
    // Text that is no number converts to 0 and so ends in the same message as a zero amount.
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(CustomerConsumeForm::centsOf(text), c.cents) << c.text;
        EXPECT_EQ(CustomerConsumeForm::amountMessage(text), QString::fromUtf8(c.message)) << c.text;
    }
    EXPECT_EQ(CustomerConsumeForm::amountMessage(std::nullopt), QStringLiteral("金额需要大于0"));

    // The form's record is static and shared by whatever opens it, so it is emptied first; values
    // left by an earlier test would otherwise be read here.
    CustomerConsumeForm::reset();
    CustomerConsumeForm::setAmountText(QStringLiteral("0.29"));
    EXPECT_EQ(CustomerConsumeForm::record().amount, 29);
    // Blank text takes the amount away instead of storing 0, so the 29 set just before must be
    // gone.
    CustomerConsumeForm::setAmountText(QStringLiteral("  "));
    EXPECT_FALSE(CustomerConsumeForm::record().amount.has_value()) << "an emptied box leaves no amount";

    EXPECT_EQ(CustomerConsumeForm::titleMessage(std::nullopt), QStringLiteral("标题不能为空"));
    EXPECT_EQ(CustomerConsumeForm::titleMessage(QString()), QStringLiteral("标题不能为空"));
    EXPECT_EQ(CustomerConsumeForm::titleMessage(QStringLiteral("   ")), QString()) << "blanks are a title";

    // A time before any date is today at that hour and minute; a date picked
    // afterwards keeps them.
    const QDate today(2026, 12, 16);
    // With no stored time, the day comes from the "today" argument and not from the picker's
    // value: 2000-01-01 09:41:33 becomes 2026-12-16 09:41:00, with the seconds dropped. Passing
    // today in keeps the result independent of the clock.
    const qint64 time = CustomerConsumeForm::withTime(std::nullopt, QDateTime(QDate(2000, 1, 1), QTime(9, 41, 33)), today);
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(time), QDateTime(today, QTime(9, 41)));
    // The reverse step takes the day from the pick and the time of day from the stored value, so
    // the picker's midnight does not overwrite 09:41.
    const qint64 dated = CustomerConsumeForm::withDate(time, QDateTime(QDate(2026, 11, 3), QTime(0, 0)));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(dated), QDateTime(QDate(2026, 11, 3), QTime(9, 41)));
    // A stored moment with seconds: picking 18:05 over 09:41:27 must give 18:05:27 on the stored
    // day, and the today argument must have no effect.
    const qint64 held = QDateTime(QDate(2026, 11, 3), QTime(9, 41, 27)).toMSecsSinceEpoch();
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(
                  CustomerConsumeForm::withTime(held, QDateTime(today, QTime(18, 5)), today)),
              QDateTime(QDate(2026, 11, 3), QTime(18, 5, 27)))
        << "a picked time keeps the stored day and seconds";
    // With nothing stored, a picked date is taken as it is, midnight included.
    const qint64 picked = QDateTime(QDate(2026, 10, 1), QTime(0, 0)).toMSecsSinceEpoch();
    EXPECT_EQ(CustomerConsumeForm::withDate(std::nullopt, QDateTime::fromMSecsSinceEpoch(picked)), picked);

    // isComplete looks at the time and the type, and a type of 0 counts as none. Title and amount
    // are unset here and it still returns true in the end; those two have their own messages
    // above.
    CustomerConsumeRecord record;
    EXPECT_FALSE(CustomerConsumeForm::isComplete(record));
    record.consumeTime = picked;
    EXPECT_FALSE(CustomerConsumeForm::isComplete(record)) << "a type is needed";
    record.consumeType = 0;
    EXPECT_FALSE(CustomerConsumeForm::isComplete(record));
    record.consumeType = 10010;
    EXPECT_TRUE(CustomerConsumeForm::isComplete(record));
    // Leaves the shared form empty for the tests that follow in the same process.
    CustomerConsumeForm::reset();
}

// Fixture for a signed-in main account with the register loaded. It holds the leases on the
// register's controllers for the whole test, so the panes and dialogs a test opens work on the
// same customer list and dictionaries that the test inspects.
class DetailFlow : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        // Registered before any pane is built: a pane opened without it makes no plan count, which
        // EachPageOwnsItsControllerAndDeletesReachTheOpeningList uses by removing it.
        main = Registry::shared().emplace<MainController>();
        summaryLease = Registry::shared().leaseNew<CustomerSummaryController>();
        listLease = Registry::shared().leaseNew<CustomerController>();
        editLease = Registry::shared().leaseNew<CustomerEditController>();
        CustomerConsumeForm::reset();
        CustomerController *list = listLease.get();
        CustomerSummaryController *summary = summaryLease.get();
        // The list, the provinces and the dictionaries arrive from separate reads, in no fixed
        // order. The tests take types, tags and customers straight from the controllers, so SetUp
        // waits for them here instead of in each test.
        ASSERT_TRUE(waitFor([list, summary] {
            return !list->isLoading() && !list->customers().isEmpty() && !summary->provinces().isEmpty()
                   && !summary->customerDataDicMapType().isEmpty();
        }, 30000));
        // Lets the remaining start-up requests end, so that they do not turn up in a request log a
        // test has just cleared.
        settleRequests();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // Global notices go on this page: shown, as the user would see them.
        page->show();
        // Must come after the page exists and be undone before it goes; the global context does
        // not own the widget.
        ViewUtil::setGlobalContext(page.get());
    }
    // Undoes SetUp in reverse. The global context is cleared before the page is destroyed so that
    // a late notice does not go to a deleted widget, and the leases are given back before the main
    // controller is removed.
    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        editLease.release();
        listLease.release();
        summaryLease.release();
        Registry::shared().remove<MainController>();
        // The form outlives its dialogs, so a test that ends with values typed in would hand them
        // to the next one.
        CustomerConsumeForm::reset();
        ServiceFixture::TearDown();
    }

    // Pictures go to a "shots" folder beside the test output directory; cleanPath resolves the
    // ".." so that the path is a plain one.
    QString shotPath(const QString &name) const
    {
        return QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_") + name
                               + QStringLiteral(".png"));
    }
    // The studio's customer with the most consumption records.
    Customer regular()
    {
        CustomerSearchDTO mostFirst;
        // -1 sorts by the number of records, highest first, so the first entry of the answer is
        // the one wanted.
        mostFirst.countSort = -1;
        const auto answer = call<QList<Customer>>(
            [&mostFirst](QObject *c, auto done) { CustomerService().getList(0, mostFirst, c, done); });
        // A failed or empty read gives a default Customer without an id. The tests dereference the
        // id directly, so they depend on the seed holding at least one customer.
        return answer.value && !answer.value->isEmpty() ? answer.value->first() : Customer();
    }
    // Typing that the key simulation cannot do (Chinese text).
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
        // sent by hand to reach the handlers that store typed text. The text is appended to what
        // the box already holds, as typing at its end would be.
        box->setText(box->text() + text);
        emit box->textEdited(box->text());
    }
    // Looks a customer up by id in the register's list. The pointer goes into that list and is
    // good only until the list changes, so the tests ask again after a wait instead of keeping it.
    // Null means the register does not hold the customer.
    const Customer *held(qint64 id) const
    {
        for (const Customer &customer : listLease->customers())
            if (customer.id == id)
                return &customer;
        return nullptr;
    }
    // True once the record list has arrived and the footprints have come to an end, whether read
    // or failed: FootprintsThatCannotBeReadSaySoAndRetry waits on this same check with a failing
    // footprint read. The controller may be missing, hence the null check.
    static bool loaded(const CustomerDetailPane &pane)
    {
        const CustomerDetailController *c = pane.controller();
        return c && c->consumeList() && !c->consumeLoading() && !c->footprintLoading()
               && c->footprintStatus() != CustomerDetailController::FootprintStatus::loading;
    }
    // Collects the notices shown on the pane and on the global page as "title|content". Callers
    // compare the whole list, so notices taken once must not come back in a later call. This
    // function hides the fixture's list of the same name, which is why the tests write
    // ServiceFixture::bars when they mean the recorded list.
    QStringList bars(QWidget *pane)
    {
        QStringList shown = takeInfoBars(pane);
        shown.append(takeInfoBars(page.get()));
        return shown;
    }

    // Owned by the registry, not by the fixture, so it is no longer valid once MainController has
    // been removed.
    MainController *main = nullptr;
    // Taken in this order in SetUp and released in the opposite one in TearDown.
    Lease<CustomerSummaryController> summaryLease;
    Lease<CustomerController> listLease;
    Lease<CustomerEditController> editLease;
    std::unique_ptr<QWidget> page;
};

// Footprints that cannot be read say so with their bar and a retry, never
// "暂无足迹"; the retry shows them.
TEST_F(DetailFlow, FootprintsThatCannotBeReadSaySoAndRetry)
{
    const Customer customer = regular();
    // Given without a count, the fault has to be used up by the pane's first read, as the retry
    // further down succeeds without the fault being removed.
    faults().add(QStringLiteral("/customer/user/footprint/list"),
                 Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("服务繁忙")));
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    QApplication::processEvents();
    auto *failed = pane.findChild<ReadFailedView *>(QStringLiteral("footprintFailed"));
    ASSERT_TRUE(failed);
    // isVisibleTo asks whether the widget would show with the pane shown, so the answer does not
    // depend on the window system having mapped the pane.
    EXPECT_TRUE(failed->isVisibleTo(&pane));
    EXPECT_EQ(failed->reason(), QStringLiteral("服务繁忙"));
    // The empty-list label may exist in the pane as long as it is hidden; what must not happen is
    // that a failed read looks like a customer without footprints.
    for (const QLabel *label : pane.findChildren<QLabel *>())
        EXPECT_FALSE(label->text() == QStringLiteral("暂无足迹") && label->isVisibleTo(&pane));
    EXPECT_TRUE(bars(&pane).contains(QStringLiteral("失败：|服务繁忙")));
    failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    CustomerDetailController *detail = pane.controller();
    // Both conditions are needed: the loading flag is also off when a read has failed, so the list
    // must hold something for the retry to count.
    ASSERT_TRUE(waitFor([detail] { return !detail->footprintLoading() && !detail->footprintList().isEmpty(); }, 10000));
    QApplication::processEvents();
    EXPECT_FALSE(detail->footprintFailed());
    // findChild also finds hidden widgets, so null here means that the failure view was removed
    // and not just hidden.
    EXPECT_EQ(pane.findChild<ReadFailedView *>(QStringLiteral("footprintFailed")), nullptr);
}

// A record that cannot be read is not drawn from the list's row as if read:
// the failure with its reason and "重新加载", which shows the record.
TEST_F(DetailFlow, ARecordThatCannotBeReadShowsTheFailureNotTheRow)
{
    const Customer customer = regular();
    // One round for each way a read can fail, each with a fresh pane, so that nothing drawn in one
    // round can satisfy the next.
    for (const test::ReadFailure &f : test::readFailures(R"(7)")) {
        SCOPED_TRACE(f.how);
        faults().add(QStringLiteral("/customer/detail"), f.fault);
        CustomerDetailPane pane({}, customer);
        pane.resize(1318, 720);
        pane.show();
        CustomerDetailController *detail = pane.controller();
        // Waits on the detail read alone; the two lists of the page have their own reads and are
        // not part of this test.
        ASSERT_TRUE(waitFor([detail] { return detail->detailFailed(); }));
        QApplication::processEvents();
        auto *failed = pane.findChild<ReadFailedView *>(QStringLiteral("detailBaseFailed"));
        ASSERT_TRUE(failed && failed->isVisibleTo(&pane));
        EXPECT_EQ(failed->reason(), f.reason);
        // The pane was built from the register's row and so knows the nickname from the start.
        // Showing it now would present the row's data as the record that could not be read.
        for (const QLabel *label : pane.findChildren<QLabel *>())
            EXPECT_FALSE(label->text() == customer.nickname && label->isVisibleTo(&pane)) << "the row drawn as the record";
        // Polled, since the notice may come a little after the failed state. Each poll takes the
        // bars it finds, so the wait ends on the poll that sees this one.
        EXPECT_TRUE(waitFor([&] { return bars(&pane).contains(QStringLiteral("失败：|") + f.reason); }));
        failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
        ASSERT_TRUE(waitFor([detail] { return !detail->detailFailed(); }));
        QApplication::processEvents();
        EXPECT_EQ(pane.findChild<ReadFailedView *>(QStringLiteral("detailBaseFailed")), nullptr);
        // After the retry the same label search must succeed. This also gives the check above its
        // weight: the nickname really is drawn as a label once the record has been read.
        bool named = false;
        for (const QLabel *label : pane.findChildren<QLabel *>())
            named = named || (label->text() == customer.nickname && label->isVisibleTo(&pane));
        EXPECT_TRUE(named);
    }
}

// Follows one page from opening to the end of its lists and back: the four requests it sends, the
// paging of records and footprints, and the reset on a reload.
TEST_F(DetailFlow, ReadsTheCustomerItsPlansAndBothListsTwentyAPage)
{
    const Customer customer = regular();
    // 41 records need three pages (20, 20 and 1), so the paging loop below runs at least twice and
    // reaches a short page.
    ASSERT_GE(customer.countSummary, 41) << "the seed holds regulars with long histories";
    const QByteArray id = QByteArray::number(*customer.id);
    // Cleared before the pane is built, because building it already starts the reads whose queries
    // are checked.
    requestLog().clear();
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    settleRequests(200);
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/detail")).query, "id=" + id);
    EXPECT_EQ(lastRequest(QStringLiteral("/plan/count/customer")).query, "customerId=" + id);
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/consume/record/list")).query,
              "offset=0&limit=20&customerId=" + id);
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/user/footprint/list")).query,
              "offset=0&limit=20&customerId=" + id);
    CustomerDetailController *detail = pane.controller();
    EXPECT_EQ(detail->consumeList()->size(), 20);
    EXPECT_TRUE(detail->consumeHasMore());
    EXPECT_TRUE(pane.consumeMoreButton()->isVisibleTo(&pane));
    EXPECT_TRUE(pane.planCard()->isVisibleTo(&pane));
    EXPECT_TRUE(pane.baseTexts().contains(customer.nickname));
    // Taken at two window sizes to be looked at by a person; the pictures are not compared here.
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        pane.resize(size);
        QApplication::processEvents();
        saveShot(&pane, shotPath(QStringLiteral("detail_%1x%2").arg(size.width()).arg(size.height())));
    }

    // Pages of 20 until a short one; the end line then closes the list.
    while (detail->consumeHasMore()) {
        // Read before the click, as the offset moves on with the page that the click loads.
        const qint64 offset = detail->consumeOffset();
        pane.consumeMoreButton()->click();
        // Checked before the event loop runs again, so the answer cannot have been handled yet:
        // the button has to be disabled by the click itself.
        EXPECT_FALSE(pane.consumeMoreButton()->isEnabled()) << "one page read at a time";
        ASSERT_TRUE(waitFor([detail] { return !detail->consumeLoading(); }, 10000));
        EXPECT_EQ(lastRequest(QStringLiteral("/customer/consume/record/list")).query,
                  "offset=" + QByteArray::number(offset) + "&limit=20&customerId=" + id);
    }
    // The loaded rows must add up to the customer's own total, which shows that no page was
    // skipped or read twice.
    EXPECT_EQ(detail->consumeList()->size(), detail->srcCustomer().countSummary);
    QApplication::processEvents(); // rows added to a shown list show on the next turn
    EXPECT_TRUE(pane.consumeTexts().contains(QStringLiteral("我来组成底部~")));
    EXPECT_FALSE(pane.consumeMoreButton()->isVisibleTo(&pane));
    // Only records entered by hand offer "删除".
    int links = 0;
    // The header's own "删除" (the customer) is a CommonButton, not a record's link.
    for (const QPushButton *button : pane.findChildren<QPushButton *>())
        links += button->text() == QStringLiteral("删除") && !qobject_cast<const CommonButton *>(button)
                         && button->isVisibleTo(&pane)
                     ? 1
                     : 0;
    // consumeWay 2 marks a record entered by hand; its rows are counted to compare with the delete
    // links found above.
    int byHand = 0;
    for (const CustomerConsumeRecord &record : *detail->consumeList())
        byHand += record.consumeWay == 2 ? 1 : 0;
    EXPECT_EQ(links, byHand);
    // Some records must come from elsewhere, or the equality above would also hold if every row
    // had a delete link.
    EXPECT_LT(byHand, detail->consumeList()->size());

    // Footprints: 20 a page through the timeline's own button.
    EXPECT_EQ(detail->footprintList().size(), 20);
    // The button belongs to the timeline and may be missing, so the pointer is checked before it
    // is clicked.
    ASSERT_NE(pane.footprintMoreButton(), nullptr);
    pane.footprintMoreButton()->click();
    ASSERT_TRUE(waitFor([detail] { return !detail->footprintLoading(); }, 10000));
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/user/footprint/list")).query,
              "offset=20&limit=20&customerId=" + id);
    EXPECT_EQ(detail->footprintList().size(), 40);

    // "刷新" starts both lists over.
    detail->reload();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 10000));
    // The 40 footprints and the full record list from above are dropped for a first page each; the
    // reload does not read as many rows as were shown.
    EXPECT_EQ(detail->consumeList()->size(), 20);
    EXPECT_EQ(detail->footprintList().size(), 20);
}

// Adds a record through the dialog and deletes it again, checking after each step the request, the
// notice, the customer's totals, the page's list and the register's row. It then tries to delete a
// record that was not entered by hand.
TEST_F(DetailFlow, HandEnteredRecordsAreAddedAndDeletedAndTheRegisterFollows)
{
    const Customer customer = regular();
    // The register shows the most consumption first, so it holds this customer.
    bool sorted = false;
    // Sorting brings the customer with the most records into the part of the register that is
    // loaded; without it the row checked below might not be there.
    listLease->toggleSort(CustomerSearchSortEnum::countSort, [&sorted] { sorted = true; });
    ASSERT_TRUE(waitFor([&sorted] { return sorted; }, 10000));
    ASSERT_NE(held(*customer.id), nullptr);
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    settleRequests(200);
    CustomerDetailController *detail = pane.controller();
    // The totals are taken from the record the page has read, so that the later "+ 1" compares two
    // backend answers and not an older list row.
    const qint64 count = detail->srcCustomer().countSummary;
    const qint64 amount = detail->srcCustomer().amountSummary;
    const QList<CustomerDataDic> types = summaryLease->consumeTypesForSaveConsume();
    ASSERT_FALSE(types.isEmpty());
    // Types up to kSystemIdMax belong to the system. The dialog fills its box from this list, so
    // its count below has to match these types exactly.
    for (const CustomerDataDic &type : types)
        EXPECT_GT(*type.id, CustomerSummaryController::kSystemIdMax) << "system types are never offered";

    pane.addRecord();
    auto *dialog = pane.findChild<CustomerConsumeEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->typeBox()->count(), types.size());
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        pane.resize(size);
        QApplication::processEvents();
        saveShot(&pane, shotPath(QStringLiteral("consume_dialog_%1x%2").arg(size.width()).arg(size.height())));
    }
    // Checks first: nothing typed gives both messages and sends nothing.
    requestLog().clear();
    // The log cleared just before is not looked at until the form is complete, so the check
    // further down covers both refused saves.
    dialog->save();
    EXPECT_EQ(dialog->titleError(), QStringLiteral("标题不能为空"));
    EXPECT_EQ(dialog->amountError(), QStringLiteral("金额需要大于0"));
    typeInto(dialog->titleBox(), QStringLiteral("婚纱照拍摄"));
    // Real key events are used here, since a length limit applied to typing would be passed by
    // setText. "1288.005" is exactly eight characters, so the 9 typed next must be dropped.
    QTest::keyClicks(dialog->amountBox(), QStringLiteral("1288.005"));
    EXPECT_EQ(dialog->amountBox()->text(), QStringLiteral("1288.005")) << "eight characters at most";
    QTest::keyClicks(dialog->amountBox(), QStringLiteral("9"));
    EXPECT_EQ(dialog->amountBox()->text(), QStringLiteral("1288.005"));
    // The third decimal is cut: 1288.005 yuan become 128800 cents, the amount expected in the
    // request body.
    EXPECT_EQ(CustomerConsumeForm::record().amount, 128800);
    // Title and amount now pass their own checks, so this save gets as far as the completeness
    // check and fails there on the missing time and type.
    dialog->save();
    EXPECT_EQ(bars(&pane), QStringList{QStringLiteral("请完善必要信息|")}) << "no time and no type yet";
    // The time is picked first and gets today's date; the date picked next moves it two days back
    // and keeps 15:20. The moment expected in the body is that combination.
    dialog->pickTime(QDateTime(QDate::currentDate(), QTime(15, 20)));
    dialog->pickDate(QDateTime(QDate::currentDate().addDays(-2), QTime(0, 0)));
    // setCurrentIndex does not emit activated, which Qt sends for a choice made by the user, so
    // the signal is sent by hand for the dialog to take over the type.
    dialog->typeBox()->setCurrentIndex(0);
    emit dialog->typeBox()->activated(0);
    settleRequests(100);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/consume/record/create/manual")).isEmpty());

    const qint64 when = QDateTime(QDate::currentDate().addDays(-2), QTime(15, 20)).toMSecsSinceEpoch();
    std::optional<CustomerConsumeRecord> created;
    // The dialog is the context object, so the connection ends with it, and the result is kept
    // outside the dialog.
    QObject::connect(dialog, &CustomerConsumeEditDialog::saved, dialog, [&created](const CustomerConsumeRecord &r) { created = r; });
    dialog->save();
    // The second call comes before the event loop runs, so it meets a save that is still under way
    // and must send nothing.
    dialog->save();
    ASSERT_TRUE(waitFor([&created] { return created.has_value(); }, 10000));
    settleRequests(200);
    const auto posts = requestLog().forPath(QStringLiteral("/customer/consume/record/create/manual"));
    ASSERT_EQ(posts.size(), 1) << "a second press while saving sends nothing";
    const nlohmann::ordered_json sent = posts.first().json();
    // The dump compares the order of the keys as well as the values, as ordered_json keeps
    // insertion order. Unset fields of a record are sent as null and a new record has id 0, unlike
    // the customer bodies below, which leave unset fields out.
    EXPECT_EQ(sent.dump(), nlohmann::ordered_json({{"customerId", *customer.id},
                                                   {"id", 0},
                                                   {"title", "婚纱照拍摄"},
                                                   {"consumeWay", nullptr},
                                                   {"consumeType", *types.first().id},
                                                   {"consumeTypeName", types.first().name->toStdString()},
                                                   {"amount", 128800},
                                                   {"consumeTime", when},
                                                   {"updateTime", nullptr}})
                               .dump());
    EXPECT_EQ(bars(&pane), QStringList{QStringLiteral("成功|")});
    // The request sent consumeWay as null; the 2 comes from the backend, and it is what makes the
    // new record deletable.
    EXPECT_EQ(created->consumeWay, 2);
    EXPECT_FALSE(CustomerConsumeForm::record().title.has_value()) << "a saved form starts empty";
    // The saved signal comes before the page has read its totals again, so the new count has to be
    // waited for.
    ASSERT_TRUE(waitFor([detail, count] { return detail->srcCustomer().countSummary == count + 1; }, 10000));
    EXPECT_EQ(detail->srcCustomer().amountSummary, amount + 128800);
    EXPECT_TRUE(std::any_of(detail->consumeList()->cbegin(), detail->consumeList()->cend(),
                            [&](const CustomerConsumeRecord &r) { return r.id == created->id; }))
        << "the records read again hold it";
    ASSERT_NE(held(*customer.id), nullptr);
    EXPECT_EQ(held(*customer.id)->countSummary, count + 1) << "the register's row follows";
    EXPECT_TRUE(pane.consumeTexts().first().contains(QStringLiteral("%1单").arg(count + 1)));

    // Deleting it: the request and the totals again.
    while (detail->consumeHasMore()) {
        detail->loadMoreConsumeList();
        ASSERT_TRUE(waitFor([detail] { return !detail->consumeLoading(); }, 10000));
    }
    requestLog().clear();
    pane.deleteRecordNow(*created);
    ASSERT_TRUE(waitFor([detail, count] { return detail->srcCustomer().countSummary == count; }, 10000));
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/consume/record/del/manual")).query,
              "customerId=" + QByteArray::number(*customer.id) + "&id=" + QByteArray::number(*created->id));
    EXPECT_EQ(bars(&pane), QStringList{QStringLiteral("删除消费记录成功|")});
    // The totals and the record list come from separate reads, so the old count being back does
    // not mean that the list is. Both the write and the list read are waited for before paging on.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
    ASSERT_TRUE(waitFor([detail] { return !detail->consumeLoading(); }, 10000));
    // The absence of the record can be told only from the whole list; on the first page alone it
    // might just be further down.
    while (detail->consumeHasMore()) {
        detail->loadMoreConsumeList();
        ASSERT_TRUE(waitFor([detail] { return !detail->consumeLoading(); }, 10000));
    }
    EXPECT_FALSE(std::any_of(detail->consumeList()->cbegin(), detail->consumeList()->cend(),
                             [&](const CustomerConsumeRecord &r) { return r.id == created->id; }));
    // A record the backend did not enter by hand is refused with its message.
    CustomerConsumeRecord kept;
    // Keeps the last match. Any record not entered by hand will do, as the backend refuses to
    // delete it.
    for (const CustomerConsumeRecord &record : *detail->consumeList())
        if (record.consumeWay != 2)
            kept = record;
    ASSERT_TRUE(kept.id.has_value());
    const auto before = detail->consumeList()->size();
    // Empties the fixture's recorded notices so that the list compared below holds nothing but
    // this refusal.
    ServiceFixture::bars.clear();
    pane.deleteRecordNow(kept);
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
    ASSERT_TRUE(waitFor([detail] { return !detail->consumeLoading(); }, 10000));
    settleRequests(200);
    // The refusal is told once, with the backend's own message under the service's failure title.
    // The page adds no bar of its own, which the next check confirms.
    EXPECT_EQ(ServiceFixture::bars, (QList<Bar>{Bar{QStringLiteral("失败："), QStringLiteral("只能删除手动录入的消费记录")}}));
    EXPECT_TRUE(bars(&pane).isEmpty()) << "no second failure text of the page's own";
    EXPECT_EQ(countRows(QStringLiteral("customer_consumes"), QStringLiteral("id = ?"), {*kept.id}), 1);
    EXPECT_EQ(detail->srcCustomer().countSummary, count) << "the totals read again are unchanged";
    // A refused delete still reads the list again from its start, so just the first page may be
    // left: with 45 rows before, 20 are enough here.
    EXPECT_GE(detail->consumeList()->size(), qMin<qsizetype>(before, CustomerDetailController::kPageSize))
        << "the records read again from their start";
}

// The typed values live in the static form and not in the dialog. A dialog that is merely closed
// leaves them for the next one, and so does a refused save, while cancel empties the form.
TEST_F(DetailFlow, TheConsumptionFormOutlivesEscButNotCancelAndRefusalsKeepIt)
{
    const Customer customer = regular();
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    // record() gives access to the shared record itself, so the form can be filled before any
    // dialog exists.
    CustomerConsumeForm::record().title = QStringLiteral("写真");
    CustomerConsumeForm::record().amount = 29;
    CustomerConsumeForm::record().consumeTime = QDateTime::currentMSecsSinceEpoch();
    CustomerConsumeForm::record().consumeType = 10001; // a channel id, not a consumption type
    {
        // The dialog is built after the form was filled and shows its values: 29 cents appear as
        // "0.29". It goes out of scope at the end of the block without cancel being called, which
        // stands for closing it with Esc.
        CustomerConsumeEditDialog dialog(pane.controller());
        EXPECT_EQ(dialog.titleBox()->text(), QStringLiteral("写真"));
        EXPECT_EQ(dialog.amountBox()->text(), QStringLiteral("0.29"));
        dialog.resize(520, 360);
        dialog.show();
        saveShot(&dialog, shotPath(QStringLiteral("consume_dialog")));
        requestLog().clear();
        // The local checks pass, since the type is not 0 and title, amount and time are set, so
        // the refusal has to come from the backend.
        dialog.save();
        ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/customer/consume/record/create/manual")).isEmpty(); }, 10000));
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
        settleRequests(200);
        ASSERT_EQ(ServiceFixture::bars.size(), 1);
        EXPECT_EQ(ServiceFixture::bars.first().title, QStringLiteral("失败："));
        EXPECT_TRUE(bars(&dialog).isEmpty()) << "the refusal is told once";
        // After a refusal the user must be able to correct the form and press again.
        EXPECT_TRUE(dialog.saveButton()->isEnabled());
    }
    EXPECT_EQ(CustomerConsumeForm::record().title, QStringLiteral("写真")) << "a refused save keeps the values";
    // Built from the form alone, as the dialog that took the refusal no longer exists.
    CustomerConsumeEditDialog again(pane.controller());
    EXPECT_EQ(again.titleBox()->text(), QStringLiteral("写真"));
    again.cancel();
    EXPECT_FALSE(CustomerConsumeForm::record().title.has_value());
    // A third dialog shows that cancel emptied the shared form and not just the boxes of the
    // dialog it was pressed in.
    CustomerConsumeEditDialog empty(pane.controller());
    EXPECT_TRUE(empty.titleBox()->text().isEmpty());
    EXPECT_TRUE(empty.amountBox()->text().isEmpty());
}

// A consumption record whose answer was lost is looked for among the
// customer's records: stored, the dialog ends as saved; not stored, it stays
// as typed and the next press stores it once.
TEST_F(DetailFlow, AConsumptionRecordOfUnknownOutcomeIsLookedForAndNeverTwinned)
{
    const Customer customer = regular();
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    settleRequests(200);
    const QList<CustomerDataDic> types = summaryLease->consumeTypesForSaveConsume();
    ASSERT_FALSE(types.isEmpty());
    // Counts the stored rows by title. The rounds use different titles, so the rows of one do not
    // enter the count of the other.
    const auto stored = [this](const QString &title) {
        return countRows(QStringLiteral("customer_consumes"), QStringLiteral("title = ?"), {title});
    };
    // One round has the record stored and its answer lost; in the other the request takes no
    // effect. The page cannot tell the two apart from the failed call, so it has to look in the
    // customer's records.
    for (const LostCreate &c : lostCreates(QStringLiteral("补拍费用"), QStringLiteral("加洗费用"))) {
        SCOPED_TRACE(c.name.toStdString());
        CustomerConsumeForm::reset();
        CustomerConsumeForm::record().title = c.name;
        CustomerConsumeForm::record().amount = 5000;
        CustomerConsumeForm::record().consumeTime = QDateTime(QDate::currentDate().addDays(-40), QTime(10, 0)).toMSecsSinceEpoch();
        CustomerConsumeForm::record().consumeType = types.first().id;
        // Built after the form has been filled, because the dialog takes its boxes' contents from
        // the form when it opens.
        CustomerConsumeEditDialog dialog(pane.controller());
        dialog.show();
        std::optional<CustomerConsumeRecord> created;
        QObject::connect(&dialog, &CustomerConsumeEditDialog::saved, &dialog,
                         [&created](const CustomerConsumeRecord &r) { created = r; });
        requestLog().clear();
        // Limited to one request, so the look-up that follows and the second save of the unstored
        // round are answered normally.
        faults().add(QStringLiteral("/customer/consume/record/create/manual"), c.fault, 1);
        dialog.save();
        dialog.save();
        EXPECT_FALSE(dialog.saveButton()->isEnabled()) << "no second press while the outcome is open";
        ASSERT_TRUE(waitFor([&] { return WriteRunner::running() == 0; }, 20000));
        settleRequests(200);
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/consume/record/create/manual")).size(), 1);
        EXPECT_EQ(stored(c.name), c.applied ? 1 : 0);
        // An empty form is the sign of a finished save, so the title must be gone exactly when the
        // record was stored.
        EXPECT_EQ(!CustomerConsumeForm::record().title.has_value(), c.applied) << "found, it ends as saved";
        if (c.applied)
            continue;
        EXPECT_EQ(dialog.titleBox()->text(), c.name) << "not stored, the form stays as typed";
        // Now that it is known that nothing was stored, the same press may send the record again,
        // and one row must result.
        dialog.save();
        ASSERT_TRUE(waitFor([&] { return created.has_value(); }, 20000));
        EXPECT_EQ(stored(c.name), 1);
    }
}

// Each box shows what was picked in it (not its "年-月-日" or "时"), and the
// record holds the same moment.
TEST_F(DetailFlow, TheConsumptionPickersShowWhatWasPicked)
{
    const Customer customer = regular();
    CustomerDetailPane pane({}, customer);
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&pane] { return loaded(pane); }, 20000));
    pane.addRecord();
    auto *dialog = pane.findChild<CustomerConsumeEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    MyTimePicker *time = dialog->timePicker();
    MyDatePicker *date = dialog->datePicker();
    // Before a pick the boxes show their placeholders, which the texts checked later have to
    // replace.
    EXPECT_EQ(time->fieldText(), QStringLiteral("时"));
    EXPECT_EQ(date->fieldText(), QStringLiteral("年-月-日"));

    QTest::mouseClick(time->field(), Qt::LeftButton);
    ASSERT_TRUE(time->isOpen());
    // The wheel counts from 0 and its hours from 1, so index 14 stands for 15时. The move is
    // animated, hence the wait for the edited time to reach that hour.
    time->hourWheel()->animateTo(14); // 15时
    ASSERT_TRUE(waitFor([&] { return time->editedTime()->time().hour() == 15; }));
    // Copied while the popup is open. The minute was not touched, so the expected text takes
    // whatever minute the picker started with.
    const QDateTime pickedTime = *time->editedTime();
    QTest::mouseClick(time->popup()->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !time->isOpen(); }));
    EXPECT_EQ(time->fieldText(), MyTimePicker::getString(15, pickedTime.time().minute()));

    QTest::mouseClick(date->field(), Qt::LeftButton);
    ASSERT_TRUE(date->isOpen());
    PickerWheel *day = date->wheel(DatePickerField::day);
    // Moves to a day other than the current one, whichever that is, so that accepting the popup is
    // a real change: from index 0 to 1, otherwise to 0.
    day->animateTo(day->current() == 0 ? 1 : 0);
    QApplication::processEvents();
    QTest::mouseClick(date->popup()->acceptButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !date->isOpen(); }));
    // The form's record is taken as the reference: both boxes must agree with the moment that
    // would be saved, not just with what the wheels showed.
    const QDateTime held = QDateTime::fromMSecsSinceEpoch(*CustomerConsumeForm::record().consumeTime);
    // Month and day are shown without leading zeros, as in 2026-3-5.
    EXPECT_EQ(date->fieldText(), QStringLiteral("%1-%2-%3").arg(held.date().year()).arg(held.date().month()).arg(held.date().day()));
    // The date was picked after the time and must have kept the hour, as withDate does.
    EXPECT_EQ(held.time().hour(), 15);
    ASSERT_TRUE(waitFor([&] { return time->fieldText() == MyTimePicker::getString(15, held.time().minute()); }));
    // Cancel also empties the shared form, which now holds a picked moment.
    dialog->cancel();
}

// Two pages open at the same time must not share a controller, and a delete made in one must reach
// the register's list that both were opened from.
TEST_F(DetailFlow, EachPageOwnsItsControllerAndDeletesReachTheOpeningList)
{
    // Removed before the panes are built, so that they find no main controller and leave out the
    // plan count and its card.
    Registry::shared().remove<MainController>();
    // A copy of the list, so the customers at these positions stay available after the register
    // has lost one of them.
    const QList<Customer> all = listLease->customers();
    ASSERT_GE(all.size(), 3);
    requestLog().clear();
    // Held by pointer so that this page can be destroyed while the other one stays open. It is
    // never shown, and it still has to load.
    auto first = std::make_unique<CustomerDetailPane>(QString(), all.at(1));
    CustomerDetailPane second({}, all.at(2));
    second.resize(1318, 720);
    second.show();
    ASSERT_TRUE(waitFor([&] { return loaded(*first) && loaded(second); }, 20000));
    settleRequests(200);
    EXPECT_NE(first->controller(), second.controller());
    EXPECT_EQ(first->controller()->srcCustomer().id, all.at(1).id);
    EXPECT_EQ(second.controller()->srcCustomer().id, all.at(2).id);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/plan/count/customer")).isEmpty())
        << "no plan count without the permission";
    EXPECT_FALSE(second.planCard()->isVisibleTo(&second));
    // The first pane is not on screen, but isVisibleTo still tells whether its card would show
    // with it.
    for (const CustomerDetailPane *pane : {first.get(), &second})
        EXPECT_EQ(pane->fieldsCard()->isVisibleTo(pane),
                  !pane->controller()->srcCustomer().extFields.value_or(QList<CustomerDataDic>()).isEmpty())
            << "the custom fields card only with fields";
    // A QPointer turns null when its object is deleted, which makes the end of the controller
    // observable after the page is gone.
    QPointer<CustomerDetailController> firstController(first->controller());
    first.reset();
    EXPECT_TRUE(firstController.isNull()) << "the page's controller goes with it";
    ASSERT_NE(second.controller(), nullptr);
    EXPECT_EQ(second.controller()->customerController(), listLease.get());

    bool closed = false;
    QObject::connect(&second, &CustomerDetailPane::closeRequested, &second, [&closed] { closed = true; });
    // Taken from the copied list before the delete, since the id is needed afterwards for the
    // query and the look-up.
    const qint64 id = *all.at(2).id;
    second.deleteNow();
    ASSERT_TRUE(waitFor([&closed] { return closed; }, 10000));
    EXPECT_EQ(lastRequest(QStringLiteral("/customer/delete")).query, "id=" + QByteArray::number(id));
    EXPECT_EQ(held(id), nullptr) << "the register's list loses the customer";
    EXPECT_EQ(bars(&second), QStringList{QStringLiteral("成功|")});

    // "编辑" of a customer deleted elsewhere opens nothing.
    second.edit();
    settleRequests(300);
    // The page's own notice has the title "失败" without the colon that the service's failure
    // notices carry.
    EXPECT_EQ(bars(&second), QStringList{QStringLiteral("失败|请确认客户是否被删除或合并")});
    EXPECT_EQ(second.findChild<CustomerEditDialog *>(), nullptr);
}

// A delete whose answer was lost: the customer is read again; gone, the
// page ends as after the delete and the register loses it; a delete that
// did not arrive leaves the page with its reason.
TEST_F(DetailFlow, ADeleteOfUnknownOutcomeEndsAsDeletedOnlyOnceTheCustomerIsGone)
{
    const QList<Customer> all = listLease->customers();
    ASSERT_GE(all.size(), 4);
    // The first round deletes in the backend and drops the connection afterwards; the second drops
    // it before anything is applied. Rows 3 and 2 refer to the copied list, so the first round's
    // delete does not shift the second's customer.
    const struct
    {
        int row;
        Fault fault;
        bool applied;
    } cases[] = {{3, Fault::afterApplying(Fault::closeConnection()), true}, {2, Fault::closeConnection(), false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.applied);
        const qint64 id = *all.at(c.row).id;
        CustomerDetailPane pane({}, all.at(c.row));
        pane.resize(1318, 720);
        pane.show();
        ASSERT_TRUE(waitFor([&] { return loaded(pane); }, 20000));
        settleRequests(200);
        bool closed = false;
        QObject::connect(&pane, &CustomerDetailPane::closeRequested, &pane, [&closed] { closed = true; });
        // A DELETE goes once more after a lost answer: both answers are lost.
        faults().add(QStringLiteral("/customer/delete"), c.fault, 2);
        // Opening the page has made its own requests by now; the log, the warnings and the bars
        // are emptied so that what follows belongs to the delete.
        requestLog().clear();
        warnings.clear();
        ServiceFixture::bars.clear();
        pane.deleteNow();
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
        settleRequests(300);
        // The page, the register and the database must agree on whether the customer still exists.
        // The page may close only if the delete was in fact applied.
        EXPECT_EQ(closed, c.applied);
        EXPECT_EQ(held(id) == nullptr, c.applied) << "the register holds what the backend holds";
        EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("id = ?"), {id}), c.applied ? 0 : 1);
        if (c.applied) {
            // A confirmed outcome is told by a warning and no failure bar, while a delete that did
            // not arrive gives the failure bar and no warning.
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
            EXPECT_TRUE(ServiceFixture::bars.isEmpty());
        } else {
            EXPECT_TRUE(warnings.isEmpty());
            EXPECT_EQ(ServiceFixture::bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
        }
        EXPECT_TRUE(bars(&pane).isEmpty()) << "no text of the page's own besides the write's";
    }
}

// A delete whose answer is slow to come waits behind the loading dialog (the
// detail page's 删除 cannot be pressed again meanwhile), and the dialog
// closes when the time limit ends it; the press goes out once (with the
// HTTP base's one repeat of a DELETE).
TEST_F(DetailFlow, ADeleteWaitsBehindTheLoadingUntilItsAnswer)
{
    using namespace std::chrono_literals;
    const QList<Customer> all = listLease->customers();
    ASSERT_GE(all.size(), 2);
    CustomerDetailPane pane({}, all.at(1));
    pane.resize(1318, 720);
    pane.show();
    ASSERT_TRUE(waitFor([&] { return loaded(pane); }, 20000));
    settleRequests(200);
    // The wait opens over the page in view.
    const auto waiting = [this] {
        // Counts visible dialogs rather than existing ones, as a closed dialog may stay a child of
        // the page until its deletion is handled.
        int shown = 0;
        for (const LoadingDialog *dialog : page->findChildren<LoadingDialog *>())
            shown += dialog->isVisible() ? 1 : 0;
        return shown;
    };
    // Keeps the test short: two unanswered attempts at 400 ms take about 0.8 s, well within the
    // ten seconds waited below.
    BaseService::setRequestTimeout(400ms);
    faults().add(QStringLiteral("/customer/delete"), Fault::lostAnswer(), 2);
    requestLog().clear();
    pane.deleteNow();
    // Checked right after the call, without running the event loop: the dialog has to be up before
    // the user could press again.
    EXPECT_EQ(waiting(), 1);
    ASSERT_TRUE(waitFor([&] { return waiting() == 0; }, 10000));
    settleRequests(300);
    // The HTTP base sends a DELETE once more after a time-out (it does the
    // same twice); the press is never sent again.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/delete")).size(), 2);
}

// Adds the edit controller's side: reading a customer into it, and saving while catching the body
// that was sent. The tests either drive the controller directly or open its dialog over the page.
class DetailEdit : public DetailFlow
{
protected:
    // The customer read afresh into the edit controller.
    void load(qint64 id)
    {
        bool done = false;
        editLease->loadCustomerDetail(id, [&done] { done = true; });
        // A fatal assertion here ends this helper and not the calling test, which then goes on
        // with whatever the controller holds.
        ASSERT_TRUE(waitFor([&done] { return done; }, 10000));
        ASSERT_FALSE(editLease->isCustomerNone());
    }
    // Saves what the edit controller holds and returns the last body sent to the given path, or a
    // null value if nothing was sent there. The controller's mode decides between update and
    // create, so the path has to match it. The check inside is an EXPECT, because a fatal
    // assertion cannot be used in a function that returns a value.
    nlohmann::ordered_json saveAndTakeBody(const QString &path, Written<Customer> *answer = nullptr)
    {
        requestLog().clear();
        bool done = false;
        Written<Customer> result;
        const auto finished = [&](const Written<Customer> &written) {
            result = written;
            done = true;
        };
        if (editLease->isUpdate())
            editLease->updateCustomer(finished);
        else
            editLease->createCustomer(finished);
        EXPECT_TRUE(waitFor([&done] { return done; }, 10000));
        // The caller may leave the answer out when only the body matters.
        if (answer)
            *answer = result;
        const auto posts = requestLog().forPath(path);
        return posts.isEmpty() ? nlohmann::ordered_json() : posts.last().json();
    }
};

// The body is built from the dictionary's entries and not copied from the customer: order and
// membership follow what the dialog offers, and empty values are left out.
TEST_F(DetailEdit, SavedBodiesKeepOnlyOfferedEntriesInTheDictionarysOrder)
{
    const QList<CustomerDataDic> tags = summaryLease->tagsForSaveCustomer();
    const QList<CustomerDataDic> fields = summaryLease->extFieldsForSaveCustomer();
    ASSERT_GE(tags.size(), 3);
    ASSERT_FALSE(fields.isEmpty());
    Customer target;
    // Takes the last customer with at least two tags, so that the second part has tags to remove.
    for (const Customer &customer : listLease->customers())
        if (customer.id && customer.tags && customer.tags->size() >= 2)
            target = customer;
    ASSERT_TRUE(target.id.has_value());
    load(*target.id);
    // A reference to the customer held by the edit controller; what is written through it is what
    // the save sends.
    Customer &edited = editLease->customer();
    // Chosen in reverse, plus a system entry the dialog never offers.
    edited.tags = QList<CustomerDataDic>();
    editLease->toggleTag(tags.at(2));
    editLease->toggleTag(tags.at(0));
    CustomerDataDic system;
    system.id = 3;
    system.name = QStringLiteral("系统标签");
    edited.tags->append(system);
    CustomerDataDic text;
    // Finds a field that takes free text, as the other forms could not be set and emptied with a
    // plain string.
    for (const CustomerDataDic &field : fields)
        if (field.form == QStringLiteral("string") || field.form == QStringLiteral("text"))
            text = field;
    ASSERT_TRUE(text.id.has_value());
    // Setting and then emptying the field is the case of interest: the entry it made must leave
    // the body instead of going out with an empty value.
    editLease->setExtFieldText(text, QStringLiteral("值"));
    editLease->setExtFieldText(text, QString());
    edited.avatar = QStringLiteral("https://cdn.example/avatar.png");
    edited.countSummary = 77;
    Written<Customer> answer;
    const nlohmann::ordered_json body = saveAndTakeBody(QStringLiteral("/customer/update"), &answer);
    ASSERT_TRUE(body.contains("tags"));
    ASSERT_EQ(body["tags"].size(), 2u);
    // Chosen as 2 and then 0, the tags go out as 0 and then 2, and the system entry is dropped,
    // which gives the size of 2. Tag ids are sent as strings, unlike the customer's colour mark.
    EXPECT_EQ(body["tags"][0]["id"], QString::number(*tags.at(0).id).toStdString());
    EXPECT_EQ(body["tags"][1]["id"], QString::number(*tags.at(2).id).toStdString());
    // The key may be missing altogether when no field is left, so an empty array stands in for it.
    for (const auto &field : body.value("extFields", nlohmann::ordered_json::array()))
        EXPECT_NE(field["id"], QString::number(*text.id).toStdString()) << "an emptied field is not sent";
    // A search through the whole text of the body, nested entries included: unset values are left
    // out rather than sent as null.
    EXPECT_FALSE(body.dump().find("null") != std::string::npos) << body.dump();
    ASSERT_EQ(answer.ending, WriteEnding::Done);
    ASSERT_TRUE(answer.value.has_value());
    EXPECT_EQ(answer.value->avatar, QStringLiteral("https://cdn.example/avatar.png"));
    EXPECT_EQ(answer.value->countSummary, 77) << "the edited totals stay whatever the backend answered";

    // Every tag removed: no "tags" key at all.
    load(*target.id);
    // value_or hands out a copy, so the loop is not disturbed while toggling takes the tags out of
    // the customer's own list.
    for (const CustomerDataDic &tag : editLease->customer().tags.value_or(QList<CustomerDataDic>()))
        editLease->toggleTag(tag);
    const nlohmann::ordered_json bare = saveAndTakeBody(QStringLiteral("/customer/update"));
    EXPECT_FALSE(bare.contains("tags")) << bare.dump();
    EXPECT_TRUE(bare.contains("id"));

    // Clicking the chosen gender or mark again clears it.
    editLease->customer().gender.reset();
    // Starts from no gender, so that the first click sets it and the second one clears it.
    editLease->clickGender(1);
    EXPECT_EQ(editLease->customer().gender, 1);
    editLease->clickGender(1);
    EXPECT_FALSE(editLease->customer().gender.has_value());
    editLease->clickColorMark(10050);
    editLease->clickColorMark(10050);
    EXPECT_FALSE(editLease->customer().colorMark.has_value());
}

// A click on a gender, a mark or a tag sets the controls already shown:
// the same buttons show what the customer holds, and the tag button the
// open menu hangs from stays.
TEST_F(DetailEdit, TheDialogsControlsStayAndShowWhatTheCustomerHolds)
{
    page->show();
    CustomerPane::screens().create(page.get());
    auto *dialog = page->findChild<CustomerEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    // Rows are looked up by the group key that the edit controller makes from the field's name.
    QWidget *genderRow = dialog->row(CustomerEditController::group(QStringLiteral("gender")));
    ASSERT_NE(genderRow, nullptr);
    // QPointers show whether a button was deleted. Comparing addresses would not be enough, as a
    // rebuilt button could be given the old one's address.
    QList<QPointer<QPushButton>> genders;
    for (QPushButton *button : genderRow->findChildren<QPushButton *>())
        genders.append(button);
    ASSERT_EQ(genders.size(), 3);
    const QPointer<QPushButton> tagButton = dialog->tagButton();
    // Opened before any change, because rebuilding the tag button would take away the widget the
    // open menu hangs from.
    dialog->openTagMenu();
    ASSERT_NE(dialog->tagMenu(), nullptr);
    const QList<CustomerDataDic> tags = summaryLease->tagsForSaveCustomer();
    ASSERT_GE(tags.size(), 2);
    // Both values are clicked in turn, so a button must be checked and later unchecked again. 1 is
    // 男 and 2 is 女, and the third button must stay unchecked in both rounds.
    for (const qint64 gender : {2, 1}) {
        editLease->clickGender(gender);
        for (const QPointer<QPushButton> &button : genders) {
            ASSERT_TRUE(button) << "the gender buttons stay";
            EXPECT_EQ(button->isChecked(), button->text() == (gender == 1 ? QStringLiteral("男") : QStringLiteral("女")))
                << button->text().toStdString();
        }
    }
    editLease->toggleTag(tags.at(0));
    editLease->toggleTag(tags.at(1));
    EXPECT_EQ(tagButton.data(), dialog->tagButton()) << "the button the menu hangs from stays";
    // The names are joined by a full-width comma, in the order of the dictionary, which is also
    // the order of the clicks here.
    EXPECT_EQ(dialog->tagButtonText(), QStringLiteral("已选择：") + *tags.at(0).name + QStringLiteral("，") + *tags.at(1).name);
    EXPECT_NE(dialog->tagMenu(), nullptr);
    dialog->tagMenu()->requestClose();
}

TEST_F(DetailEdit, TheDialogRegistersANewCustomerOnlyWithAName)
{
    page->show();
    CustomerPane::screens().create(page.get());
    auto *dialog = page->findChild<CustomerEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleText(), QStringLiteral("客户登记"));
    EXPECT_FALSE(editLease->isUpdate());
    requestLog().clear();
    // The name is still empty, so the save must end at the check and send nothing; the short wait
    // after it gives a wrongly sent request time to show up in the log.
    dialog->save();
    EXPECT_EQ(dialog->nameError(), QStringLiteral("姓名不能为空"));
    settleRequests(100);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/create")).isEmpty());

    typeInto(dialog->nameBox(), QStringLiteral("周一鸣"));
    QTest::keyClicks(dialog->phoneBox(), QStringLiteral("13900001234"));
    // The message goes as soon as a name is typed, without another save.
    EXPECT_TRUE(dialog->nameError().isEmpty());
    const QList<CustomerDataDic> tags = summaryLease->tagsForSaveCustomer();
    dialog->openTagMenu();
    ASSERT_NE(dialog->tagMenu(), nullptr);
    // Toggled on the controller while the menu is open; the button's text has to follow the
    // controller and not the menu's own clicks.
    editLease->toggleTag(tags.at(1));
    EXPECT_EQ(dialog->tagButtonText(), QStringLiteral("已选择：") + *tags.at(1).name);
    editLease->clickGender(2);
    const QList<CustomerDataDic> marks = summaryLease->colorMarkesForSaveCustomer();
    ASSERT_FALSE(marks.isEmpty());
    editLease->clickColorMark(*marks.first().id);
    // Closed before the pictures are taken, so that they show the dialog alone.
    dialog->tagMenu()->requestClose();
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        page->resize(size);
        QApplication::processEvents();
        saveShot(page.get(), shotPath(QStringLiteral("edit_dialog_%1x%2").arg(size.width()).arg(size.height())));
    }

    dialog->save();
    // The register reads itself again and shows the new customer.
    ASSERT_TRUE(waitFor([&] {
        return !listLease->isLoading() && WriteRunner::running() == 0
               && std::any_of(listLease->customers().cbegin(), listLease->customers().cend(),
                              [](const Customer &c) { return c.nickname == QStringLiteral("周一鸣"); });
    }, 10000));
    const nlohmann::ordered_json body = lastRequest(QStringLiteral("/customer/create")).json();
    // Compares key order and values in one go. Fields that were not filled in are missing rather
    // than null, while both totals go out as 0 for a new customer.
    EXPECT_EQ(body.dump(), nlohmann::ordered_json({{"nickname", "周一鸣"},
                                                   {"mobileNum", "13900001234"},
                                                   {"gender", 2},
                                                   {"countSummary", 0},
                                                   {"amountSummary", 0},
                                                   {"colorMark", *marks.first().id},
                                                   {"tags", {{{"id", QString::number(*tags.at(1).id).toStdString()},
                                                              {"name", tags.at(1).name->toStdString()}}}}})
                               .dump());
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 1);
}

// A number or a name that comes with characters nobody sees (a zero-width
// space, a word joiner, a direction mark) is taken without them, typed or
// pasted, before the form checks it: the box shows the digits it holds and
// the register stores them.
TEST_F(DetailEdit, APhoneAndANameWithInvisibleCharactersAreStoredAsTheirDigitsAndLetters)
{
    page->show();
    CustomerPane::screens().create(page.get());
    auto *dialog = page->findChild<CustomerEditDialog *>();
    ASSERT_NE(dialog, nullptr);
    const QString zeroWidth = QString(QChar(0x200b));
    // Committed by an input method, as Chinese is typed.
    dialog->nameBox()->setFocus();
    // An input method delivers text in a commit event and not in key presses, so this takes a
    // different way into the box than keyClicks does.
    QInputMethodEvent typed;
    typed.setCommitString(QStringLiteral("周") + zeroWidth + QStringLiteral("二") + QChar(0x200e));
    QApplication::sendEvent(dialog->nameBox(), &typed);
    EXPECT_EQ(dialog->nameBox()->text(), QStringLiteral("周二"));
    // Pasted with the keys.
    QGuiApplication::clipboard()->setText(QStringLiteral("139") + zeroWidth + QStringLiteral("0000") + QChar(0x2060)
                                          + QStringLiteral("4321") + QChar(0xfeff));
    dialog->phoneBox()->setFocus();
    QTest::keyClick(dialog->phoneBox(), Qt::Key_V, Qt::ControlModifier);
    // The paste held a zero-width space, a word joiner and a byte order mark between and after the
    // digits; 139, 0000 and 4321 must join to an eleven-digit number.
    EXPECT_EQ(dialog->phoneBox()->text(), QStringLiteral("13900004321"));
    // The controller must hold the cleaned number before the save, since the body is made from its
    // customer and not from the box.
    EXPECT_EQ(editLease->customer().mobileNum, QStringLiteral("13900004321"));

    const qint64 before = listLease->customers().size();
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return listLease->customers().size() == before + 1; }, 10000));
    const nlohmann::ordered_json body = lastRequest(QStringLiteral("/customer/create")).json();
    EXPECT_EQ(body["nickname"], "周二");
    EXPECT_EQ(body["mobileNum"], "13900004321");
    EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("nickname = ? AND mobile_num = ?"),
                        {QStringLiteral("周二"), QStringLiteral("13900004321")}),
              1);
}

// A create whose answer was lost: the register is read again for the name
// and number sent. Stored, the dialog ends as saved and a second press
// makes no twin; not stored, the dialog stays as typed and says so.
TEST_F(DetailEdit, ACreateOfUnknownOutcomeIsLookedForAndNeverTwinned)
{
    page->show();
    const auto stored = [this](const QString &name) {
        return countRows(QStringLiteral("customers"), QStringLiteral("nickname = ?"), {name});
    };
    // The first round stores the customer and loses the answer, the second one stores nothing.
    // Both start from a newly opened dialog.
    for (const LostCreate &c : lostCreates(QStringLiteral("周二鸣"), QStringLiteral("周三鸣"))) {
        const QString name = c.name;
        SCOPED_TRACE(name.toStdString());
        CustomerPane::screens().create(page.get());
        // The dialog may be deleted once it has closed, so it is held by a QPointer and the waits
        // below test it for null first.
        QPointer<CustomerEditDialog> dialog = page->findChild<CustomerEditDialog *>();
        ASSERT_TRUE(dialog);
        typeInto(dialog->nameBox(), name);
        QTest::keyClicks(dialog->phoneBox(), QStringLiteral("13900005678"));
        warnings.clear();
        requestLog().clear();
        faults().add(QStringLiteral("/customer/create"), c.fault, 1);
        dialog->save();
        // A second press while the first is still open; the request count further down shows that
        // it sent nothing.
        dialog->save();
        // Emptied before the event loop runs again, so what is recorded from here on comes from
        // the outcome and not from the second press.
        ServiceFixture::bars.clear();
        if (c.applied) {
            ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "found: ends as saved";
            EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
        } else {
            ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
            settleRequests(300);
            ASSERT_TRUE(dialog && dialog->isVisible()) << "not stored: the dialog stays";
            EXPECT_EQ(dialog->nameBox()->text(), name) << "with what was typed";
            EXPECT_EQ(ServiceFixture::bars, (QList<Bar>{Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()}}));
        }
        settleRequests(200);
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 1) << "no second create meanwhile";
        EXPECT_EQ(stored(name), c.applied ? 1 : 0);
        // Only the round that stored nothing still has its dialog open at this point.
        if (dialog && dialog->isVisible()) {
            // Sent again, it is stored once.
            dialog->save();
            ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000));
            EXPECT_EQ(stored(name), 1);
        }
    }
}

// A create whose answer was lost, and whose fresh read failed too: the
// outcome stays unknown, and the next "保存" looks before it sends, so the
// customer the first press registered is found rather than twinned.
TEST_F(DetailEdit, APressAfterAnUnsettledCreateLooksBeforeItSends)
{
    page->show();
    const QString name = QStringLiteral("周四鸣");
    CustomerPane::screens().create(page.get());
    QPointer<CustomerEditDialog> dialog = page->findChild<CustomerEditDialog *>();
    ASSERT_TRUE(dialog);
    typeInto(dialog->nameBox(), name);
    QTest::keyClicks(dialog->phoneBox(), QStringLiteral("13900005679"));
    requestLog().clear();
    // Both faults hold for one request. The create is applied but its answer is dropped, and the
    // read meant to settle it gets a 503, so the first press ends without knowing. The second
    // press then finds both paths working.
    faults().add(QStringLiteral("/customer/create"), Fault::afterApplying(Fault::closeConnection()), 1);
    faults().add(QStringLiteral("/customer/list"), Fault::httpStatus(503), 1);
    dialog->save();
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
    settleRequests(300);
    ASSERT_TRUE(dialog && dialog->isVisible()) << "still unknown: the dialog stays as typed";
    EXPECT_EQ(dialog->nameBox()->text(), name);
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "found on the second press";
    settleRequests(200);
    // Two presses but one create: the second press settled the matter with its look in the
    // register.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 1) << "never sent twice";
    EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("nickname = ?"), {name}), 1);
}

// The visible dialog of the type over the page (closed ones may linger
// until their deletion).
template <class T> T *shownOver(QWidget *page)
{
    T *found = nullptr;
    // Keeps the last visible match, or null when none is visible. findChild alone could return a
    // closed dialog that is still waiting to be deleted.
    for (T *widget : page->findChildren<T *>())
        if (widget->isVisible())
            found = widget;
    return found;
}

// 登记 over a backend that stores the customer and never answers: the user
// stops waiting, then presses 取消. The register's dialogs work on: another
// 登记 and an 编辑 → 保存 are saved at once, and the lost customer, once its
// request has ended, is found by a 登记 of the same name and number rather
// than registered twice.
TEST_F(DetailEdit, TheRegisterSavesAgainAfterALostRegistrationAndCancel)
{
    using namespace std::chrono_literals;
    page->show();
    const auto stored = [this](const QString &name) {
        return countRows(QStringLiteral("customers"), QStringLiteral("nickname = ?"), {name});
    };
    // Opens the dialog and fills in name and phone, without saving. The pointer is null if no
    // dialog came up, which the callers check before going on.
    const auto registerOne = [&](const QString &name, const QString &phone) -> QPointer<CustomerEditDialog> {
        CustomerPane::screens().create(page.get());
        QPointer<CustomerEditDialog> dialog = shownOver<CustomerEditDialog>(page.get());
        if (dialog) {
            typeInto(dialog->nameBox(), name);
            QTest::keyClicks(dialog->phoneBox(), phone);
        }
        return dialog;
    };
    // The delay is shared by all loading dialogs, so the old value is kept and put back once the
    // stop button has been used.
    const int offer = LoadingDialog::stopOfferMs();
    LoadingDialog::setStopOfferMs(100);
    // Long enough for the stop button, offered after 100 ms, to be pressed while the request is
    // still open, and short enough for the request to run out within the later wait of 20 s.
    BaseService::setRequestTimeout(3s);
    const QString lost = QStringLiteral("停等登记");
    QPointer<CustomerEditDialog> dialog = registerOne(lost, QStringLiteral("13900007001"));
    ASSERT_TRUE(dialog);
    faults().add(QStringLiteral("/customer/create"), Fault::afterApplying(Fault::silence()), 1);
    requestLog().clear();
    warnings.clear();
    dialog->save();
    // Looked for right after the save, without running the event loop: the dialog has to be up at
    // once.
    LoadingDialog *loading = shownOver<LoadingDialog>(page.get());
    ASSERT_NE(loading, nullptr) << "the save waits behind the loading dialog";
    ASSERT_TRUE(waitFor([&] { return loading->stopButton()->isVisible(); }));
    QTest::mouseClick(loading->stopButton(), Qt::LeftButton);
    // Stopping ends the wait and not the request, so the warning says that the outcome is unknown
    // and does not claim a failure.
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()});
    ASSERT_TRUE(dialog && dialog->isVisible()) << "the dialog stays as typed";
    QPushButton *cancel = nullptr;
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("取消") && button->isVisible())
            cancel = button;
    ASSERT_NE(cancel, nullptr);
    // Pressed with the lost request still running. That request must not keep the register's
    // dialogs from saving afterwards, which the next two parts check.
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }));
    LoadingDialog::setStopOfferMs(offer);

    // Another 登记 saves.
    const QString next = QStringLiteral("再次登记");
    dialog = registerOne(next, QStringLiteral("13900007002"));
    ASSERT_TRUE(dialog);
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "saved and closed";
    EXPECT_EQ(stored(next), 1);

    // 编辑 → 保存 saves too.
    const Customer edited = listLease->customers().at(2);
    CustomerPane::screens().edit(page.get(), QString(), edited);
    ASSERT_TRUE(waitFor([&] { return shownOver<CustomerEditDialog>(page.get()) != nullptr; }, 10000));
    dialog = shownOver<CustomerEditDialog>(page.get());
    dialog->phoneBox()->clear();
    QTest::keyClicks(dialog->phoneBox(), QStringLiteral("13900007003"));
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "saved and closed";
    EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("id = ? AND mobile_num = ?"),
                        {*edited.id, QStringLiteral("13900007003")}),
              1);

    // The lost one ends (its time runs out): a 登记 of the same person finds it.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
    // The row comes from the very first press; the same name and number entered again must lead to
    // it.
    EXPECT_EQ(stored(lost), 1);
    dialog = registerOne(lost, QStringLiteral("13900007001"));
    ASSERT_TRUE(dialog);
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "found: ends as saved";
    EXPECT_EQ(stored(lost), 1) << "never registered twice";
    // Three registrations were saved but two creates went out: the last one was settled by the
    // look-up alone.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/create")).size(), 2) << "the lost one and 再次登记";
}

// 编辑 → 保存 of a new phone whose answer was lost after the change: the
// customer is read again and found as saved; the register's row shows the
// new phone, and the warning says it was confirmed.
TEST_F(DetailEdit, AnEditWhoseAnswerWasLostShowsTheNewPhoneInTheRegister)
{
    page->show();
    // The table is parented to the page and goes with it in TearDown.
    auto *table = new CustomerTableWidget(QString(), page.get());
    table->resize(1200, 600);
    table->show();
    ASSERT_TRUE(waitFor([table] { return table->model()->rowCount() > 0; }, 20000));
    const Customer target = listLease->customers().at(1);
    // Finds the row by customer id, as its position may change when the list is read again, and
    // joins its cells with "|". An id that is not in the table gives an empty text, which contains
    // no phone number.
    const auto rowText = [table](qint64 id) {
        CustomerTableModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->customerAt(row)->id != id)
                continue;
            QStringList cells;
            for (int column = 0; column < model->columnCount(); ++column)
                cells << model->data(model->index(row, column)).toString();
            return cells.join(QLatin1Char('|'));
        }
        return QString();
    };
    const QString phone = QStringLiteral("13911112222");
    // Makes sure that the number is new to the row, so that finding it later can be put down to
    // the edit.
    ASSERT_FALSE(rowText(*target.id).contains(phone));
    CustomerPane::screens().edit(page.get(), QString(), target);
    ASSERT_TRUE(waitFor([&] { return shownOver<CustomerEditDialog>(page.get()) != nullptr; }, 10000));
    QPointer<CustomerEditDialog> dialog = shownOver<CustomerEditDialog>(page.get());
    dialog->phoneBox()->clear();
    QTest::keyClicks(dialog->phoneBox(), phone);
    faults().add(QStringLiteral("/customer/update"), Fault::afterApplying(Fault::closeConnection()), 1);
    warnings.clear();
    dialog->save();
    ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000)) << "found as saved: it closes";
    // A separate wait, as the table may redraw its row only after the dialog has closed.
    ASSERT_TRUE(waitFor([&] { return rowText(*target.id).contains(phone); }, 20000)) << rowText(*target.id).toStdString();
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
    // The guard is needed because every string contains the empty one, so the check would fail for
    // a customer who had no number before.
    if (target.mobileNum && !target.mobileNum->isEmpty()) {
        EXPECT_FALSE(rowText(*target.id).contains(*target.mobileNum));
    }
    EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("id = ? AND mobile_num = ?"), {*target.id, phone}), 1);
}

} // namespace
