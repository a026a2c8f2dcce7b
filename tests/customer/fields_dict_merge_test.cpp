// The studio's dictionary lists (create, rename, delete, reorder, the choice
// of custom fields), their dialogs, the merge dialog and the register's
// column widths and birthday text, against the in-process stand-in; pictures
// of the dialogs go to build/shots/customer_*.png.
#include "support/service_fixture.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_dict_controller.h"
#include "page/customer/customer_dict_dialog.h"
#include "page/customer/customer_merge_dialog.h"
#include "page/customer/customer_pane.h"
#include "page/customer/customer_table.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "service/write_runner.h"
#include "support/read_failures.h"
#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

class FieldsDictMerge : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        summaryLease = Registry::shared().leaseNew<CustomerSummaryController>();
        listLease = Registry::shared().leaseNew<CustomerController>();
        CustomerController *list = listLease.get();
        CustomerSummaryController *summary = summaryLease.get();
        // Both controllers load on their own after the lease. The tests index straight into the
        // customers and dictionary lists, so they may not start until these are filled.
        ASSERT_TRUE(waitFor([list, summary] {
            return !list->isLoading() && !list->customers().isEmpty() && !summary->provinces().isEmpty()
                   && !summary->customerDataDicMapType().isEmpty();
        }, 30000));
        // Requests still under way are let finish first. Otherwise one could arrive after the log
        // is cleared below and be taken for the test's own.
        settleRequests();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        // The dialogs open as children of this page, which is where shown() looks for them.
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        requestLog().clear();
    }
    void TearDown() override
    {
        // The global context is dropped before the page it points to is destroyed. The page goes
        // before the leases, so dialogs still open on it can use their controllers while they
        // close.
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        dictLease.release();
        listLease.release();
        summaryLease.release();
        ServiceFixture::TearDown();
    }

    // dictLease holds one manager at a time, so a second call replaces the lease of the first. Do
    // not use a pointer from an earlier call afterwards; a test that needs two managers at once
    // takes a lease of its own for the other.
    CustomerDataDicManageController *manage(qint64 type, const QString &tag = {})
    {
        dictLease = Registry::shared().leaseTagged<CustomerDataDicManageController>(tag, type, tag);
        return dictLease.get();
    }

    // Waits for how the controller's write ended.
    template <class Start> WriteEnding answer(Start start)
    {
        // Stays empty until the callback runs. On a timeout the expectation below fails and
        // StillUnknown is returned, so the test goes on but is already marked as failed, even
        // where StillUnknown is what it hopes for.
        std::optional<WriteEnding> out;
        start([&out](WriteEnding ending) { out = ending; });
        EXPECT_TRUE(waitFor([&out] { return out.has_value(); }, 10000));
        return out.value_or(WriteEnding::StillUnknown);
    }

    // A copy of the shared list for one type, empty when the type has no list. Comparing it with a
    // manager's dics() shows whether a write reached both.
    QList<CustomerDataDic> summaryList(qint64 type) { return summaryLease->customerDataDicMapType().value(type); }

    // An entry without an id becomes -1 instead of being skipped, so positions in the result match
    // positions in the list.
    static QList<qint64> idsOf(const QList<CustomerDataDic> &entries)
    {
        QList<qint64> ids;
        for (const CustomerDataDic &entry : entries)
            ids.append(entry.id.value_or(-1));
        return ids;
    }

    // The newest shown widget of the type over the page (closed ones may
    // linger until their deletion).
    template <class T> T *shown()
    {
        T *found = nullptr;
        // The loop does not stop at the first hit: with two visible widgets of the type, the later
        // one in child order wins. The search is recursive, so it also finds dialogs nested in
        // other overlays, and it returns null when none is visible.
        for (T *widget : page->findChildren<T *>())
            if (widget->isVisible())
                found = widget;
        return found;
    }
    MessageDialog *confirmation() { return shown<MessageDialog>(); }

    // Typing that the test keyboard cannot spell: the box changes as by the user.
    static void typeInto(QLineEdit *box, const QString &text)
    {
        // setText does not emit textEdited, so the signal is sent by hand for code that reacts to
        // the user's typing. The text is appended; clear the box first to replace what is there.
        box->setText(box->text() + text);
        emit box->textEdited(box->text());
    }

    void shot(const QString &name)
    {
        // Lets the view come to rest before it is captured. The pictures are for looking at and
        // are not compared here.
        settlePictures();
        saveShot(page.get(), QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_") + name
                                             + QStringLiteral(".png")));
    }

    Lease<CustomerSummaryController> summaryLease;
    Lease<CustomerController> listLease;
    Lease<CustomerDataDicManageController> dictLease;
    std::unique_ptr<QWidget> page;
};

TEST_F(FieldsDictMerge, CreateNumbersAfterTheLargestAndStartsTheListOfAnEmptyType)
{
    CustomerDataDicManageController *tags = manage(3);
    ASSERT_FALSE(tags->dics().isEmpty());
    // The last entry read without a number: the new one still goes after the largest.
    summaryLease->customerDataDicMapType()[3].last().sortNo.reset();
    // The manager keeps its own list, so it has to take over the change just made to the shared
    // one.
    tags->reloadDics();
    qint64 largest = 0;
    // An entry without a number counts as 0 and cannot raise the maximum.
    for (const CustomerDataDic &entry : tags->dics())
        largest = std::max(largest, entry.sortNo.value_or(0));
    CustomerDataDic entry;
    entry.name = QStringLiteral("摄影爱好者");
    const auto created = answer([&](auto done) { tags->createDataDic(entry, done); });
    ASSERT_EQ(created, WriteEnding::Done);
    // The caller gave only a name. The type comes from the manager and the number is one past the
    // largest, so a largest of 7 would send 8.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/data/dic/create"))),
              QStringLiteral(R"({"dataDics":[{"type":3,"name":"摄影爱好者","sortNo":%1}]})").arg(largest + 1).toUtf8());
    EXPECT_EQ(summaryList(3).last().name, QStringLiteral("摄影爱好者")) << "the shared list shows it at once";
    EXPECT_EQ(tags->dics().last().name, QStringLiteral("摄影爱好者"));

    // A type whose list is gone (the studio deleted every entry) gets one again.
    standIn().database().exec(QStringLiteral("UPDATE customer_dics SET is_deleted = 1 WHERE gid = ? AND type = 2"),
                              {mainSession().gid});
    bool reread = false;
    // The rows were changed behind the client's back, so the dictionary must be read again before
    // the client can notice.
    summaryLease->loadDataDicTypeMap([&reread] { reread = true; });
    ASSERT_TRUE(waitFor([&reread] { return reread; }));
    // The type's key is missing altogether, not present with an empty list. This is the state in
    // which a create has to start the list itself.
    ASSERT_FALSE(summaryLease->customerDataDicMapType().contains(2));
    CustomerDataDicManageController *types = manage(2);
    EXPECT_TRUE(types->dics().isEmpty());
    entry.name = QStringLiteral("旅拍");
    ASSERT_EQ(answer([&](auto done) { types->createDataDic(entry, done); }), WriteEnding::Done);
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/data/dic/create"))),
              R"({"dataDics":[{"type":2,"name":"旅拍","sortNo":1}]})");
    ASSERT_EQ(types->dics().size(), 1) << "the first entry of an empty type shows";
    // The write may still have work to do after its answer, such as reading the dictionary again.
    // Waiting for both shows that the new entry survives that read and is neither lost nor
    // doubled.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }));
    settleRequests();
    ASSERT_EQ(types->dics().size(), 1) << "and stays once the dictionary is read again";
    EXPECT_EQ(summaryList(2).size(), 1);
    EXPECT_EQ(summaryLease->consumeTypesForSaveConsume().size(), 1);
}

TEST_F(FieldsDictMerge, RenameAndDeleteChangeTheSharedListOnlyAfterTheBackendAgreed)
{
    CustomerDataDicManageController *channels = manage(1);
    // Takes the first entry that is not a system one, as a copy, because the lists it comes from
    // change during the test.
    const CustomerDataDic own = *std::find_if(channels->dics().cbegin(), channels->dics().cend(),
                                              [](const CustomerDataDic &e) { return !CustomerDataDicManageController::isSystem(e); });
    CustomerDataDic rename;
    rename.id = own.id;
    rename.name = QStringLiteral("小红书种草");
    ASSERT_EQ(answer([&](auto done) { channels->updateDataDic(rename, done); }), WriteEnding::Done);
    // Only the id, as a string, and the new name go out; the fields left unset in rename are not
    // sent as nulls.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/data/dic/update"))),
              QStringLiteral(R"({"dataDic":{"id":"%1","name":"小红书种草"}})").arg(*own.id).toUtf8());
    // Looks the name up in the list offered for selection, a different way into the shared data
    // than the manager's own. An entry that is gone gives an empty string.
    const auto named = [&](qint64 id) {
        for (const CustomerDataDic &e : summaryLease->sourceChannelsForSelect())
            if (e.id == id)
                return e.name.value_or(QString());
        return QString();
    };
    EXPECT_EQ(named(*own.id), QStringLiteral("小红书种草"));

    // The refusal comes as a code and message in the body. The message must reach the user word
    // for word, and the entry must stay in the list.
    faults().add(QStringLiteral("/customer/data/dic/del"), Fault::bodyCode(QStringLiteral("5001"), QStringLiteral("使用中")));
    const auto refused = answer([&](auto done) { channels->deleteDataDic(*own.id, done); });
    EXPECT_EQ(refused, WriteEnding::Refused);
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), QStringLiteral("使用中")}}));
    EXPECT_EQ(named(*own.id), QStringLiteral("小红书种草")) << "a refused delete keeps the entry";
    // Takes the refusal away, so that the same delete can now go through.
    faults().clear();
    ASSERT_EQ(answer([&](auto done) { channels->deleteDataDic(*own.id, done); }), WriteEnding::Done);
    EXPECT_FALSE(idsOf(summaryList(1)).contains(*own.id));
    EXPECT_FALSE(idsOf(channels->dics()).contains(*own.id));
}

TEST_F(FieldsDictMerge, DropsMoveInFrontOfTheTargetAndRenumberOwnEntriesOnly)
{
    CustomerDataDicManageController *levels = manage(6);
    const QList<CustomerDataDic> before = levels->dics();
    // Own and system entries are kept apart from the start: the own ids are the order to be sent,
    // and the system numbers are remembered to prove that no drop touches them.
    QList<qint64> own;
    QMap<qint64, qint64> systemNumbers;
    for (const CustomerDataDic &e : before) {
        if (CustomerDataDicManageController::isSystem(e))
            systemNumbers.insert(*e.id, e.sortNo.value_or(-1));
        else
            own.append(*e.id);
    }
    // With two entries a move of the last to the front is the same as a plain swap. A third shows
    // that the others shift and keep their order.
    ASSERT_GE(own.size(), 3);
    ASSERT_FALSE(systemNumbers.isEmpty());
    const auto sentIds = [&] {
        return QString::fromUtf8(wire(lastRequest(QStringLiteral("/customer/data/dic/sort"))));
    };
    // Builds the expected body by hand. Unlike in the rename, the ids are bare numbers, and the
    // system entries do not appear among them.
    const auto idList = [](const QList<qint64> &ids) {
        QStringList parts;
        for (qint64 id : ids)
            parts << QString::number(id);
        return QStringLiteral("{\"ids\":[") + parts.join(QLatin1Char(',')) + QStringLiteral("]}");
    };

    // A drop puts the entry in front of its target. Dropped on its next neighbour it is already
    // there, so the order stays. With own entries a, b, c, dropping c on a gives c, a, b.
    struct
    {
        const char *name;
        qint64 dragged;
        qint64 target;
        QList<qint64> order;
    } cases[] = {
        {"onto the next: unchanged, still sent", own.at(0), own.at(1), own},
        {"last onto first", own.last(), own.first(), QList<qint64>{own.last()} + own.mid(0, own.size() - 1)},
    };
    for (const auto &c : cases) {
        // Starts each case from the order the shared dictionary holds, not from whatever an
        // earlier move left in the manager.
        levels->fallbackSortDics();
        requestLog().clear();
        const auto result = answer([&](auto done) { levels->drop(c.dragged, c.target, done); });
        ASSERT_EQ(result, WriteEnding::Done) << c.name;
        EXPECT_EQ(sentIds(), idList(c.order)) << c.name;
        QList<qint64> ownNow;
        for (const CustomerDataDic &e : summaryList(6))
            if (!CustomerDataDicManageController::isSystem(e)) {
                ownNow.append(*e.id);
                // The entry was appended just before, so the size is its place among the own
                // entries: the first is 1, the second 2. System entries in between do not use up a
                // number.
                EXPECT_EQ(e.sortNo, ownNow.size()) << c.name << " numbered 1, 2, 3 … in the new order";
            } else {
                EXPECT_EQ(e.sortNo, systemNumbers.value(*e.id)) << c.name << " system entries keep theirs";
            }
        EXPECT_EQ(ownNow, c.order) << c.name;
    }
    // The first onto the last lands just before the last.
    QList<qint64> ownOrder;
    for (qint64 id : idsOf(levels->dics()))
        if (!systemNumbers.contains(id))
            ownOrder.append(id);
    // Moves within the manager's list, with no answer to wait for. With c, a, b, moving c onto b
    // gives a, c, b, so the moved entry is second from the end and not last.
    levels->moveToTarget(ownOrder.first(), ownOrder.last());
    QList<qint64> moved;
    for (qint64 id : idsOf(levels->dics()))
        if (!systemNumbers.contains(id))
            moved.append(id);
    EXPECT_EQ(moved.at(moved.size() - 2), ownOrder.first());

    // A refused order puts the list back as the dictionary holds it.
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }));
    settleRequests();
    // Undoes the local move above, so that held is the order of the dictionary and not of the
    // experiment.
    levels->fallbackSortDics();
    const QList<qint64> held = idsOf(levels->dics());
    faults().add(QStringLiteral("/customer/data/dic/sort"), Fault::bodyCode(QStringLiteral("5001"), QStringLiteral("忙")));
    bars.clear();
    // The manager shows the new order before the answer is in; the refusal therefore has to bring
    // the old order back, which the comparison with held checks.
    const auto refused = answer([&](auto done) { levels->drop(ownOrder.last(), ownOrder.first(), done); });
    EXPECT_EQ(refused, WriteEnding::Refused);
    EXPECT_EQ(bars, (QList<Bar>{Bar{QStringLiteral("失败："), QStringLiteral("忙")}}));
    EXPECT_EQ(idsOf(levels->dics()), held);
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }));
    settleRequests();
    EXPECT_EQ(idsOf(levels->dics()), held) << "and the dictionary read again holds the same";
    faults().clear();

    requestLog().clear();
    EXPECT_FALSE(levels->drop(own.first(), own.first(), {})) << "a drop on itself does nothing";
    // Only system entries: nothing to send.
    summaryLease->customerDataDicMapType()[6].removeIf(
        [](const CustomerDataDic &e) { return !CustomerDataDicManageController::isSystem(e); });
    levels->reloadDics();
    warnings.clear();
    // With no own entries left, the sort ends as refused on the client's side: a warning appears,
    // and the log checked below shows that no request was made.
    EXPECT_EQ(answer([&](auto done) { levels->sortDataDics(done); }), WriteEnding::Refused);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("无需要排序的数据")});
    settleRequests();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/data/dic/sort")).isEmpty());
}

TEST_F(FieldsDictMerge, ChosenFieldsFollowTheLastInUseAndMoveBetweenPaneAndChoice)
{
    // A separate lease, because manage() holds just one. The tag is what keeps the pane's manager
    // and the choice's manager apart, though both serve type 4.
    auto paneLease = Registry::shared().leaseTagged<CustomerDataDicManageController>(
        CustomerDataDicManageController::paneTag(), 4, CustomerDataDicManageController::paneTag());
    CustomerDataDicManageController *choice = manage(4, CustomerDataDicManageController::choiceTag());
    CustomerDataDicManageController *pane = paneLease.get();
    // The two managers split the type between them: the pane lists the fields in use, the choice
    // lists the others. A field whose isUse is unset belongs to the choice, hence the "not 1"
    // below.
    for (const CustomerDataDic &e : pane->dics())
        EXPECT_EQ(e.isUse, 1);
    ASSERT_GE(choice->dics().size(), 2);
    for (const CustomerDataDic &e : choice->dics())
        EXPECT_NE(e.isUse, 1);

    EXPECT_EQ(answer([&](auto done) { choice->choiceDataDics(done); }), WriteEnding::Refused);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("请先选择")});
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/data/dic/use")).isEmpty());

    // The number of the last field in use, in list order. Each hit overwrites the one before, so
    // this is not necessarily the largest number, and it is 0 when no field is in use.
    qint64 base = 0;
    for (const CustomerDataDic &e : summaryList(4))
        if (e.isUse == 1)
            base = e.sortNo.value_or(0);
    // Picked against their order in the list, so that the numbering shows which order counts. a is
    // chosen first and gets base + 1, b gets base + 2, although b stands before a in the dialog.
    const qint64 a = *choice->dics().at(1).id;
    const qint64 b = *choice->dics().at(0).id;
    choice->toggleChosen(a);
    choice->toggleChosen(b);
    ASSERT_EQ(answer([&](auto done) { choice->choiceDataDics(done); }), WriteEnding::Done);
    // Here the entries are sent in full, with an explicit null for each field that is not set.
    // Only the id and the new number carry a value.
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/data/dic/use"))),
              QStringLiteral(R"({"type":4,"arr":[{"id":"%1","type":null,"name":null,"form":null,"sortNo":%2,)"
                             R"("isUse":null,"isShow":null,"isDeleted":null,"value":null},{"id":"%3","type":null,)"
                             R"("name":null,"form":null,"sortNo":%4,"isUse":null,"isShow":null,"isDeleted":null,)"
                             R"("value":null}]})")
                  .arg(a).arg(base + 1).arg(b).arg(base + 2)
                  .toUtf8());
    EXPECT_EQ(idsOf(pane->dics()).mid(pane->dics().size() - 2), (QList<qint64>{a, b})) << "the pane reloaded";
    EXPECT_FALSE(idsOf(choice->dics()).contains(a));
    EXPECT_TRUE(choice->chosenIds().isEmpty());

    ASSERT_EQ(answer([&](auto done) { pane->unchoiceDataDics({a}, done); }), WriteEnding::Done);
    EXPECT_FALSE(idsOf(pane->dics()).contains(a));
    // The pane's change does not need to show in the other manager by itself; this call takes the
    // current lists over.
    choice->reloadDics();
    EXPECT_TRUE(idsOf(choice->dics()).contains(a)) << "a removed field can be chosen again";
    paneLease.release();
}

TEST_F(FieldsDictMerge, NameDialogChecksAndOnlyTheConfirmButtonRenames)
{
    CustomerDataDicManageController *tags = manage(3);
    const CustomerDataDic own = *std::find_if(tags->dics().cbegin(), tags->dics().cend(),
                                              [](const CustomerDataDic &e) { return !CustomerDataDicManageController::isSystem(e); });
    EXPECT_EQ(CustomerDataDicEditDialog::titleFor(own.id, 3), QStringLiteral("编辑标签"));
    EXPECT_EQ(CustomerDataDicEditDialog::titleFor(std::nullopt, 4), QStringLiteral("添加字段"));
    tags->name = own.name;
    DialogHandle handle = CustomerDataDicEditDialog::open(page.get(), own.id, 3, QString(), own.name);
    auto *dialog = shown<CustomerDataDicEditDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->nameBox()->text(), *own.name);
    shot(QStringLiteral("dict_name_1318x720"));

    // Saving an unchanged name counts as finished: the dialog closes and no confirmation is
    // opened.
    dialog->save();
    EXPECT_FALSE(handle.isOpen()) << "the same name closes without asking";
    EXPECT_EQ(confirmation(), nullptr);

    handle = CustomerDataDicEditDialog::open(page.get(), own.id, 3, QString(), own.name);
    dialog = shown<CustomerDataDicEditDialog>();
    // clear() does not count as an edit by the user. Typing one letter and deleting it does, and
    // that is what brings up the message for an empty name.
    dialog->nameBox()->clear();
    QTest::keyClicks(dialog->nameBox(), QStringLiteral("x"));
    QTest::keyClick(dialog->nameBox(), Qt::Key_Backspace);
    EXPECT_EQ(dialog->errorText(), QStringLiteral("名称不能为空"));
    // With an empty name, saving stops before the confirmation is reached.
    dialog->save();
    EXPECT_EQ(confirmation(), nullptr);
    typeInto(dialog->nameBox(), QStringLiteral("老顾客"));
    // Two ways of declining. After each the name dialog must still be open, since the next round
    // and the final confirm press save() on the same dialog.
    for (const bool byEscape : {true, false}) {
        dialog->save();
        MessageDialog *ask = confirmation();
        ASSERT_NE(ask, nullptr);
        if (byEscape)
            QTest::keyClick(ask, Qt::Key_Escape);
        else
            ask->cancel();
        test::letTimersPass(50);
        EXPECT_EQ(confirmation(), nullptr) << byEscape;
        EXPECT_TRUE(handle.isOpen()) << byEscape;
    }
    // Gives a wrongly sent rename time to arrive, so that the empty log below means something.
    settleRequests();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/data/dic/update")).isEmpty())
        << "Esc and the cancel button keep the old name";
    dialog->save();
    confirmation()->confirm();
    ASSERT_TRUE(waitFor([&] { return !handle.isOpen(); }, 10000));
    EXPECT_EQ(takeInfoBars(page.get()).last(), QStringLiteral("成功|"));
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/data/dic/update"))),
              QStringLiteral(R"({"dataDic":{"id":"%1","name":"老顾客"}})").arg(*own.id).toUtf8());
}

TEST_F(FieldsDictMerge, DictionaryScreensShowSystemEntriesApart)
{
    DialogHandle manageHandle = CustomerDataDicEditManageDialog::open(page.get(), 1);
    auto *dialog = shown<CustomerDataDicEditManageDialog>();
    ASSERT_NE(dialog, nullptr);
    // The dialog shows exactly as many entries as the summary offers for managing, system ones
    // included.
    EXPECT_EQ(dialog->controller()->dics().size(), summaryLease->filterDataDicsByTypeForManage(1).size());
    dialog->refuseSystem();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("系统渠道不可编辑|")});
    shot(QStringLiteral("dict_manage_1318x720"));
    manageHandle.close();
    dictLease.release();

    // The fixed fields have a list of their own and are not dictionary entries. They match the
    // first ten column titles of the customer export, in the same order.
    EXPECT_EQ(CustomerFieldsPane::systemFields(),
              (QStringList{"客户名称", "性别", "电话", "生日", "累计消费次数", "累计消费金额", "渠道", "标记", "客户等级", "标签"}));
    CustomerFieldsPane::open(page.get());
    auto *fields = shown<CustomerFieldsPane>();
    ASSERT_NE(fields, nullptr);
    EXPECT_FALSE(fields->controller()->dics().isEmpty());
    shot(QStringLiteral("fields_pane_1318x720"));
    fields->openChoice();
    auto *choice = shown<CustomerDataDicChoiceExtFieldsDialog>();
    ASSERT_NE(choice, nullptr);
    choice->controller()->toggleChosen(*choice->controller()->dics().first().id);
    shot(QStringLiteral("fields_choice_1318x720"));
    requestLog().clear();
    // Taken before confirming. One field was chosen, so the pane must grow by exactly one once it
    // has reloaded.
    const qsizetype inPane = fields->controller()->dics().size();
    choice->confirm();
    ASSERT_TRUE(waitFor([&] { return fields->controller()->dics().size() == inPane + 1; }, 10000));
    EXPECT_EQ(takeInfoBars(page.get()).last(), QStringLiteral("选择成功|"));
    EXPECT_EQ(shown<CustomerDataDicChoiceExtFieldsDialog>(), nullptr) << "a successful choice closes the dialog";
}

TEST_F(FieldsDictMerge, MergeDialogSearchesChoosesAndReloadsTheRegister)
{
    const Customer src = listLease->customers().at(3);
    const Customer main = listLease->customers().at(4);
    // Two levels are needed: the outer one says that the dialog reported its closing, the inner
    // one holds the main customer or nothing when the user backed out.
    std::optional<std::optional<Customer>> closed;
    DialogHandle handle = CustomerMergeDialog::open(page.get(), QString(), src,
                                                    [&](std::optional<Customer> c) { closed = c; });
    auto *dialog = shown<CustomerMergeDialog>();
    ASSERT_NE(dialog, nullptr);
    // One character over the limit of 30. The hint shows, and pressing Return must not send a
    // search.
    QTest::keyClicks(dialog->searchBox(), QString(31, QLatin1Char('a')));
    EXPECT_EQ(dialog->lengthText(), QStringLiteral("请输入30个字以内"));
    QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
    settleRequests();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/for/merge/list")).isEmpty());

    dialog->searchBox()->clear();
    typeInto(dialog->searchBox(), main.nickname);
    QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialog->suggestionList()->count() > 0; }, 10000));
    dialog->pickSuggestion(0);
    ASSERT_TRUE(dialog->controller()->target().has_value());
    shot(QStringLiteral("merge_1318x720"));
    // Typing after a suggestion was picked drops the choice, since the text no longer stands for
    // that customer. Confirming then asks for a target and opens no confirmation.
    QTest::keyClicks(dialog->searchBox(), QStringLiteral("x"));
    dialog->confirm();
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("请选择目标客户|")});
    EXPECT_EQ(confirmation(), nullptr);

    // Esc keeps what was typed for the next opening of the same customer.
    const QString typed = dialog->searchBox()->text();
    QTest::keyClick(dialog->searchBox(), Qt::Key_Escape);
    test::letTimersPass(50);
    ASSERT_FALSE(handle.isOpen());
    EXPECT_TRUE(closed.has_value() && !closed->has_value()) << "closed without a main customer";
    // The same src finds its kept text again. closed still holds the empty answer of the first
    // closing, which is why the last wait below asks for the inner value as well.
    handle = CustomerMergeDialog::open(page.get(), QString(), src, [&](std::optional<Customer> c) { closed = c; });
    dialog = shown<CustomerMergeDialog>();
    EXPECT_EQ(dialog->searchBox()->text(), typed);

    dialog->searchBox()->clear();
    typeInto(dialog->searchBox(), main.nickname);
    QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialog->suggestionList()->count() > 0; }, 10000));
    // A local list that hides the shown() helper from here to the end of the test; confirmation()
    // still works, as it calls the helper from inside the fixture.
    const QList<Customer> shown = dialog->controller()->suggestions();
    // Found by id, because a search by name may return several customers. The position in the
    // suggestions is also the row to pick.
    const auto at = std::find_if(shown.cbegin(), shown.cend(), [&](const Customer &c) { return c.id == main.id; });
    ASSERT_NE(at, shown.cend());
    dialog->pickSuggestion(int(at - shown.cbegin()));
    // Cleared so that a list request found later can only come from the merge, which makes the
    // register reload.
    requestLog().clear();
    dialog->confirm();
    ASSERT_NE(confirmation(), nullptr);
    confirmation()->confirm();
    ASSERT_TRUE(waitFor([&] { return closed.has_value() && closed->has_value(); }, 10000));
    EXPECT_EQ((*closed)->id, main.id);
    EXPECT_EQ(wire(lastRequest(QStringLiteral("/customer/merge"))),
              QStringLiteral("srcId=%1&targetId=%2").arg(*src.id).arg(*main.id).toUtf8());
    ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(QStringLiteral("/customer/list")).isEmpty()
                                     && !listLease->isLoading(); }, 10000));
    for (const Customer &c : listLease->customers())
        EXPECT_NE(c.id, src.id) << "the merged customer left the register";
    // The state kept for this customer is removed shortly after closing. Were it kept, a later
    // dialog for src would offer the text of a merge that is over.
    test::letTimersPass(50);
    EXPECT_EQ(Registry::shared().find<CustomerMergeController>(CustomerMergeDialog::stateTag(src)), nullptr)
        << "a merge clears the kept state";
}

// A search for the main customer that fails says so with the error bar and
// opens no list; a failed search after one that answered keeps its
// candidates, and no choice is made for the user either way.
TEST_F(FieldsDictMerge, AFailedMergeSearchTellsTheFailureAndKeepsTheCandidatesFound)
{
    const Customer src = listLease->customers().at(3);
    const Customer main = listLease->customers().at(4);
    DialogHandle handle = CustomerMergeDialog::open(page.get(), QString(), src, {});
    auto *dialog = shown<CustomerMergeDialog>();
    ASSERT_NE(dialog, nullptr);
    // Typed once; pressing Return again in each round repeats the search with the same text.
    typeInto(dialog->searchBox(), main.nickname);
    const QString path = QStringLiteral("/customer/for/merge/list");
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        // The log keeps the requests of earlier rounds, so the wait looks for one more than before
        // and not merely for any.
        const qsizetype asked = requestLog().forPath(path).size();
        faults().add(path, f.fault);
        QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return requestLog().forPath(path).size() > asked; }));
        settleRequests();
        test::letTimersPass(50);
        EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("失败：|") + f.reason});
        EXPECT_FALSE(dialog->suggestionList()->isVisible());
        EXPECT_FALSE(dialog->controller()->target().has_value());
    }

    QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return dialog->suggestionList()->count() > 0; }, 10000));
    // The number of candidates from a search that worked, to be compared after the next one fails.
    const int found = dialog->suggestionList()->count();
    faults().add(path, Fault::httpStatus(503));
    QTest::keyClick(dialog->searchBox(), Qt::Key_Return);
    settleRequests();
    test::letTimersPass(50);
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("失败：|系统繁忙")});
    EXPECT_EQ(dialog->suggestionList()->count(), found);
    EXPECT_TRUE(dialog->suggestionList()->isVisible());
    EXPECT_FALSE(dialog->controller()->target().has_value());
}

// "+添加标签" whose answer was lost: the dictionary is read again. Stored,
// the name dialog ends as saved and the chip shows; not stored, the dialog
// stays as typed, and a second press stores it once.
TEST_F(FieldsDictMerge, ADictionaryCreateOfUnknownOutcomeIsLookedForAndNeverTwinned)
{
    DialogHandle manager = CustomerDataDicEditManageDialog::open(page.get(), 3);
    auto *manage = shown<CustomerDataDicEditManageDialog>();
    ASSERT_NE(manage, nullptr);
    const auto stored = [this](const QString &name) {
        return countRows(QStringLiteral("customer_dics"), QStringLiteral("name = ? AND is_deleted = 0"), {name});
    };
    // The dialog is looked up anew on each call, and a chip is recognised by its tooltip, which
    // carries the name. Hidden widgets are skipped, as closed ones may linger.
    const auto chipShown = [this](const QString &name) {
        for (QWidget *chip : shown<CustomerDataDicEditManageDialog>()->findChildren<QWidget *>())
            if (chip->isVisible() && chip->toolTip() == name)
                return true;
        return false;
    };
    for (const LostCreate &c : lostCreates(QStringLiteral("跨年摄影客"), QStringLiteral("周年纪念客"))) {
        SCOPED_TRACE(c.name.toStdString());
        manage->openCreate();
        // A guarded pointer, because the dialog may be deleted once it closes. The conditions
        // below therefore test it for null before using it.
        QPointer<CustomerDataDicEditDialog> dialog = shown<CustomerDataDicEditDialog>();
        ASSERT_TRUE(dialog);
        typeInto(dialog->nameBox(), c.name);
        requestLog().clear();
        faults().add(QStringLiteral("/customer/data/dic/create"), c.fault, 1);
        dialog->save();
        EXPECT_FALSE(dialog->saveButton()->isEnabled()) << "no second press while the outcome is open";
        // A second press while the first is still open. The count of one request below proves that
        // it sent nothing.
        dialog->save();
        // Either ending is accepted here: the dialog is gone or hidden, or its button works again.
        // Which of the two is right depends on the case and is checked afterwards.
        ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible() || dialog->saveButton()->isEnabled(); }, 20000));
        settleRequests(200);
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/data/dic/create")).size(), 1);
        EXPECT_EQ(stored(c.name), c.applied ? 1 : 0);
        EXPECT_EQ(!dialog || !dialog->isVisible(), c.applied) << "found, the dialog ends as saved";
        EXPECT_EQ(chipShown(c.name), c.applied) << "the chips show what the stand-in holds";
        if (c.applied)
            continue;
        EXPECT_EQ(dialog->nameBox()->text(), c.name) << "not stored, the name stays as typed";
        dialog->save();
        ASSERT_TRUE(waitFor([&] { return !dialog || !dialog->isVisible(); }, 20000));
        EXPECT_EQ(stored(c.name), 1);
        EXPECT_TRUE(chipShown(c.name));
    }
}

// A create whose answer was lost and whose fresh read failed too: the next
// press looks for it before it sends, and finds it.
TEST_F(FieldsDictMerge, APressAfterAnUnsettledDictionaryCreateLooksBeforeItSends)
{
    CustomerDataDicManageController *tags = manage(3);
    CustomerDataDic entry;
    entry.name = QStringLiteral("老客户介绍");
    faults().add(QStringLiteral("/customer/data/dic/create"), Fault::afterApplying(Fault::closeConnection()), 1);
    faults().add(QStringLiteral("/customer/data/dic/map/type"), Fault::httpStatus(503), 1);
    const auto first = answer([&](auto done) { tags->createDataDic(entry, done); });
    EXPECT_EQ(first, WriteEnding::StillUnknown);
    const auto second = answer([&](auto done) { tags->createDataDic(entry, done); });
    // Settled rather than Done: the entry was found in the dictionary and not confirmed by an
    // answer to a create.
    EXPECT_EQ(second, WriteEnding::Settled);
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/data/dic/create")).size(), 1) << "found, not sent again";
    // Deleted rows are counted as well here, so a twin could not hide by having been removed
    // again.
    EXPECT_EQ(countRows(QStringLiteral("customer_dics"), QStringLiteral("name = ?"), {*entry.name}), 1);
    EXPECT_TRUE(waitFor([&] { return tags->dics().last().name == entry.name; })) << "the list read again shows it";
}

// Renames, deletes and the choice of fields whose answer was lost, or that
// were refused as done already: the lists read again show what the stand-in
// holds, and the write answers as done when it arrived.
TEST_F(FieldsDictMerge, DictionaryWritesOfUnknownOutcomeShowWhatTheStandInHolds)
{
    CustomerDataDicManageController *channels = manage(1);
    const CustomerDataDic own = *std::find_if(channels->dics().cbegin(), channels->dics().cend(),
                                              [](const CustomerDataDic &e) { return !CustomerDataDicManageController::isSystem(e); });
    const auto nameOf = [&](qint64 id) {
        for (const CustomerDataDic &e : summaryList(1))
            if (e.id == id)
                return e.name.value_or(QString());
        return QString();
    };
    struct Case
    {
        const char *what;
        Fault fault;
        bool applied;
    };
    // The same lost answer with the two possible truths behind it: the rename was stored, or it
    // never took effect.
    const Case renames[] = {
        {"close applied", Fault::afterApplying(Fault::closeConnection()), true},
        {"close", Fault::closeConnection(), false},
    };
    int n = 0;
    for (const Case &c : renames) {
        SCOPED_TRACE(c.what);
        CustomerDataDic rename;
        rename.id = own.id;
        // A new name in each round, 改名1 and then 改名2, so that the name stored by the first cannot
        // pass for the second.
        rename.name = QStringLiteral("改名%1").arg(++n);
        faults().add(QStringLiteral("/customer/data/dic/update"), c.fault, 1);
        const auto result = answer([&](auto done) { channels->updateDataDic(rename, done); });
        EXPECT_EQ(result, c.applied ? WriteEnding::Settled : WriteEnding::NotArrived);
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }));
        settleRequests();
        // Compares two truths: the new name is shown exactly when it was stored. In the second
        // round the list must still show the name from the first.
        EXPECT_EQ(nameOf(*own.id) == *rename.name, c.applied) << "the list shows the stored name";
    }

    // Deleted by a try whose answer was lost (a DELETE goes once more after
    // a lost answer; both lost): the dictionary read again has it gone.
    faults().add(QStringLiteral("/customer/data/dic/del"), Fault::afterApplying(Fault::closeConnection()), 2);
    EXPECT_EQ(answer([&](auto done) { channels->deleteDataDic(*own.id, done); }), WriteEnding::Settled);
    EXPECT_FALSE(idsOf(summaryList(1)).contains(*own.id));
    EXPECT_FALSE(idsOf(channels->dics()).contains(*own.id));

    // The choice of a field, lost after it was stored: the field moves.
    CustomerDataDicManageController *choice = manage(4, CustomerDataDicManageController::choiceTag());
    ASSERT_FALSE(choice->dics().isEmpty());
    const qint64 field = *choice->dics().first().id;
    choice->toggleChosen(field);
    faults().add(QStringLiteral("/customer/data/dic/use"), Fault::afterApplying(Fault::closeConnection()), 1);
    EXPECT_EQ(answer([&](auto done) { choice->choiceDataDics(done); }), WriteEnding::Settled);
    ASSERT_TRUE(waitFor([&] { return !idsOf(choice->dics()).contains(field); }));
    EXPECT_EQ(countRows(QStringLiteral("customer_dics"), QStringLiteral("id = ? AND is_use = 1"), {field}), 1);
}

// A merge whose answer was lost: the merged customer is read again. Gone,
// the merge ends as done and the register no longer lists it; still there,
// the choice stays and one more press merges once.
TEST_F(FieldsDictMerge, AMergeOfUnknownOutcomeReadsTheMergedCustomerAgain)
{
    const struct
    {
        const char *what;
        Fault fault;
        bool applied;
    } cases[] = {
        {"close applied", Fault::afterApplying(Fault::closeConnection()), true},
        {"close", Fault::closeConnection(), false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Neighbouring positions, 5 and 6 and then 7 and 8, so the second round does not start
        // from the pair used in the first. The register is read again at the end of each round, so
        // these are customers it still lists.
        const Customer src = listLease->customers().at(5 + 2 * n);
        const Customer main = listLease->customers().at(6 + 2 * n);
        ++n;
        std::optional<std::optional<Customer>> closed;
        DialogHandle handle = CustomerMergeDialog::open(page.get(), QString(), src,
                                                        [&](std::optional<Customer> m) { closed = m; });
        auto *dialog = shown<CustomerMergeDialog>();
        ASSERT_NE(dialog, nullptr);
        // Sets the target directly. The way through the search box has its own test, and only the
        // merge request matters here.
        dialog->controller()->pick(main);
        requestLog().clear();
        faults().add(QStringLiteral("/customer/merge"), c.fault, 1);
        dialog->confirm();
        ASSERT_NE(confirmation(), nullptr);
        confirmation()->confirm();
        EXPECT_NE(shown<LoadingDialog>(), nullptr) << "the merge waits behind the loading dialog";
        // Waits for the write to end and not for closed, which stays empty when the merge did not
        // arrive and the dialog remains open.
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 20000));
        settleRequests(200);
        EXPECT_EQ(requestLog().forPath(QStringLiteral("/customer/merge")).size(), 1);
        const qint64 srcRows = countRows(QStringLiteral("customers"), QStringLiteral("id = ?"), {*src.id});
        EXPECT_EQ(srcRows, c.applied ? 0 : 1);
        EXPECT_EQ(closed.has_value() && closed->has_value(), c.applied) << "gone, the merge ends as done";
        if (!c.applied) {
            EXPECT_EQ(dialog->searchBox()->text(), CustomerMergeController::buildLabelStr(main)) << "the choice stays";
            // The choice was kept, so confirming again is enough. The fault is used up, and this
            // merge must remove the row.
            dialog->confirm();
            ASSERT_NE(confirmation(), nullptr);
            confirmation()->confirm();
            ASSERT_TRUE(waitFor([&] { return closed.has_value(); }, 20000));
            EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("id = ?"), {*src.id}), 0);
        }
        // The register may be reading again after the merge. Its list is compared once that is
        // over, as an earlier look could still show src.
        ASSERT_TRUE(waitFor([&] { return !listLease->isLoading(); }, 10000));
        settleRequests(200);
        for (const Customer &held : listLease->customers())
            EXPECT_NE(held.id, src.id) << "the register lists what the stand-in holds";
    }
}

TEST_F(FieldsDictMerge, RegisterShowsDatesAndSortTitlesWholeAndTodaysBirthday)
{
    // A birthday today counts as 0 days and keeps the same wording; it has no text of its own.
    EXPECT_EQ(CustomerPane::countdownFor(0), QStringLiteral("0天后生日"));
    EXPECT_EQ(CustomerPane::countdownFor(4), QStringLiteral("4天后生日"));
    page->resize(1318, 720);
    CustomerPane pane(page.get());
    // Narrower than the page by 200, giving 1118, so the column widths are tested with less room
    // than the full page offers.
    pane.resize(1318 - 200, 720);
    pane.show();
    test::letTimersPass(300);
    QTableView *view = pane.table()->findChild<QTableView *>();
    ASSERT_NE(view, nullptr);
    // Measured with the table's own font, so the required widths follow the fonts of the machine
    // and are not fixed numbers.
    const QFontMetrics metrics(view->font());
    const auto &columns = CustomerTableWidget::headConfMap();
    // Within the cells' padding as laid out (narrower where the names need the room).
    const int pads = 2 * pane.table()->cellPad();
    // The index into the header list is also the column of the view. Columns are recognised by
    // title or sort key, so reordering them does not break the checks.
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).title == QStringLiteral("生日")) {
            EXPECT_GE(view->columnWidth(i), metrics.horizontalAdvance(QStringLiteral("1993-01-01")) + pads);
        }
        if (columns.at(i).title == QStringLiteral("电话")) {
            EXPECT_GE(view->columnWidth(i), metrics.horizontalAdvance(QStringLiteral("13800138000")) + pads + 16);
        }
        if (columns.at(i).sortKey) {
            // A sortable column must show its whole title with 16 more pixels and the padding on
            // both sides; a title 60 wide with a padding of 8 would need 60 + 16 + 16 = 92.
            EXPECT_GE(view->columnWidth(i), metrics.horizontalAdvance(columns.at(i).title) + 16 + pads) << i;
        }
    }
    saveShot(&pane, QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/customer_register_1318x720.png")));
}

} // namespace
