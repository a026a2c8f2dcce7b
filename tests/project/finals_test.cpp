#include "project/project_page_fixture.h"

#include "support/read_failures.h"

#include "controller/photo/final_trailer_controller.h"
#include "controller/photo/selected_controller.h"
#include "controller/photo/wait_select_controller.h"
#include "page/photo/photo_tab_pane.h"
#include "page/photo/photo_grid_view.h"
#include "service/photo_draft_service.h"
#include "service/write_runner.h"
#include "widget/read_failed_view.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// The project pages of the seeded finals and trailers projects.
class FinalsTabTest : public ProjectPageFixture
{
protected:
    template <class Pane> Pane *openTab(const QString &title, int index)
    {
        ProjectPage *page = openAllowedPage(seededProject(title));
        if (!page)
            return nullptr;
        page->controller()->changeIndex(index);
        settle();
        auto *pane = page->findChild<Pane *>();
        if (pane && pane->controller())
            pane->controller()->setPermissionTest([this](PermissionKey key) { return !refused.contains(key.toString()); });
        return pane;
    }
    FinalPane *finals(const QString &title) { return openTab<FinalPane>(title, 2); }
    TrailerPane *trailers() { return openTab<TrailerPane>(QStringLiteral("陈小姐 旅拍（预告12张）"), 0); }
    static QPushButton *button(QWidget *pane, const char *name)
    {
        return pane->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    // The trailers tab of a project before the customer's submission, when
    // a copy is offered.
    TrailerPane *copyableTrailers()
    {
        TrailerPane *pane = trailers();
        if (!pane)
            return nullptr;
        ProjectDetailController *detail = controllerOf(pane->controller()->pid());
        Project p = detail->project();
        p.status = 2;
        p.trailerPhotoCount = 12;
        detail->setProject(p);
        return pane;
    }
    // The customer picks the draft of the same name as this trailer.
    std::optional<qint64> pickDraftOf(qint64 trailer)
    {
        return standIn().database().insert(
            QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif,"
                           " upload_time, status) SELECT gid, project_id, 1, object_key, name, size, '{}',"
                           " upload_time, 1 FROM project_photos WHERE id = ?"),
            {trailer});
    }

    QStringList refused;
};

TEST_F(FinalsTabTest, DeliveryButtonFollowsStatusCountAndPermission)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    ProjectDetailController *detail = controllerOf(c->pid());
    EXPECT_EQ(c->count(), 16);
    EXPECT_EQ(pane->state(), QStringLiteral("grid"));
    const Project original = detail->project();
    struct Row
    {
        qint64 status;
        qint64 finals;
        bool permitted;
        QString text;
        bool dimmed;
        QString bar; // empty: the question opens
    };
    const QString refusal = QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员");
    const Row rows[] = {
        {2, 16, true, QStringLiteral("确认交片"), true, QStringLiteral("客户尚未提交选片|")},
        {3, 0, true, QStringLiteral("确认交片"), true, QStringLiteral("没有精修片可以提交|")},
        {5, 16, false, QStringLiteral("确认交片"), false, refusal},
        {5, 16, true, QStringLiteral("确认交片"), false, QString()},
        {6, 16, false, QStringLiteral("取消交片"), false, refusal},
        {6, 0, true, QStringLiteral("取消交片"), false, QString()},
    };
    for (const Row &row : rows) {
        refused = row.permitted ? QStringList() : QStringList{QStringLiteral("manageFinal")};
        Project p = original;
        p.status = row.status;
        p.finalPhotoCount = row.finals;
        detail->setProject(p);
        QPushButton *submit = button(pane, "finalsSubmit");
        ASSERT_TRUE(submit);
        EXPECT_EQ(submit->text(), row.text);
        EXPECT_EQ(submit->property("dimmed").toBool(), row.dimmed) << row.status << " " << row.finals;
        EXPECT_EQ(pane->findChild<QWidget *>(QStringLiteral("finalsDelivered"))->isVisibleTo(pane), row.status == 6);
        takeInfoBars();
        submit->click();
        EXPECT_EQ(takeInfoBars(), row.bar.isEmpty() ? QStringList() : QStringList{row.bar}) << row.status;
        QWidget *dialog = topDialog(pane);
        EXPECT_EQ(dialog != nullptr, row.bar.isEmpty());
        if (dialog)
            OverlayHost::of(pane)->close(OverlayHost::of(pane)->topmost());
    }
    EXPECT_EQ(requestsTo(QStringLiteral("/project/status/final/submit")), 0);
    savePng(pane->window(), QStringLiteral("finals_tab"));
}

TEST_F(FinalsTabTest, DeliversOnceAndWithdrawsThroughTheBackend)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    takeInfoBars();
    c->submitFinal();
    c->submitFinal(); // a second click while the first is under way joins it
    EXPECT_TRUE(awaitInfoBars().contains(QStringLiteral("已交片|")));
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/status/final/submit")), 1);
    // The page read the project again: the box follows the backend's status.
    ASSERT_TRUE(waitFor([&] { return controllerOf(c->pid())->project().status == 6; }));
    EXPECT_EQ(controllerOf(c->pid())->project().status, 6);
    EXPECT_EQ(button(pane, "finalsSubmit")->text(), QStringLiteral("取消交片"));
    c->resetFinal();
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("已取消|")});
    ASSERT_TRUE(waitFor([&] { return controllerOf(c->pid())->project().status == 5; }));
    EXPECT_EQ(controllerOf(c->pid())->project().status, 5);
    // Withdrawn already (the backend refuses a move from a status the
    // project has left): done, so no failure is told and no "已取消" either;
    // the project read again stays withdrawn.
    const qsizetype errors = bars.size();
    requestLog().clear();
    c->resetFinal();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/status/final/reset")) == 1; }));
    settle();
    EXPECT_EQ(bars.size(), errors);
    EXPECT_TRUE(takeInfoBars().isEmpty());
    EXPECT_EQ(controllerOf(c->pid())->project().status, 5);
    EXPECT_EQ(button(pane, "finalsSubmit")->text(), QStringLiteral("确认交片"));
}

TEST_F(FinalsTabTest, ARefusedDeliveryChangesNothing)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    const qint64 status = controllerOf(c->pid())->project().status;
    // The finals went elsewhere meanwhile: the tab still counts them, the backend refuses.
    standIn().database().exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ? AND kind = 2"), {c->pid()});
    takeInfoBars();
    const qsizetype errors = bars.size();
    requestLog().clear();
    c->submitFinal();
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/status/final/submit")), 1);
    ASSERT_EQ(bars.size(), errors + 1);
    EXPECT_EQ(bars.last().title, QStringLiteral("失败："));
    EXPECT_EQ(bars.last().content, QStringLiteral("请先上传精修片"));
    EXPECT_TRUE(takeInfoBars().isEmpty()) << "no 已交片";
    // The project read again (what the refusal touched) holds the status shown.
    EXPECT_EQ(controllerOf(c->pid())->project().status, status);
    EXPECT_EQ(standIn().database().scalar(QStringLiteral("SELECT status FROM projects WHERE id = ?"), {c->pid()})->toLongLong(),
              status);
    EXPECT_EQ(button(pane, "finalsSubmit")->text(), QStringLiteral("确认交片"));
    // A later click is sent again: the refusal left nothing locked.
    c->submitFinal();
    settle();
    EXPECT_EQ(requestsTo(QStringLiteral("/project/status/final/submit")), 2);
}

// A delivery carried out whose answer is lost: the project is read again and
// the tab shows it delivered, so nobody is asked to deliver it twice.
TEST_F(FinalsTabTest, ADeliveryWhoseAnswerIsLostReadsTheProjectAgain)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    faults().add(QStringLiteral("/project/status/final/submit"), Fault::afterApplying(Fault::closeConnection()));
    warnings.clear();
    requestLog().clear();
    c->submitFinal();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/project/info")) > 0; }));
    settle();
    const qint64 stored =
        standIn().database().scalar(QStringLiteral("SELECT status FROM projects WHERE id = ?"), {c->pid()})->toLongLong();
    EXPECT_EQ(controllerOf(c->pid())->project().status, stored);
    EXPECT_NE(button(pane, "finalsSubmit")->text(), QStringLiteral("确认交片"));
    EXPECT_TRUE(warnings.contains(WriteRunner::settledMessage())) << warnings.join(" / ").toStdString();
    EXPECT_TRUE(bars.isEmpty());
}

TEST_F(FinalsTabTest, AReloadVoidsALateNextPage)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    ASSERT_EQ(c->count(), 16);
    // Four more finals arrive elsewhere; the next page is slow, the reload is not.
    standIn().database().exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size,"
                                             " exif, upload_time, status) SELECT gid, project_id, 2, object_key,"
                                             " 'more_' || name, size, exif, upload_time, status FROM project_photos"
                                             " WHERE project_id = ? AND kind = 2 LIMIT 4"),
                              {c->pid()});
    faults().add(QStringLiteral("/photo/final/list"), Fault::delay(500));
    requestLog().clear();
    c->loadMore();
    c->loadPhotos();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/final/list")) == 2; }));
    settle(700); // quiet for longer than the delay: the late page has answered too
    EXPECT_EQ(c->count(), 20) << "the late page is not appended to the reloaded list";
    QSet<qint64> ids;
    for (const PhotoRecordPtr &record : c->photos())
        ids.insert(photoOf(*record).id);
    EXPECT_EQ(ids.size(), 20);
    EXPECT_FALSE(c->isLoadingMore());
}

TEST_F(FinalsTabTest, EmptyStatesAndTheUploadCellFollowTheStatus)
{
    FinalPane *waiting = finals(QStringLiteral("吴先生 全家福（待上传精修）"));
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->state(), QStringLiteral("empty"));
    auto *empty = waiting->findChild<QStackedWidget *>(QStringLiteral("finalsEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->currentIndex(), 1); // status 3: the upload tile
    FinalController *c = waiting->controller();
    ProjectDetailController *detail = controllerOf(c->pid());
    Project p = detail->project();
    p.status = 2;
    detail->setProject(p);
    EXPECT_EQ(empty->currentIndex(), 0);
    takeInfoBars();
    EXPECT_FALSE(c->mayUpload(waiting));
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("客户尚未提交选片|")});
    refused = QStringList{QStringLiteral("manageFinal")};
    EXPECT_FALSE(c->mayUpload(waiting));
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    EXPECT_FALSE(c->deleteQuestion()); // no question without the permission
    EXPECT_FALSE(topDialog(waiting));
}

TEST_F(FinalsTabTest, DeletesTheSelectionOnlyWhenTheBackendSaysSo)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    c->selectRange(0, 2);
    const QList<qint64> sent = c->selectedIds();
    c->removeSelected();
    settle();
    EXPECT_EQ(c->count(), 13);
    for (qint64 id : sent)
        EXPECT_LT(c->indexOfId(id), 0);
    EXPECT_EQ(c->drawerIndex(), 0);
}

// A delete carried out whose answer is lost is looked for, never told as
// failed, and the list is read again: the photos are gone from it.
TEST_F(FinalsTabTest, ADeleteWhoseAnswerIsLostReadsTheListAgain)
{
    FinalPane *pane = finals(QStringLiteral("郑小姐 写真（精修中）"));
    ASSERT_TRUE(pane);
    FinalController *c = pane->controller();
    const int before = c->count();
    c->selectRange(0, 1);
    const QList<qint64> sent = c->selectedIds();
    ASSERT_EQ(sent.size(), 2);
    faults().add(QStringLiteral("/photo/final/remove"), Fault::afterApplying(Fault::closeConnection()));
    takeInfoBars();
    warnings.clear();
    requestLog().clear();
    c->removeSelected();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/final/list")) > 0; }));
    settle();
    EXPECT_EQ(c->count(), before - 2);
    for (qint64 id : sent)
        EXPECT_LT(c->indexOfId(id), 0);
    // Looked for and found gone: told as done after all.
    EXPECT_EQ(warnings, QStringList{WriteRunner::settledMessage()});
    for (const QString &bar : takeInfoBars())
        EXPECT_FALSE(bar.startsWith(QStringLiteral("失败："))) << bar.toStdString();
}

TEST_F(FinalsTabTest, TrailerCopyChecksInOrderAndReloadsBothTabs)
{
    TrailerPane *pane = trailers();
    ASSERT_TRUE(pane);
    TrailerController *c = pane->controller();
    ASSERT_EQ(c->count(), 12);
    EXPECT_EQ(fieldOf(requestLog().forPath(QStringLiteral("/photo/trailer/list")).first(), QStringLiteral("limit")),
              QStringLiteral("9999"));
    ProjectDetailController *detail = controllerOf(c->pid());
    const Project original = detail->project();
    struct Row
    {
        bool permitted;
        qint64 status;
        qint64 trailers;
        QString bar;
    };
    const Row rows[] = {
        {false, 3, 0, QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")},
        {true, 3, 12, QStringLiteral("复制失败：|客户已提交选片")},
        {true, 2, 0, QStringLiteral("复制失败：|没有可以复制的照片")},
        {true, 2, 12, QString()},
    };
    for (const Row &row : rows) {
        refused = row.permitted ? QStringList() : QStringList{QStringLiteral("manageDraft")};
        Project p = original;
        p.status = row.status;
        p.trailerPhotoCount = row.trailers;
        detail->setProject(p);
        EXPECT_EQ(button(pane, "trailersCopy")->property("dimmed").toBool(), row.status >= 3 || row.trailers == 0);
        takeInfoBars();
        EXPECT_EQ(c->checkCopy(), row.bar.isEmpty());
        EXPECT_EQ(takeInfoBars(), row.bar.isEmpty() ? QStringList() : QStringList{row.bar});
    }
    refused.clear();
    // The button selects every trailer and asks; "直接复制" is chosen at first.
    button(pane, "trailersCopy")->click();
    EXPECT_EQ(c->selectedIds().size(), 12);
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = topDialog(pane)) != nullptr; }));
    EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("copyKeepPicks"))->isVisible()) << "no pick is replaced";
    EXPECT_TRUE(dialog->findChild<QRadioButton *>(QStringLiteral("copyPlain"))->isChecked());
    EXPECT_TRUE(dialog->findChild<QLabel *>(QStringLiteral("copyQuestion"))->text().contains(QStringLiteral("这12张")));
    savePng(pane->window(), QStringLiteral("trailers_copy_dialog"));
    dialog->findChild<QRadioButton *>(QStringLiteral("copyMustPick"))->click();
    requestLog().clear();
    dialog->findChild<QPushButton *>(QStringLiteral("copyConfirm"))->click();
    // The picks are read again first; then the copy, and a second one while
    // it is under way.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/trailer/copy")) == 1; }));
    c->copySelected(2);
    settle();
    ASSERT_EQ(requestsTo(QStringLiteral("/photo/trailer/copy")), 1);
    EXPECT_EQ(fieldOf(lastRequest(QStringLiteral("/photo/trailer/copy")), QStringLiteral("action")), QStringLiteral("2"));
    // The trailers were read again once the copy had ended; the selection
    // it was made of is done with.
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/trailer/list")), 1);
    EXPECT_TRUE(c->selectedIds().isEmpty());
    EXPECT_TRUE(takeInfoBars().isEmpty());
    // The copies are must-pick drafts of the project.
    auto drafts = call<QList<PhotoDraft>>([&](QObject *ctx, auto done) {
        PhotoDraftService().getList(c->pid(), 0, 100, 0, ctx, done);
    });
    int locked = 0;
    for (const PhotoDraft &d : drafts.value.value_or(QList<PhotoDraft>()))
        locked += d.lockStatus == 1 && d.originalName.startsWith(QStringLiteral("预告_"));
    EXPECT_EQ(locked, 12);
}

TEST_F(FinalsTabTest, TrailerDeletionCodes)
{
    TrailerPane *pane = trailers();
    ASSERT_TRUE(pane);
    TrailerController *c = pane->controller();
    refused = QStringList{QStringLiteral("manageDraft")};
    c->select(0);
    takeInfoBars();
    requestLog().clear();
    c->removeSelected();
    c->setCover();
    settle();
    QStringList refusals = takeInfoBars();
    refusals.removeDuplicates();
    EXPECT_EQ(refusals, QStringList{QStringLiteral("抱歉：|您没有该操作的权限，请联系管理员")});
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/trailer/remove")) + requestsTo(QStringLiteral("/project/cover/set")), 0);
    refused.clear();
    c->selectRange(0, 1);
    c->removeSelected();
    settle();
    EXPECT_EQ(c->count(), 10);
    EXPECT_EQ(awaitInfoBars(), QStringList{QStringLiteral("|已删除")});
    // A trailer whose copy the customer picked stays: "0103", and the list is read again.
    const QString kept = photoOf(*c->photos().first()).originalName;
    standIn().database().exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size,"
                                             " exif, upload_time, status) SELECT gid, project_id, 1, object_key, name,"
                                             " size, exif, upload_time, 1 FROM project_photos WHERE project_id = ?"
                                             " AND kind = 0 AND name = ?"),
                              {c->pid(), kept});
    c->selectRange(0, 2);
    requestLog().clear();
    bars.clear();
    c->removeSelected();
    settle();
    // Told by the shared bar in the backend's words; the one kept stays
    // shown and selected.
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.first().title, QStringLiteral("删除失败："));
    EXPECT_EQ(bars.first().content, QStringLiteral("1张照片已被客户选中，无法删除"));
    EXPECT_TRUE(takeInfoBars().isEmpty());
    EXPECT_EQ(requestsTo(QStringLiteral("/photo/trailer/list")), 1);
    EXPECT_EQ(c->count(), 8);
    EXPECT_EQ(photoOf(*c->photos().first()).originalName, kept);
    EXPECT_EQ(c->selectedIds(), QList<qint64>{photoOf(*c->photos().first()).id});
}

// A copy into the drafts that would replace a draft the customer picked
// names it and, as offered first, leaves it picked: its trailer is not copied.
TEST_F(FinalsTabTest, ACopyNamesTheCustomersPicksItWouldReplaceAndKeepsThem)
{
    TrailerPane *pane = copyableTrailers();
    ASSERT_TRUE(pane);
    TrailerController *c = pane->controller();
    auto &db = standIn().database();
    const qint64 pid = c->pid();
    const auto first = db.scalar(QStringLiteral("SELECT id FROM project_photos WHERE project_id = ? AND kind = 0 ORDER BY id LIMIT 1"), {pid});
    ASSERT_TRUE(first);
    const QString name = db.scalar(QStringLiteral("SELECT name FROM project_photos WHERE id = ?"), {*first})->toString();
    const auto draft = pickDraftOf(first->toLongLong());
    ASSERT_TRUE(draft);
    button(pane, "trailersCopy")->click();
    QWidget *dialog = nullptr;
    ASSERT_TRUE(waitFor([&] { return (dialog = topDialog(pane)) != nullptr; }));
    auto *names = dialog->findChild<QLabel *>(QStringLiteral("copyPickedNames"));
    ASSERT_TRUE(names && names->isVisible()) << "the pick to be replaced is not named";
    EXPECT_TRUE(names->text().endsWith(name)) << names->text().toStdString();
    auto *keep = dialog->findChild<QCheckBox *>(QStringLiteral("copyKeepPicks"));
    ASSERT_TRUE(keep && keep->isChecked());
    savePng(pane->window(), QStringLiteral("trailers_copy_keeps_picks"));
    requestLog().clear();
    dialog->findChild<QPushButton *>(QStringLiteral("copyConfirm"))->click();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/trailer/copy")) == 1; }));
    settle();
    const QStringList sent = fieldOf(lastRequest(QStringLiteral("/photo/trailer/copy")), QStringLiteral("ids")).split(QLatin1Char(','));
    EXPECT_EQ(sent.size(), 11);
    EXPECT_FALSE(sent.contains(first->toString()));
    // The customer's pick is still there, still picked.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT status FROM project_photos WHERE id = ?"), {*draft})->toLongLong(), 1);
}

// The customer picks while the copy dialog is open: "确定" reads the picks
// again, so a pick made meanwhile is not replaced; a picks read that fails
// sends nothing, and the dialog offers "重新加载".
TEST_F(FinalsTabTest, ACopyReadsThePicksAgainWhenConfirmed)
{
    TrailerPane *pane = copyableTrailers();
    ASSERT_TRUE(pane);
    TrailerController *c = pane->controller();
    auto &db = standIn().database();
    const qint64 pid = c->pid();
    const auto trailerIds = [&] {
        QList<qint64> ids;
        QSqlQuery rows = db.exec(QStringLiteral("SELECT id FROM project_photos WHERE project_id = ? AND kind = 0 ORDER BY id"),
                                 {pid});
        while (rows.next())
            ids.append(rows.value(0).toLongLong());
        return ids;
    }();
    ASSERT_GE(trailerIds.size(), 3);
    const auto openDialog = [&]() -> QWidget * {
        button(pane, "trailersCopy")->click();
        QWidget *dialog = nullptr;
        return waitFor([&] { return (dialog = topDialog(pane)) != nullptr; }) ? dialog : nullptr;
    };
    QWidget *dialog = openDialog();
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(dialog->findChild<QCheckBox *>(QStringLiteral("copyKeepPicks"))->isVisible()) << "nothing picked yet";

    // A failed read at "确定": nothing sent, the error bar, the failed state
    // in the dialog; its "重新加载" names the pick the customer made since.
    const std::optional<qint64> meanwhile = pickDraftOf(trailerIds.at(1));
    ASSERT_TRUE(meanwhile);
    for (const test::ReadFailure &f : test::readFailures()) {
        SCOPED_TRACE(f.how);
        faults().add(QStringLiteral("/photo/draft/list/select"), f.fault);
        requestLog().clear();
        dialog->findChild<QPushButton *>(QStringLiteral("copyConfirm"))->click();
        ASSERT_TRUE(test::awaitErrorBar([&] { return takeInfoBars(); }, f.reason));
        settle();
        EXPECT_EQ(requestsTo(QStringLiteral("/photo/trailer/copy")), 0);
        ASSERT_EQ(topDialog(pane), dialog) << "the dialog stays open";
        auto *failed = dialog->findChild<ReadFailedView *>();
        ASSERT_TRUE(failed && failed->isVisible());
        EXPECT_EQ(failed->reason(), f.reason);
    }
    savePng(pane->window(), QStringLiteral("trailers_copy_picks_failed"));
    dialog->findChild<ReadFailedView *>()->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    auto *names = dialog->findChild<QLabel *>(QStringLiteral("copyPickedNames"));
    ASSERT_TRUE(waitFor([&] { return names->isVisible(); }));
    EXPECT_FALSE(dialog->findChild<ReadFailedView *>()->isVisible());
    const QString meanwhileName = db.scalar(QStringLiteral("SELECT name FROM project_photos WHERE id = ?"), {*meanwhile})->toString();
    EXPECT_TRUE(names->text().endsWith(meanwhileName)) << names->text().toStdString();

    // The user lets the named pick be replaced; the customer ticks another
    // before "确定": that one is kept, the named one replaced, and the pick
    // that is gone is named on screen.
    dialog->findChild<QCheckBox *>(QStringLiteral("copyKeepPicks"))->setChecked(false);
    const std::optional<qint64> late = pickDraftOf(trailerIds.at(2));
    ASSERT_TRUE(late);
    requestLog().clear();
    takeInfoBars();
    dialog->findChild<QPushButton *>(QStringLiteral("copyConfirm"))->click();
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/trailer/copy")) == 1; }));
    const QStringList sent = fieldOf(lastRequest(QStringLiteral("/photo/trailer/copy")), QStringLiteral("ids")).split(QLatin1Char(','));
    EXPECT_FALSE(sent.contains(QString::number(trailerIds.at(2)))) << "the late pick's trailer was copied over it";
    EXPECT_TRUE(sent.contains(QString::number(trailerIds.at(1))));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT status FROM project_photos WHERE id = ?"), {*late})->toLongLong(), 1);
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/photo/draft/list/select")) >= 2; }));
    QStringList shown;
    ASSERT_TRUE(waitFor([&] {
        shown << takeInfoBars();
        return shown.contains(QStringLiteral("以下底片已不再是客户已选：|") + meanwhileName);
    })) << shown.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace vantrel::standin
