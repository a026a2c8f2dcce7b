/*
 * Checks the quick operations of a project page: recommending and deleting photos by star rating,
 * and resetting the project status. The first two tests build the dialog parts directly and need
 * no page. The others open a page through the fixture, drive the dialogs as a customer would, and
 * compare the logged requests, the info bars and the bus events with what is expected. Logs, bars
 * and listeners are cleared or created before an operation starts, so that what is read afterwards
 * belongs to it.
 */
#include "project_page_fixture.h"

#include "page/project/project_quick_ops.h"
#include "widget/message_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Counts what one event carried while it lives.
struct QuickOpsEvents
{
    // The listener holds this object's address, so keep each instance as a named local and do not
    // copy or move it; a copy would also give up the same id a second time.
    explicit QuickOpsEvents(EventName name)
        : id(bus().on(name, [this](const QVariant &argument) { seen.append(argument); }))
    {
    }
    // Runs before the members are destroyed, so no event can reach a list that is already gone.
    ~QuickOpsEvents() { bus().off(id); }
    EventBus::ListenerId id;
    QVariantList seen;
};

class QuickOpsTest : public ProjectPageFixture
{
protected:
    // The seeded project the customer has picked in: 8 drafts rated 0 to 5
    // then 0 and 1, the first four picked (the first also must-pick).
    Project pickedProject() { return seededProject(QStringLiteral("陈同学 个人写真")); }
    // The widget argument is ignored: the dialog is found by its type alone.
    template <class T> T *open(QWidget *) { return shownInWindow<T>(); }
    MessageDialog *confirmation(QWidget *) { return shownInWindow<MessageDialog>(); }
};

TEST(QuickOpsRules, StarsKeepTheTickOrderAndASecondTickTakesOneOut)
{
    StarsSelectDialog dialog(QStringLiteral("快速将标星照片设为推荐"));
    for (int star : {3, 5, 0})
        dialog.toggle(star);
    // The order is that of the ticks, not of the numbers; a sorted result would be 0, 3, 5.
    EXPECT_EQ(dialog.chosen(), (QList<int>{3, 5, 0}));
    EXPECT_TRUE(dialog.box(5)->isChecked());
    dialog.toggle(5);
    EXPECT_EQ(dialog.chosen(), (QList<int>{3, 0}));
    EXPECT_FALSE(dialog.box(5)->isChecked());
    // The stars are passed in already sorted, so this covers the wording only; the sorting is
    // checked in the delete test below, which ticks 3, 5, 0.
    EXPECT_EQ(ProjectQuickOps::removeConfirmText({0, 3, 5}), QStringLiteral("星级：0星，3星，5星；该操作不可撤销"));
}

TEST(QuickOpsRules, ResetNoteOnlyForPicksBeyondTheFreeCount)
{
    struct Case
    {
        const char *name;
        qint64 picks;
        // No value counts as zero free photos: 0 picks then give no note, 3 picks do.
        std::optional<qint64> free;
        bool note;
    };
    // The note needs strictly more picks than free ones: 12 of 10 shows it, 10 of 10 does not.
    for (const Case &c : {Case{"12 of 10", 12, 10, true}, Case{"10 of 10", 10, 10, false},
                          Case{"none free, none picked", 0, std::nullopt, false},
                          Case{"none free, 3 picked", 3, std::nullopt, true}}) {
        SCOPED_TRACE(c.name);
        Project project;
        project.draftPhotoSelectCount = c.picks;
        project.basicServiceNum = c.free;
        ResetStatusBody body(project, {});
        // Must be an ASSERT, because the note is dereferenced below when one is expected.
        ASSERT_EQ(body.note() != nullptr, c.note);
        if (c.note) {
            EXPECT_TRUE(static_cast<QLabel *>(body.note())->text().contains(QString::number(c.picks)));
        }
        // An untouched body means keep and do not lock, the same pair the "untouched" reset case
        // sends as 1 and 0.
        EXPECT_TRUE(body.holdOn());
        EXPECT_FALSE(body.lock());
        EXPECT_TRUE(body.choiceButton(0)->isChecked()) << "starts at 保留";
    }
}

TEST_F(QuickOpsTest, RecommendSendsTheTickOrderAndDeleteSortsAndConfirms)
{
    ProjectPage *page = openAllowedPage(pickedProject());
    ProjectDetailController *controller = page->controller();
    // Listens from before the recommendation, so the count of one at the end also shows that
    // recommending raised no storage event.
    QuickOpsEvents storage(Events::storageUpdated);
    {
        // The section serves only for the picture and is gone before the operations start; they
        // are static calls that take the controller and the page.
        ProjectQuickOps section(controller, {});
        section.setFixedWidth(230);
        section.adjustSize();
        savePng(&section, QStringLiteral("quick_ops_section"));
    }

    ProjectQuickOps::quickRecommend(controller, page);
    StarsSelectDialog *stars = open<StarsSelectDialog>(page);
    ASSERT_TRUE(stars);
    savePng(window.get(), QStringLiteral("quick_ops_stars"));
    for (int star : {3, 5, 0})
        stars->toggle(star);
    stars->confirmButton()->click();
    // Under load the request and its answer may take longer than one quiet spell.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/draft/recommend/fast")) > 0; }));
    settle();
    EXPECT_EQ(fieldOf(lastRequest(QStringLiteral("/photo/draft/recommend/fast")), QStringLiteral("stars")),
              QStringLiteral("3,5,0"));
    EXPECT_TRUE(takeInfoBars().contains(QStringLiteral("已推荐|")));

    // Drops the recommendation's requests, so the log now holds only what the deletion causes.
    requestLog().clear();
    ProjectQuickOps::quickRemove(controller, page);
    stars = open<StarsSelectDialog>(page);
    ASSERT_TRUE(stars);
    // A second tick would take a star out, so the expected 0, 3, 5 also relies on this new dialog
    // opening with none of them ticked.
    for (int star : {3, 5, 0})
        stars->toggle(star);
    stars->confirmButton()->click();
    MessageDialog *confirm = confirmation(page);
    ASSERT_TRUE(confirm);
    QStringList texts;
    for (QLabel *label : confirm->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("确定删除以下星级的照片？")));
    EXPECT_TRUE(texts.join('/').contains(QStringLiteral("星级：0星，3星，5星；该操作不可撤销"))) << texts.join('/').toStdString();
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/draft/remove/fast")), 0) << "nothing before the confirmation";
    confirm->confirm();
    // The storage event comes even though the backend refuses, since part of the photos is gone;
    // settling then lets the reload finish before the counts are read.
    ASSERT_TRUE(waitFor([&] { return !storage.seen.isEmpty(); }));
    settle();
    // Ticked as 3, 5, 0 but sent sorted, unlike the recommendation, which keeps the tick order.
    EXPECT_EQ(fieldOf(lastRequest(QStringLiteral("/photo/draft/remove/fast")), QStringLiteral("stars")),
              QStringLiteral("0,3,5"));
    // Rated 0, 3, 5 and 0: the picked 0 and 3 stay, so the backend deleted a
    // part, and says so in its refusal.
    ASSERT_FALSE(bars.isEmpty());
    EXPECT_EQ(bars.last().title, QStringLiteral("删除失败："));
    EXPECT_TRUE(bars.last().content.startsWith(QStringLiteral("已删除"))) << bars.last().content.toStdString();
    EXPECT_EQ(storage.seen.size(), 1);
    // Ratings run 0, 1, 2, 3, 4, 5, 0, 1. Stars 0, 3 and 5 match the first, fourth, sixth and
    // seventh draft; the first and fourth are picked and stay, so 8 - 2 = 6.
    EXPECT_EQ(controller->project().draftPhotoCount, 6) << "reloaded";
}

TEST_F(QuickOpsTest, QuickDeleteAnswersDecideBarsReloadAndEvents)
{
    const Project project = makeProject(Kind::standard);
    ProjectPage *page = openAllowedPage(project);
    ProjectDetailController *controller = page->controller();
    // Whatever the answer, the page, its photos and the storage read again;
    // a refusal (a part kept, none to delete) is told by the shared bar.
    struct Case
    {
        const char *code;
        QString bar; // "title|content"
        bool shared; // the shared bar of a refusal, not the page's own
    };
    // The success row expects nothing after the bar's separator, although its answer carries the
    // same message as the refusals.
    for (const Case &c : {Case{"0000", QStringLiteral("已删除|"), false},
                          Case{"0103", QStringLiteral("删除失败：|两张已选照片未删除"), true},
                          Case{"0102", QStringLiteral("删除失败：|两张已选照片未删除"), true},
                          Case{"1001", QStringLiteral("删除失败：|两张已选照片未删除"), true}}) {
        SCOPED_TRACE(c.code);
        // The cases share one page, so both sources of bars are emptied, or an earlier case's bar
        // could satisfy this one.
        takeInfoBars();
        bars.clear();
        // These listeners live for one case only, which is what makes the counts of exactly one
        // below meaningful.
        QuickOpsEvents updated(Events::projectUpdated);
        QuickOpsEvents storage(Events::storageUpdated);
        QuickOpsEvents refreshed(Events::projectPhotosUpdated);
        faults().add(QStringLiteral("/photo/draft/remove/fast"),
                     Fault::bodyCode(QString::fromLatin1(c.code), QStringLiteral("两张已选照片未删除")));
        bool done = false;
        // The callback runs on refusals too; it writes to a local, so the wait below must come
        // before the case ends.
        controller->fastRemove({1, 2}, [&] { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
        ASSERT_TRUE(waitFor([&] { return !refreshed.seen.isEmpty(); }));
        // Page bars and shared bars are brought into one "title|content" form, so one check serves
        // both; the next one tells which source spoke.
        QStringList told = takeInfoBars();
        for (const Bar &bar : std::as_const(bars))
            told << bar.title + QLatin1Char('|') + bar.content;
        EXPECT_TRUE(told.contains(c.bar)) << told.join('/').toStdString();
        EXPECT_EQ(bars.isEmpty(), !c.shared);
        EXPECT_EQ(refreshed.seen.size(), 1);
        EXPECT_EQ(storage.seen.size(), 1);
        ASSERT_EQ(updated.seen.size(), 1);
        EXPECT_EQ(updated.seen.first().toMap().value(QStringLiteral("value")).toLongLong(), project.id);
    }
}

TEST_F(QuickOpsTest, ResetSendsTheChosenPairAndAnnouncesWhateverTheAnswer)
{
    const Project picked = pickedProject();
    ProjectPage *page = openAllowedPage(picked);
    ProjectDetailController *controller = page->controller();
    struct Case
    {
        const char *name;
        // Buttons to press in order: 0 keeps, 1 keeps and locks, 2 drops. Pressing 2 then 0 ends
        // at holdOn 1, lock 0, so the last press decides.
        QList<int> choices;
        const char *holdOn;
        const char *lock;
    };
    // The first reset moves the project back to picking; the later ones are
    // refused by the backend (status 2), and still send their pair.
    const QList<Case> cases = {{"untouched", {}, "1", "0"},
                               {"keep and lock", {1}, "1", "1"},
                               {"drop", {2}, "0", "0"},
                               {"drop then keep", {2, 0}, "1", "0"}};
    // Only the first case may succeed, so the order of the list matters: the case put first is the
    // one that meets a project that can still be reset.
    bool first = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        takeInfoBars();
        requestLog().clear();
        QuickOpsEvents updated(Events::projectUpdated);
        ProjectQuickOps::resetStatus(controller, page);
        MessageDialog *confirm = confirmation(page);
        ASSERT_TRUE(confirm);
        ResetStatusBody *body = confirm->findChild<ResetStatusBody *>();
        ASSERT_TRUE(body);
        EXPECT_TRUE(body->choiceButton(0)->isChecked()) << "every opening starts at 保留";
        if (first)
            savePng(window.get(), QStringLiteral("quick_ops_reset"));
        for (int choice : c.choices)
            body->choose(choice);
        confirm->confirm();
        // The update event is awaited in the refused cases as well, so it must not depend on
        // success.
        ASSERT_TRUE(waitFor([&] { return !updated.seen.isEmpty(); }));
        settle();
        const LoggedRequest sent = lastRequest(QStringLiteral("/project/status/reset"));
        EXPECT_EQ(fieldOf(sent, QStringLiteral("pid")), QString::number(picked.id));
        EXPECT_EQ(fieldOf(sent, QStringLiteral("holdOn")), QString::fromLatin1(c.holdOn));
        EXPECT_EQ(fieldOf(sent, QStringLiteral("lock")), QString::fromLatin1(c.lock));
        EXPECT_EQ(updated.seen.first().toMap().value(QStringLiteral("value")).toLongLong(), picked.id);
        // Holds the page's own bars and hides the shared ones that go by the same name in the
        // tests above.
        const QStringList bars = takeInfoBars();
        EXPECT_EQ(bars.contains(QStringLiteral("重置成功|")), first) << bars.join('/').toStdString();
        if (first) {
            EXPECT_EQ(controller->project().status, 2);
            // Four picks within the 30 free ones: the free count stays.
            EXPECT_EQ(controller->project().basicServiceNum.value_or(0), 30);
        }
        first = false;
    }
}

TEST_F(QuickOpsTest, WithoutItsPermissionAnOperationSendsNothing)
{
    ProjectPage *page = openAllowedPage(pickedProject());
    ProjectDetailController *controller = page->controller();
    QList<PermissionKey> asked;
    // Refuses every permission and records which were asked for, so each case can prove that its
    // own key was consulted.
    controller->setPermissionTest([&](PermissionKey key) {
        asked.append(key);
        return false;
    });
    bool checkedAll = false;
    struct Case
    {
        const char *name;
        std::function<void()> start;
        PermissionKey key;
    };
    // The last two rows skip the dialogs and call the controller itself, so the refusal has to
    // hold there too.
    const QList<Case> cases = {
        {"recommend", [&] { ProjectQuickOps::quickRecommend(controller, page); }, PermissionKeys::manageDraft},
        {"delete", [&] { ProjectQuickOps::quickRemove(controller, page); }, PermissionKeys::manageDraft},
        {"check all", [&] { ProjectQuickOps::askCheckAll(controller, page, [&] { checkedAll = true; }); },
         PermissionKeys::manageDraft},
        {"reset", [&] { ProjectQuickOps::resetStatus(controller, page); }, PermissionKeys::submitStatus},
        {"reset called directly", [&] { controller->resetStatus(true, false); }, PermissionKeys::submitStatus},
        {"delete called directly", [&] { controller->fastRemove({1}); }, PermissionKeys::manageDraft},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        takeInfoBars();
        asked.clear();
        requestLog().clear();
        c.start();
        // Gives a late request or dialog time to appear before its absence is checked.
        settle(100);
        EXPECT_TRUE(asked.contains(c.key));
        // Compares the whole list, so a second bar for the same refusal would fail as well.
        EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
        EXPECT_TRUE(requestLog().all().isEmpty());
        EXPECT_EQ(topDialog(page), nullptr) << "no dialog opens";
    }
    // Checked after the loop, so a late call of the check-all callback during the later cases is
    // caught too.
    EXPECT_FALSE(checkedAll);
}

} // namespace
} // namespace vantrel::standin
