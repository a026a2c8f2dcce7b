/*
 * Drives the team screens as a user would and checks what they show, what they send and what the
 * backend then holds. A test signs in, opens a pane or dialog under `page`, often scripts a fault
 * for one path, acts, waits with waitFor or settle, and then compares the info bars, the request
 * log and the database. Bars, log and faults are shared by all steps of a test, so they are
 * emptied just before the action under test, or leftovers would be counted. Faults are queued
 * ahead of the request they should hit, and dialogs are found through the overlay host, topmost
 * first.
 */
#include "team_fixture.h"

#include "controller/role/role_controller.h"
#include "database.h"
#include "fault_script.h"
#include "support/read_failures.h"
#include "platform/event_bus.h"
#include "page/role/edit_role_dialog.h"
#include "page/role/role_pane.h"
#include "page/role/staff_dialogs.h"
#include "page/role/staff_info_dialog.h"
#include "page/role/staff_list_dialog.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "qiniu/base/storage/storage.h"
#include "service/base_service.h"
#include "service/write_runner.h"
#include "widget/common_dialog.h"
#include "widget/info_bar.h"
#include "widget/loading_dialog.h"
#include "widget/message_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/read_failed_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QCompleter>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

using Json = nlohmann::ordered_json;

// A value of a logged form body; "<absent>" when the key was not sent.
QString screensForm(const LoggedRequest &request, const QString &key)
{
    // The first pair with the key wins. A key sent with an empty value gives an empty string,
    // which differs from the marker returned below, so a test can tell "sent empty" from "not
    // sent".
    for (const auto &[k, v] : request.formItems())
        if (k == key)
            return v;
    return QStringLiteral("<absent>");
}

// Shared helpers for the pane, list, form and profile tests; the role editor's fixture builds on
// it too. Most helpers look only at the topmost dialog, so what they return depends on what is
// open at that moment.
class TeamScreensTest : public TeamFixture
{
protected:
    // The controller goes before the base fixture is taken down; left to the member's destructor
    // it would outlive TearDown(). release() also runs here on a lease that was never taken, and
    // on one a test has already released, so it has to accept both.
    void TearDown() override
    {
        _roles.release();
        TeamFixture::TearDown();
    }

    // Leases a controller of its own, without a pane, and waits until its first read has ended,
    // well or badly. The pointer belongs to the lease and is dead after _roles.release(). A wait
    // that runs out is recorded as a failure, yet the pointer is still returned.
    RoleController *startRoles()
    {
        _roles = Registry::shared().leaseNew<RoleController>();
        EXPECT_TRUE(waitFor([this] { return _roles.get()->state() != RoleController::ListState::firstLoad; }));
        return _roles.get();
    }

    // Counts the reads since the log was last cleared, so callers compare two counts rather than
    // trust one.
    int roleListReads() { return int(requestLog().forPath(QStringLiteral("/role/list")).size()); }

    OverlayHost *host() { return OverlayHost::of(page); }

    // Finds the body of type T inside the topmost dialog; nullptr when no dialog is open or the
    // top one holds no T. findChild() looks at descendants only, so a dialog that is itself a T is
    // not found here; confirmTop() has a second step for that.
    template <class T> T *topBody()
    {
        QWidget *dialog = host()->dialog(host()->topmost());
        return dialog ? dialog->findChild<T *>() : nullptr;
    }

    // Clicks the first visible button whose whole text matches, then returns at once: several role
    // cards carry the same text, and the click may open or destroy widgets. A hidden pane has no
    // visible buttons, so it must be shown first. When nothing matches the test is marked failed
    // but goes on.
    void clickButton(QWidget *root, const QString &text)
    {
        for (QPushButton *b : root->findChildren<QPushButton *>())
            if (b->text() == text && b->isVisible()) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << text.toStdString();
    }

    // The failed state a person sees under `root`, or nullptr.
    static ReadFailedView *shownFailure(QWidget *root)
    {
        // A body may hold a failure view that is hidden, so existence proves nothing; only a
        // visible one counts. isVisible() also needs the parents to be shown.
        for (ReadFailedView *view : root->findChildren<ReadFailedView *>())
            if (view->isVisible())
                return view;
        return nullptr;
    }

    // Some label a person sees under `root` shows this text.
    static bool showsText(QWidget *root, const QString &text)
    {
        // A part of the text is enough: "共 0 个" matches "共 0 个客服成员". It does not match "共 10
        // 个客服成员", because the blank stands right before the 0.
        for (QLabel *label : root->findChildren<QLabel *>())
            if (label->isVisible() && label->text().contains(text))
                return true;
        return false;
    }

    // Opens a dialog while `path` fails as `f` tells, and waits for its
    // failed state: the body of T on top, its failure giving the reason, and
    // the failure's one bar. Nullptr (and a failure) when it shows none.
    template <class T> T *openFailing(const QString &path, const vantrel::test::ReadFailure &f, const std::function<void()> &open)
    {
        // Lets running requests end before the fault is queued, so that none of them uses it up,
        // and then drops their bars, since the check below expects the list of bars to hold
        // exactly one.
        settle();
        takeBars();
        // Queued before open(), because the dialogs start reading as they open.
        faults().add(path, f.fault);
        open();
        T *body = topBody<T>();
        if (!body || !waitFor([&] { return shownFailure(body) != nullptr; })) {
            ADD_FAILURE() << "no failed state on screen";
            return nullptr;
        }
        // The failed state can appear before a second bar would. Waiting a little longer lets a
        // doubled message show up and break the comparison with a one-element list.
        settle();
        EXPECT_EQ(shownFailure(body)->reason(), f.reason);
        // A bar is given as title and content joined by "|": this one has the title "失败：" and the
        // reason as content, while "已保存|" has a title alone and "|请填写成员姓名" a content alone.
        EXPECT_EQ(takeBars(), QStringList{QStringLiteral("失败：|") + f.reason});
        return body;
    }

    // A seeded role by its title.
    Role seededRole(const QString &title)
    {
        // Only id and title are filled in; the dialogs opened with it read the rest from the
        // backend by the id and use the title in their texts.
        Role role;
        role.id = roleId(title);
        role.title = title;
        return role;
    }

    // ASSERT_TRUE leaves this helper only, not the calling test. A missing button is therefore
    // reported here and then again by the caller's wait for what the retry should bring.
    static void clickRetry(ReadFailedView *view)
    {
        auto *again = view->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(again && again->isVisible());
        QTest::mouseClick(again, Qt::LeftButton);
    }

    // Confirms the topmost message dialog.
    void confirmTop()
    {
        // The message dialog may sit inside the host's dialog or be that dialog itself. The first
        // lookup covers the one, the cast the other; with no dialog open both give nullptr and the
        // assertion stops before confirm().
        auto *message = topBody<MessageDialog>();
        if (!message) {
            QWidget *dialog = host()->dialog(host()->topmost());
            message = qobject_cast<MessageDialog *>(dialog);
        }
        ASSERT_NE(message, nullptr);
        message->confirm();
    }

    // The role keeps "viewRole" alone, and the signed-in account's keys are
    // read again: a member who managed the team through it no longer does.
    void keepOnlyViewRole(qint64 rid, const QString &title)
    {
        // Sent by the main account's session, not by the signed-in member, who is about to lose
        // the right to do so. The list of ids replaces the role's whole set, so naming one key
        // drops the others.
        ASSERT_EQ(postForm(QStringLiteral("/role/update"),
                           {{"rid", QString::number(rid)}, {"title", title},
                            {"permissionIds", QString::number(permissionId(QStringLiteral("viewRole")))}},
                           &mainSession())
                      .code(),
                  "0000");
        // Without this the client would go on with the keys it read at sign-in, and the refusals
        // the callers look for would not come. A failed update returns above and never gets here.
        loadPermissions();
    }

    // Empty until startRoles(); tests that use a RolePane reach the pane's own controller instead.
    Lease<RoleController> _roles;
};

// --- roles: the controller and the pane ------------------------------------

TEST_F(TeamScreensTest, EachOfTheSixEventsReadsTheListOnce)
{
    signInWith(mainSession());
    startRoles();
    // Twelve rounds: six events, each once without an argument and once with a value that is
    // neither a role nor a member. The listener must reload for the event itself and not depend on
    // what comes with it.
    for (const EventName &name : {Events::roleCreated, Events::roleDeleted, Events::roleUpdated, Events::staffDeleted,
                                  Events::staffCreated, Events::staffUpdated}) {
        for (const QVariant &argument : {QVariant(), QVariant(42)}) {
            SCOPED_TRACE(name.toString().toStdString());
            // Reads still on their way from the round before must land before the count is taken,
            // or they would be added to this round.
            settle(150);
            const int before = roleListReads();
            bus().emitEvent(name, argument);
            // The wait gives a second read time to appear. The difference must be exactly 1, so a
            // listener registered twice fails here as surely as one that is missing.
            settle(200);
            EXPECT_EQ(roleListReads() - before, 1);
        }
    }
    // Gone with its lease: no listener stays.
    _roles.release();
    // The controller is gone but the bus is not. A listener left behind would raise the count, or
    // call into a destroyed object.
    const int before = roleListReads();
    bus().emitEvent(Events::roleUpdated);
    settle(200);
    EXPECT_EQ(roleListReads(), before);
}

// The first reload is held back for 500 ms and the second starts about 100 ms later, so the second
// is answered first. The older answer then comes last and must not replace the newer list: with N
// seeded roles and one added in between, N + 1 must remain.
TEST_F(TeamScreensTest, OverlappingReloadsEndOnTheNewest)
{
    signInWith(mainSession());
    RoleController *roles = startRoles();
    const qsizetype seeded = roles->roleList().size();
    faults().add(QStringLiteral("/role/list"), Fault::delay(500));
    bool slowDone = false;
    roles->loadRoleList([&](bool) { slowDone = true; });
    // Gives the first request time to reach the backend and take the delay. Sent back to back, the
    // two might arrive in the other order and the wrong one would be slow.
    settle(100);
    standIn().database().exec(QStringLiteral("INSERT INTO roles (gid, title, last_update_time, create_time)"
                                             " VALUES (?, '摄像', 0, 0)"),
                              {mainSession().gid});
    bool fastDone = false;
    roles->loadRoleList([&](bool) { fastDone = true; });
    // Both callbacks have to come, the overtaken reload's as well; a caller waiting on a callback
    // that was dropped would never go on.
    ASSERT_TRUE(waitFor([&] { return slowDone && fastDone; }));
    EXPECT_EQ(roles->roleList().size(), seeded + 1);
}

// Walks one pane through its states in order: ring, cards, a failed reload, a good reload, and no
// roles at all. Later steps build on earlier ones: `roles` is counted once and compared again
// after the failed reload.
TEST_F(TeamScreensTest, PaneShowsRingOnlyFirstThenCardsEmptyOrError)
{
    signInWith(mainSession());
    // Without the delay the first answer might be in before the ring could be seen. The ring is
    // checked right after construction, with no event loop run in between.
    faults().add(QStringLiteral("/role/list"), Fault::delay(400));
    auto *pane = new RolePane(page);
    pane->resize(page->size());
    // The description labels below are counted by visibility, which is false for every child of a
    // pane that is not shown.
    pane->show();
    EXPECT_EQ(pane->areaState(), RolePane::AreaState::ring);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    const int roles = int(pane->controller()->roleList().size());
    EXPECT_EQ(pane->cardCount(), roles + 1); // the creation card last
    // Cards read what the role gives: no description box when it has none.
    int withDesc = 0, counts = 0;
    for (QLabel *label : pane->findChildren<QLabel *>(QStringLiteral("roleDesc")))
        withDesc += label->isVisible() ? 1 : 0;
    for (QLabel *label : pane->findChildren<QLabel *>(QStringLiteral("roleCount")))
        counts += label->text().startsWith(QStringLiteral("该角色目前已配置")) ? 1 : 0;
    EXPECT_EQ(counts, roles);
    int described = 0;
    // A description that is not set and one that is empty count alike as none, and neither may
    // leave a visible box on the card.
    for (const Role &role : pane->controller()->roleList())
        described += role.desc && !role.desc->isEmpty() ? 1 : 0;
    EXPECT_EQ(withDesc, described);
    EXPECT_LT(described, roles); // "摄像师" has none
    shoot(QStringLiteral("role-pane"));

    // A failed reload keeps the cards, and "刷新" says so rather than "已刷新".
    takeBars();
    faults().add(QStringLiteral("/role/list"), Fault::httpStatus(503));
    pane->refresh();
    // The pane already shows cards, so waiting for that state would end at once. The used-up fault
    // tells that the reload has reached the backend; settle() then leaves time for the answer to
    // be handled.
    ASSERT_TRUE(waitFor([&] { return faults().pending(QStringLiteral("/role/list")) == 0; }));
    settle();
    EXPECT_EQ(pane->areaState(), RolePane::AreaState::cards);
    EXPECT_EQ(pane->cardCount(), roles + 1);
    EXPECT_TRUE(takeBars().contains(QStringLiteral("刷新失败|请检查网络后重试")));
    shoot(QStringLiteral("role-pane-failed-reload"));
    // "刷新" retries, closes its loading dialog after its own reload and
    // reports success only now.
    takeBars();
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    settle();
    EXPECT_TRUE(takeBars().contains(QStringLiteral("已刷新|")));
    EXPECT_EQ(host()->count(), 0);

    // A studio without roles still offers the creation card.
    standIn().database().exec(QStringLiteral("DELETE FROM roles"));
    pane->refresh();
    // Only the creation card is left. Waiting for the count rather than the state is needed here,
    // because the state is "cards" before and after.
    ASSERT_TRUE(waitFor([&] { return pane->cardCount() == 1; }));
    EXPECT_EQ(pane->areaState(), RolePane::AreaState::cards);
    EXPECT_NE(pane->findChild<QWidget *>(QStringLiteral("roleCreationCard")), nullptr);
    settle();
    shoot(QStringLiteral("role-pane-empty"));
}

// A list read again with the same roles sets the new values on the cards in
// place: the cards stay (no flicker, nothing under the pointer replaced),
// and each shows what its role now holds.
TEST_F(TeamScreensTest, ARereadListUpdatesTheRoleCardsInPlace)
{
    signInWith(mainSession());
    auto *pane = new RolePane(page);
    pane->resize(page->size());
    pane->show();
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    settle();
    // A QPointer turns null when its widget is destroyed. Cards that were torn down and built
    // again would look the same on screen, but leave null entries here.
    QList<QPointer<QWidget>> cards;
    for (QWidget *card : pane->findChildren<QWidget *>(QStringLiteral("roleCard")))
        cards << card;
    ASSERT_FALSE(cards.isEmpty());
    const qint64 rid = roleId(QStringLiteral("摄像师"));
    ASSERT_GT(rid, 0);
    // The column name is quoted because DESC is a keyword in SQL. The role had no description
    // before, so the reread has to change a text and also bring out a box that was hidden.
    standIn().database().exec(QStringLiteral("UPDATE roles SET title = '摄像', \"desc\" = '跟拍与剪辑' WHERE id = ?"),
                              {rid});
    pane->refresh();
    QLabel *title = nullptr;
    // The label is picked by its new text, so the wait ends only when a card really shows the
    // change; `title` then leads to the card's other labels.
    ASSERT_TRUE(waitFor([&] {
        for (QLabel *label : pane->findChildren<QLabel *>(QStringLiteral("roleTitle")))
            if (label->text() == QStringLiteral("摄像") && label->isVisible())
                title = label;
        return title != nullptr;
    }));
    settle();
    for (const QPointer<QWidget> &card : cards)
        EXPECT_TRUE(card) << "a card was built again";
    // Looks next to the title, in the same parent, so the description found belongs to the changed
    // role and not to another card.
    auto *desc = title->parentWidget()->findChild<QLabel *>(QStringLiteral("roleDesc"));
    ASSERT_TRUE(desc);
    EXPECT_TRUE(desc->isVisible());
    EXPECT_EQ(desc->text(), QStringLiteral("跟拍与剪辑"));
}

// Here the pane is never shown or resized: state, bars and dialogs must be right without it being
// on screen. The last check is that the loading dialog closes after a failure too, since it would
// otherwise block the page.
TEST_F(TeamScreensTest, FailedRefreshShowsTheErrorBarNotSuccess)
{
    signInWith(mainSession());
    auto *pane = new RolePane(page);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    settle();
    takeBars();
    faults().add(QStringLiteral("/role/list"), Fault::httpStatus(503));
    pane->refresh();
    ASSERT_TRUE(waitFor([&] { return faults().pending(QStringLiteral("/role/list")) == 0; }));
    settle();
    EXPECT_EQ(pane->areaState(), RolePane::AreaState::cards);
    const QStringList bars = takeBars();
    EXPECT_FALSE(bars.contains(QStringLiteral("已刷新|")));
    EXPECT_TRUE(bars.contains(QStringLiteral("刷新失败|请检查网络后重试"))) << bars.join(" ").toStdString();
    EXPECT_EQ(host()->count(), 0);
}

// --- the role editor ---------------------------------------------------------

class TeamEditorTest : public TeamScreensTest
{
protected:
    // Opens the editor through a new pane, as the user does. A title found in the list gives that
    // role; any other, the empty string included, leaves `role` unset and opens the editor for a
    // new one, so a mistyped title does the same. Returns nullptr when the pane refuses to open
    // it.
    EditRoleDialog *openEditor(const QString &title)
    {
        pane = new RolePane(page);
        EXPECT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
        std::optional<Role> role;
        for (const Role &r : pane->controller()->roleList())
            if (r.title == title)
                role = r;
        pane->editRole(role);
        auto *editor = topBody<EditRoleDialog>();
        // The editor's permissions arrive after it has opened. Once this wait is over the tree can
        // be looked up by group and the ticks mean something.
        settle();
        return editor;
    }

    // Looks a group up by the text it shows; nullptr when the tree has no such top-level row, for
    // example because its permissions failed to load.
    QTreeWidgetItem *group(EditRoleDialog *editor, const QString &title)
    {
        for (int i = 0; i < editor->tree()->topLevelItemCount(); ++i)
            if (editor->tree()->topLevelItem(i)->text(0) == title)
                return editor->tree()->topLevelItem(i);
        return nullptr;
    }

    // Toggles a node's box as a click on it does: a ticked box clears, any
    // other ticks (groups pass it on to their permissions).
    void clickBox(EditRoleDialog *, QTreeWidgetItem *item)
    {
        // A partly ticked group falls under "any other" and becomes Checked. Setting the state
        // makes the tree emit itemChanged, as a mouse click on the box does, with no need to work
        // out where the box is drawn.
        item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    // The pane made by the latest openEditor(), a child of `page`. A test that deletes it sets it
    // back to nullptr, so the pointer never outlives the widget.
    RolePane *pane = nullptr;
};

// Follows one role from its loaded ticks through clicks to the request that saves them. The clicks
// clear 团队管理, fill 在线选片 and then tick one permission of 团队管理 again, so both passing a tick down to
// the children and working out a group's partial state are used.
TEST_F(TeamEditorTest, TreeTicksByGroupAndSavesInTreeOrder)
{
    signInWith(mainSession());
    EditRoleDialog *editor = openEditor(QStringLiteral("店长"));
    ASSERT_NE(editor, nullptr);
    QTreeWidgetItem *team = group(editor, QStringLiteral("团队管理"));
    QTreeWidgetItem *online = group(editor, QStringLiteral("在线选片"));
    ASSERT_TRUE(team && online);
    EXPECT_EQ(team->checkState(0), Qt::Checked);
    EXPECT_EQ(online->checkState(0), Qt::PartiallyChecked);
    shoot(QStringLiteral("role-editor"));

    // A click on a fully ticked group clears it; on a partial one ticks all.
    clickBox(editor, team);
    EXPECT_EQ(team->checkState(0), Qt::Unchecked);
    clickBox(editor, online);
    EXPECT_EQ(online->checkState(0), Qt::Checked);
    clickBox(editor, team->child(1)); // manageStaff
    EXPECT_EQ(team->checkState(0), Qt::PartiallyChecked);

    // The selection is the ticked permissions in tree order, whatever the
    // order of the clicks.
    QList<qint64> expected;
    // The expected ids are gathered from the boxes themselves, group by group from top to bottom,
    // and not from the editor's own selection, which is what gets compared. Each permission row
    // keeps its id under Qt::UserRole in column 0.
    for (int g = 0; g < editor->tree()->topLevelItemCount(); ++g)
        for (int i = 0; i < editor->tree()->topLevelItem(g)->childCount(); ++i)
            if (editor->tree()->topLevelItem(g)->child(i)->checkState(0) == Qt::Checked)
                expected << editor->tree()->topLevelItem(g)->child(i)->data(0, Qt::UserRole).toLongLong();
    ASSERT_EQ(expected.size(), 7 + 5 - 1); // 店长's seven, the rest of 在线选片, less viewRole
    // 在线选片 stands above 团队管理 in the tree, so its seventh permission has to come before manageStaff
    // in the list.
    EXPECT_LT(expected.indexOf(online->child(6)->data(0, Qt::UserRole).toLongLong()),
              expected.indexOf(team->child(1)->data(0, Qt::UserRole).toLongLong()));
    EXPECT_EQ(editor->selectedIds(), expected);
    // The editor also lists the chosen permissions beside the tree, one header for each; the two
    // views must agree in number.
    EXPECT_EQ(editor->findChild<QWidget *>(QStringLiteral("roleSelectedList"))
                  ->findChildren<QWidget *>(QStringLiteral("permissionHeader"))
                  .size(),
              expected.size());

    // The blanks around the text must be gone in the request; a role's title and a member's name,
    // by contrast, are sent with theirs.
    editor->descBox()->setPlainText(QStringLiteral("  管理团队  "));
    requestLog().clear();
    editor->save();
    // Checked before the event loop runs again: save() has to lock the button itself, not wait for
    // the answer. The second call goes past the disabled button, so save() also needs a guard of
    // its own.
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->save(); // a second press while saving sends nothing
    ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
    const QList<LoggedRequest> updates = requestLog().forPath(QStringLiteral("/role/update"));
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(screensForm(updates[0], "permissionIds"), TeamRules::joinIds(expected));
    EXPECT_EQ(screensForm(updates[0], "desc"), QStringLiteral("管理团队"));
    EXPECT_EQ(screensForm(updates[0], "rid"), QString::number(roleId(QStringLiteral("店长"))));
    settle();
    EXPECT_TRUE(takeBars().contains(QStringLiteral("已保存|")));
}

// Covers the editor's own checks, then a refusal by the backend, then the same editor saving after
// a correction. The input must survive each refusal, or the user would have to type it again.
TEST_F(TeamEditorTest, NewRoleChecksThenStaysOpenOnARefusal)
{
    signInWith(mainSession());
    EditRoleDialog *editor = openEditor(QString());
    ASSERT_NE(editor, nullptr);
    // A role that does not exist yet has nothing to delete, so the button is not merely disabled
    // but never built.
    EXPECT_EQ(editor->findChild<QPushButton *>(QStringLiteral("roleDelete")), nullptr);
    EXPECT_TRUE(editor->selectedIds().isEmpty());
    requestLog().clear();
    // Two presses, one bar each. The empty name stops the first. Three blanks are enough for the
    // editor to count as a name, so the second gets as far as the check for permissions, which are
    // still unticked.
    editor->save();
    editor->nameBox()->setText(QStringLiteral("   "));
    editor->save();
    settle();
    EXPECT_EQ(takeBars(), (QStringList{"请填写角色名称|", "请至少选择一项权限|"}));

    // Blanks pass the editor; the backend refuses; the editor keeps its input.
    clickBox(editor, group(editor, QStringLiteral("档期管理")));
    editor->save();
    settle();
    ASSERT_EQ(requestLog().forPath(QStringLiteral("/role/create")).size(), 1);
    const LoggedRequest sent = requestLog().forPath(QStringLiteral("/role/create"))[0];
    EXPECT_EQ(screensForm(sent, "title"), QStringLiteral("   "));
    // An empty description is left out of a creation altogether instead of being sent as an empty
    // value.
    EXPECT_EQ(screensForm(sent, "desc"), QStringLiteral("<absent>"));
    EXPECT_EQ(topBody<EditRoleDialog>(), editor);
    EXPECT_EQ(editor->nameBox()->text(), QStringLiteral("   "));
    EXPECT_TRUE(editor->saveButton()->isEnabled());

    editor->nameBox()->setText(QStringLiteral("化妆助理"));
    editor->save();
    ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
    // The pane's own listener reloads the list with the new role.
    EXPECT_TRUE(waitFor([&] {
        return std::any_of(pane->controller()->roleList().cbegin(), pane->controller()->roleList().cend(),
                           [](const Role &r) { return r.title == QStringLiteral("化妆助理"); });
    }));
    // One card for each role and the creation card; the pane has to rebuild its cards from the
    // reloaded list without being told to refresh.
    EXPECT_EQ(pane->cardCount(), int(pane->controller()->roleList().size()) + 1);
}

// A role saved while its answer is lost after the backend stored it: no
// "失败" for what was done, the editor closes once a fresh read finds the role,
// and when even that read fails the editor stays as typed and its second
// 保存 looks first: one role, never two.
TEST_F(TeamEditorTest, ARoleSavedWithItsAnswerLostIsNeverToldFailedNorMadeTwice)
{
    signInWith(mainSession());
    // Counts in the database, not in the client's list, because a second row made by a repeated
    // creation is the very thing to catch.
    const auto rolesTitled = [this](const QString &title) {
        return standIn().database().scalar(QStringLiteral("SELECT COUNT(*) FROM roles WHERE title = ?"), {title})
            ->toInt();
    };
    // Drains the bars, so each call covers only the time since the one before. One "失败" among them
    // is enough to fail.
    const auto noFailureShown = [this] {
        for (const QString &bar : takeBars())
            if (bar.contains(QStringLiteral("失败")))
                return false;
        return bars.isEmpty();
    };
    const struct
    {
        const char *name;
        QString role;      // empty: a new one
        QString title;     // typed
        bool readFails;    // the read after the lost answer fails too
    } cases[] = {
        {"a new role, found by the read", QString(), QStringLiteral("化妆主管"), false},
        {"a new role, the read failing too", QString(), QStringLiteral("灯光助理"), true},
        {"a changed role, found by the read", QStringLiteral("摄像师"), QStringLiteral("摄像组长"), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        settle();
        bars.clear();
        warnings.clear();
        takeBars();
        EditRoleDialog *editor = openEditor(c.role);
        ASSERT_NE(editor, nullptr);
        pane->resize(page->size());
        pane->show();
        editor->nameBox()->setText(c.title);
        // Only a new role starts without ticks and needs some to pass the editor's check. An
        // existing one keeps what it has, so its title is the only change.
        if (editor->selectedIds().isEmpty())
            clickBox(editor, group(editor, QStringLiteral("档期管理")));
        const QString path = c.role.isEmpty() ? QStringLiteral("/role/create") : QStringLiteral("/role/update");
        // The backend carries the request out and then closes the connection without answering:
        // the row exists, but the client cannot know. The list fault goes in only now, after
        // openEditor(), because the pane's own first read of /role/list would have used it up.
        faults().add(path, Fault::afterApplying(Fault::closeConnection()));
        if (c.readFails)
            faults().add(QStringLiteral("/role/list"), Fault::httpStatus(503));
        requestLog().clear();
        editor->save();
        if (c.readFails) {
            // Still not known: the editor stays as typed, to be pressed again.
            ASSERT_TRUE(waitFor([&] { return !warnings.isEmpty() && editor->saveButton()->isEnabled(); }));
            settle();
            EXPECT_EQ(topBody<EditRoleDialog>(), editor);
            EXPECT_EQ(editor->nameBox()->text(), c.title);
            EXPECT_TRUE(noFailureShown());
            // The fault on the list is spent, so the look that comes before sending succeeds this
            // time and finds the role. The creation must not go out again.
            editor->save();
        }
        ASSERT_TRUE(waitFor([&] { return topBody<EditRoleDialog>() == nullptr; })) << "the editor closes";
        settle();
        EXPECT_TRUE(noFailureShown());
        // Told as unknown, then as found; never as failed.
        EXPECT_TRUE(warnings.contains(c.readFails ? WriteRunner::stillUnknownMessage() : WriteRunner::settledMessage()))
            << warnings.join('|').toStdString();
        // The log was cleared before the first press and not since, so the count of one covers
        // both presses in the case where the first read failed.
        EXPECT_EQ(requestLog().forPath(path).size(), 1) << "sent once";
        EXPECT_EQ(rolesTitled(c.title), 1);
        // The pane shows it once, read again.
        ASSERT_TRUE(waitFor([&] {
            return std::count_if(pane->controller()->roleList().cbegin(), pane->controller()->roleList().cend(),
                                 [&](const Role &r) { return r.title == c.title; })
                   == 1;
        }));
        EXPECT_TRUE(showsText(pane, c.title));
        if (c.readFails)
            shoot(QStringLiteral("role-saved-answer-lost"));
        // The old pane listens for role changes as well; removed here, it cannot add its own reads
        // and bars to the next case.
        delete pane;
        pane = nullptr;
    }
}

// Roles set every holder's keys: a member who may only look at them gets
// the refusal before any editor opens, and an editor opened while the member
// still managed the team refuses once that key is gone.
TEST_F(TeamEditorTest, ChangingRolesNeedsManageStaff)
{
    const qint64 gid = mainSession().gid;
    // This member can open the pane and read the roles but not change them, so the refusal comes
    // from the missing key and not from an empty page.
    const qint64 viewer = *standIn().accounts().addRole(gid, QStringLiteral("查看者"), {"viewRole"});
    signInWith(openSession(gid, *standIn().accounts().addStaff(gid, "86", "13911112222", QStringLiteral("路人"), {viewer})));
    for (const QString &title : {QStringLiteral("摄影师"), QString()}) {
        SCOPED_TRACE(title.isEmpty() ? "new role" : "configure");
        EXPECT_EQ(openEditor(title), nullptr);
        EXPECT_EQ(host()->count(), 0);
        EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
    }

    // A manager's editor, then the role loses "manageStaff".
    const qint64 managing = *standIn().accounts().addRole(gid, QStringLiteral("主管"), {"viewRole", "manageStaff"});
    signInWith(openSession(gid, *standIn().accounts().addStaff(gid, "86", "13911113333", QStringLiteral("主管甲"), {managing})));
    EditRoleDialog *editor = openEditor(QStringLiteral("摄影师"));
    ASSERT_NE(editor, nullptr);
    // The key is taken away while the editor stands open, so the check made at opening is no
    // longer enough and saving and deleting each have to check again.
    keepOnlyViewRole(managing, QStringLiteral("主管"));
    takeBars();
    requestLog().clear();
    editor->save();
    editor->askDelete();
    settle();
    // One bar for save() and one for askDelete(). Deleting must be refused before its confirmation
    // is shown, not after the user has agreed to it.
    EXPECT_EQ(takeBars(), (QStringList{"失败：|无「管理成员」权限", "失败：|无「管理成员」权限"}));
    EXPECT_EQ(topBody<EditRoleDialog>(), editor); // no confirmation either
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/role/update")).isEmpty());
}

// If the editor saved on top of a failed read, it would send an empty or partial set and strip the
// role of its keys. Each case therefore checks the locked button, the guard inside save() and the
// seven permissions still stored, and then that a reload makes saving possible again.
TEST_F(TeamEditorTest, FailedPermissionsLoadRefusesToSave)
{
    signInWith(mainSession());
    // Each of the editor's reads failing in turn (the catalogue, the role's
    // own keys; a failure and an unreadable answer).
    struct Case
    {
        const char *path;
        Fault fault;
    };
    const QList<Case> cases{{"/role/permissions", Fault::httpStatus(503)},
                            {"/permission/list", Fault::httpStatus(503)},
                            {"/role/permissions", Fault::notJson()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        faults().clear();
        // The count of 3 keeps the fault standing should the path be read again before the test is
        // ready; what is left of it is cleared just before the reload.
        faults().add(QString::fromLatin1(c.path), c.fault, 3);
        takeBars();
        EditRoleDialog *editor = openEditor(QStringLiteral("店长"));
        ASSERT_NE(editor, nullptr);
        settle();
        EXPECT_TRUE(editor->loadFailed());
        // The failure's bar, once.
        const QStringList bars = takeBars();
        EXPECT_EQ(bars.filter(QRegularExpression(QStringLiteral("^失败：\\|.+"))).size(), 1)
            << bars.join(' ').toStdString();
        EXPECT_FALSE(editor->saveButton()->isEnabled());
        requestLog().clear();
        // Called directly although the button is disabled, so it is the guard in save() that is
        // tested and not the button.
        editor->save();
        settle();
        EXPECT_TRUE(requestLog().forPath(QStringLiteral("/role/update")).isEmpty());
        EXPECT_EQ(topBody<EditRoleDialog>(), editor);
        EXPECT_EQ(permissionIdsOf(roleId(QStringLiteral("店长"))).size(), 7);
        // "重新加载" in the tree reads again; the save comes back.
        faults().clear();
        // Here the retry is a row inside the tree and not a button, so clickRetry() does not fit.
        // The row is found by its text and its click is signalled on the tree.
        auto *tree = editor->findChild<QTreeWidget *>(QStringLiteral("permissionTree"));
        ASSERT_TRUE(tree);
        QTreeWidgetItem *again = nullptr;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            if (tree->topLevelItem(i)->text(0) == QStringLiteral("重新加载"))
                again = tree->topLevelItem(i);
        ASSERT_TRUE(again);
        emit tree->itemClicked(again, 0);
        ASSERT_TRUE(waitFor([editor] { return !editor->loadFailed(); }));
        EXPECT_TRUE(editor->saveButton()->isEnabled());
        // Cancelling may destroy the editor at once or a little later. The QPointer turns null in
        // the one case, and the comparison with the topmost body covers the time in between.
        QPointer<EditRoleDialog> open = editor;
        for (QPushButton *b : editor->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("取消")) {
                b->click();
                // Stops right after the click, as the remaining buttons of the list may belong to
                // a dialog that is going away.
                break;
            }
        ASSERT_TRUE(waitFor([&] { return open.isNull() || topBody<EditRoleDialog>() != open; }));
        delete pane;
        pane = nullptr;
    }
}

// "权限列表/<role>" tells a failed read from a role without permissions.
TEST_F(TeamScreensTest, AFailedPermissionReadIsNoRoleWithoutPermissions)
{
    signInWith(mainSession());
    const Role manager = seededRole(QStringLiteral("店长"));
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures()) {
        SCOPED_TRACE(f.how);
        auto *dialog = openFailing<PermissionListDialog>(QStringLiteral("/role/permissions"), f,
                                                         [&] { PermissionListDialog::open(page, manager); });
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(shownFailure(dialog)->text(), QStringLiteral("权限加载失败"));
        shoot(QStringLiteral("permission-list-read-failed-%1").arg(f.how));

        clickRetry(shownFailure(dialog));
        // The list widget itself must be visible: a role really without permissions and a retry
        // that did nothing would both show no headers.
        ASSERT_TRUE(waitFor([&] {
            auto *list = dialog->findChild<QWidget *>(QStringLiteral("rolePermissionList"));
            return list && list->isVisible();
        }));
        EXPECT_EQ(shownFailure(dialog), nullptr);
        int shown = 0;
        for (QWidget *header : dialog->findChildren<QWidget *>(QStringLiteral("permissionHeader")))
            shown += header->isVisible() ? 1 : 0;
        // The number of visible headers is compared with the permissions the backend holds for the
        // role, so a partial list fails too.
        EXPECT_EQ(shown, permissionIdsOf(manager.id).size());
        host()->closeAll();
    }
}

// --- member lists --------------------------------------------------------------

TEST_F(TeamScreensTest, ListsShowMembersAndGuardTheirActions)
{
    signInWith(mainSession());
    auto *pane = new RolePane(page);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    StaffListDialog::open(pane);
    auto *list = topBody<StaffListDialog>();
    ASSERT_NE(list, nullptr);
    // These two checks run before any answer can be handled, so they pin down what the list shows
    // while loading: the empty text and a count of 0.
    EXPECT_TRUE(list->showsEmptyText()); // while it loads
    EXPECT_EQ(list->countText(), QStringLiteral("共 0 个成员"));
    ASSERT_TRUE(waitFor([&] { return !list->showsEmptyText(); }));
    const int members = list->model()->rowCount();
    EXPECT_EQ(list->countText(), QStringLiteral("共 %1 个成员").arg(members));
    bool twelve = false;
    for (int r = 0; r < members; ++r) {
        const Staff &s = list->model()->members()[r];
        // An eleven-digit number keeps its first three and last four digits: 13900000001 shows as
        // 139****0001. Any other length loses its first four: 662345678912 shows as ****45678912.
        // Model rows and members() must be in the same order for this comparison to hold.
        const QString shown = list->model()->index(r, StaffTableModel::mobile).data().toString();
        EXPECT_EQ(shown, s.mobileNum.size() == 11 ? s.mobileNum.left(3) + "****" + s.mobileNum.right(4)
                                                 : "****" + s.mobileNum.mid(4));
        // Remembers whether a twelve-digit number turned up. Without one in the seed, the second
        // way of masking would never be reached and the loop would pass all the same.
        twelve = twelve || s.mobileNum.size() == 12;
    }
    EXPECT_TRUE(twelve);
    EXPECT_EQ(list->model()->index(0, StaffTableModel::createTime).data().toString().size(), 16);
    shoot(QStringLiteral("staff-list"));

    // Deleting a row deletes that row's member, after the confirmation.
    const int row = 5;
    // A copy, because the model drops this row once the deletion is done and a reference into it
    // would no longer name the same member.
    const Staff target = list->model()->members()[row];
    QVariant announced;
    // The handler writes to a local variable, so it is taken off the bus again before the test
    // ends; a later event would otherwise write through a dangling reference.
    const auto id = bus().on(Events::staffDeleted, [&](const QVariant &v) { announced = v; });
    requestLog().clear();
    list->deleteMember(row);
    confirmTop();
    ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() == members - 1; }));
    bus().off(id);
    EXPECT_EQ(screensForm(requestLog().forPath(QStringLiteral("/staff/delete"))[0], "sid"), QString::number(target.id));
    EXPECT_EQ(announced.value<Staff>().id, target.id);
    // memberId() gives 0 for a number that belongs to nobody, so this asks the backend whether the
    // member is really gone and does not rely on the list.
    EXPECT_EQ(memberId(target.mobileNum, *target.mobileNumPrefix), 0);

    // A delete whose answer is slow to come waits behind the loading dialog,
    // over the list, until the time limit ends it; it is sent once.
    using namespace std::chrono_literals;
    // Short enough that the lost answer runs into the limit well within the ten seconds allowed
    // below.
    BaseService::setRequestTimeout(400ms);
    const auto loadingOnTop = [&] {
        QWidget *dialog = host()->dialog(host()->topmost());
        return dialog && (qobject_cast<LoadingDialog *>(dialog) || dialog->findChild<LoadingDialog *>());
    };
    faults().add(QStringLiteral("/staff/delete"), Fault::lostAnswer());
    requestLog().clear();
    list->deleteMember(0);
    confirmTop();
    EXPECT_TRUE(loadingOnTop());
    // topBody() sees the topmost dialog only, so the list is found again just when the loading
    // dialog above it has closed.
    ASSERT_TRUE(waitFor([&] { return topBody<StaffListDialog>() == list; }, 10000));
    EXPECT_FALSE(loadingOnTop());
    settle();
    // After a time limit the client cannot know whether the deletion was done, so it must not send
    // it again on its own.
    EXPECT_EQ(requestLog().forPath(QStringLiteral("/staff/delete")).size(), 1);
}

// The same missing key is met in two ways: deleting leaves the list open, while editing closes it
// first and tells on the page. The log is never cleared here, so the check at the end covers the
// whole test.
TEST_F(TeamScreensTest, WithoutManageStaffTheListRefuses)
{
    // A member with "viewRole" only.
    const qint64 rid = *standIn().accounts().addRole(mainSession().gid, QStringLiteral("查看者"), {"viewRole"});
    const qint64 sid = *standIn().accounts().addStaff(mainSession().gid, "86", "13911112222", QStringLiteral("路人"), {rid});
    signInWith(openSession(mainSession().gid, sid));
    auto *pane = new RolePane(page);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    StaffListDialog::open(pane);
    auto *list = topBody<StaffListDialog>();
    ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() > 0; }));
    settle();
    takeBars();
    list->deleteMember(0);
    settle();
    EXPECT_EQ(topBody<StaffListDialog>(), list); // stays, no confirmation
    EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
    list->editMember(0);
    settle();
    EXPECT_EQ(host()->count(), 0); // closed first, then told on the page
    EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/staff/delete")).isEmpty());

    // The role's list of a role without members.
    Role makeup;
    makeup.id = roleId(QStringLiteral("摄像师"));
    makeup.title = QStringLiteral("摄像师");
    // 摄像师 has no members, so the empty text and the count of 0 are right here, and the title given
    // with the role becomes part of the count's wording.
    RoleStaffListDialog::open(pane, makeup);
    auto *roleList = topBody<StaffListDialog>();
    settle();
    EXPECT_TRUE(roleList->showsEmptyText());
    EXPECT_EQ(roleList->countText(), QStringLiteral("共 0 个摄像师成员"));
    EXPECT_EQ(lastRequest(QStringLiteral("/staff/list/role")).query, "rid=" + QByteArray::number(makeup.id));
}

// A failed read of a role's members shows the failure with "重新加载", not
// "该角色暂无成员~" and no count of 0; a reload that fails, as the one after
// a deletion, keeps the members shown.
TEST_F(TeamScreensTest, AFailedMemberReadIsNoEmptyList)
{
    signInWith(mainSession());
    auto *pane = new RolePane(page);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    const Role service = seededRole(QStringLiteral("客服"));
    const QString path = QStringLiteral("/staff/list/role");
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures()) {
        SCOPED_TRACE(f.how);
        auto *list = openFailing<StaffListDialog>(path, f, [&] { RoleStaffListDialog::open(pane, service); });
        ASSERT_NE(list, nullptr);
        EXPECT_FALSE(showsText(list, QStringLiteral("暂无成员")));
        EXPECT_FALSE(showsText(list, QStringLiteral("共 0 个")));
        shoot(QStringLiteral("staff-list-read-failed-%1").arg(f.how));

        clickRetry(shownFailure(list));
        ASSERT_TRUE(waitFor([&] { return list->model()->rowCount() > 0; }));
        // The count is taken anew in each round, because the deletion below really happens and the
        // next round starts with one member fewer. The role therefore needs at least as many
        // members as there are kinds of failure.
        const int shown = list->model()->rowCount();
        auto *count = list->findChild<QLabel *>(QStringLiteral("staffCount"));
        EXPECT_EQ(shownFailure(list), nullptr);
        EXPECT_TRUE(count->isVisible());
        EXPECT_EQ(count->text(), QStringLiteral("共 %1 个客服成员").arg(shown));

        // The deletion is done; the read after it fails.
        settle();
        takeBars();
        // Queued only after the retry has succeeded, so it hits the read that follows the deletion
        // and neither of the two before it.
        faults().add(path, Fault::httpStatus(503));
        list->deleteMember(0);
        confirmTop();
        ASSERT_TRUE(waitFor([&] { return faults().pending(path) == 0; }));
        settle();
        // The rows stay as they were, the deleted member among them: old rows are kept rather than
        // replaced by an empty list that would claim the role has no members.
        EXPECT_EQ(list->model()->rowCount(), shown);
        EXPECT_EQ(shownFailure(list), nullptr);
        EXPECT_FALSE(list->showsEmptyText());
        EXPECT_EQ(count->text(), QStringLiteral("共 %1 个客服成员").arg(shown));
        const QStringList bars = takeBars();
        EXPECT_TRUE(bars.contains(QStringLiteral("已删除|")));
        // Exactly one failure bar, beside the one for the deletion. The deletion succeeded and
        // must still be reported as done although the read after it failed.
        EXPECT_EQ(bars.count(QStringLiteral("失败：|系统繁忙")), 1) << bars.join(' ').toStdString();
        host()->closeAll();
    }
}

// --- assignment and the member form -------------------------------------------

// Members that could not be read are no "no member": the number of one is
// not offered creation, nothing is added, and "重新加载" reads them again.
TEST_F(TeamScreensTest, AssignmentWithUnreadMembersDecidesNothing)
{
    signInWith(mainSession());
    const Role service = seededRole(QStringLiteral("客服"));
    const qint64 member = memberId(QStringLiteral("13900000001"));
    for (const vantrel::test::ReadFailure &f : vantrel::test::readFailures()) {
        SCOPED_TRACE(f.how);
        auto *assign = openFailing<AssignRoleDialog>(QStringLiteral("/staff/list"), f,
                                                     [&] { AssignRoleDialog::open(page, service); });
        ASSERT_NE(assign, nullptr);
        // A number can be told as known or new only against the members read, so nothing can be
        // confirmed while they are missing.
        EXPECT_FALSE(assign->confirmButton()->isEnabled());
        shoot(QStringLiteral("assign-read-failed-%1").arg(f.how));

        // The number belongs to an existing member. With the failed read taken for an empty list
        // it would look new, and the dialog would offer to create that member a second time.
        assign->box()->setText(QStringLiteral("13900000001"));
        requestLog().clear();
        assign->submit();
        settle();
        EXPECT_EQ(topBody<TipsDialog>(), nullptr);
        EXPECT_EQ(topBody<AssignRoleDialog>(), assign);
        EXPECT_TRUE(requestLog().forPath(QStringLiteral("/staff/role/add")).isEmpty());
        EXPECT_EQ(takeBars(), QStringList{QStringLiteral("失败：|") + f.reason});

        clickRetry(shownFailure(assign));
        ASSERT_TRUE(waitFor([&] { return assign->confirmButton()->isEnabled(); }));
        EXPECT_EQ(shownFailure(assign), nullptr);
        // Submitted without typing again: the number entered during the failure must have survived
        // the reload.
        assign->submit();
        ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
        EXPECT_EQ(topBody<TipsDialog>(), nullptr);
        const QList<LoggedRequest> adds = requestLog().forPath(QStringLiteral("/staff/role/add"));
        ASSERT_EQ(adds.size(), 1);
        EXPECT_EQ(screensForm(adds[0], "sid"), QString::number(member));
    }
}

// Follows one assignment from the suggestions to the request, with a choice made from the list and
// then overtyped. What counts is the text in the box at the moment of submitting, not the entry
// chosen earlier.
TEST_F(TeamScreensTest, AssignmentAddsTheMemberTyped)
{
    signInWith(mainSession());
    auto *pane = new RolePane(page);
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    Role service;
    service.id = roleId(QStringLiteral("客服"));
    service.title = QStringLiteral("客服");
    AssignRoleDialog::open(pane, service);
    auto *assign = topBody<AssignRoleDialog>();
    ASSERT_TRUE(waitFor([&] { return !assign->offered().isEmpty(); }));
    assign->box()->setFocus();
    // Typed as the start of a masked number such as 139****0001, which is how members are shown;
    // more than five members have to remain on offer.
    QTest::keyClicks(assign->box(), QStringLiteral("139****00"));
    settle(100);
    EXPECT_GT(assign->offered().size(), 5);
    shoot(QStringLiteral("assign-suggestions"));
    // Copied before choose(), since choosing changes the text in the box and with it possibly the
    // list on offer.
    const Staff first = assign->offered()[0];
    assign->choose(0);
    EXPECT_EQ(assign->box()->text(), TeamRules::suggestionText(first));

    // Another member's number typed after the choice: the role goes to them.
    assign->box()->selectAll();
    QTest::keyClicks(assign->box(), QStringLiteral("13900000016"));
    QVariant announced;
    const auto id = bus().on(Events::roleUpdated, [&](const QVariant &v) { announced = v; });
    requestLog().clear();
    assign->submit();
    ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
    bus().off(id);
    const LoggedRequest add = requestLog().forPath(QStringLiteral("/staff/role/add"))[0];
    EXPECT_EQ(screensForm(add, "sid"), QString::number(memberId(QStringLiteral("13900000016"))));
    EXPECT_EQ(screensForm(add, "rid"), QString::number(service.id));
    // The event carries the role and not the member; listeners that compare ids find the changed
    // role in it.
    EXPECT_EQ(announced.value<Role>().id, service.id);
    settle();
    EXPECT_TRUE(takeBars().contains(QStringLiteral("已添加|")));
}

// A number nobody has leads from the assignment to the tips and on to the member form. In the
// second case the key goes while the tips are open, so it is their own check that refuses;
// cancelling them then uncovers the assignment underneath.
TEST_F(TeamScreensTest, AssignmentOfANewNumberGoesThroughTips)
{
    // Signed in as the 店长, who may manage staff; then the TipsDialog's own
    // check is met by one whose "manageStaff" went while the tips were open.
    struct Case
    {
        const char *what;
        bool manage;
        const char *number;
    };
    for (const Case c : {Case{"with manageStaff", true, "13712345678"}, Case{"without", false, "13712345679"}}) {
        SCOPED_TRACE(c.what);
        // arg() turns the bool into 1 or 0, so the titles are "管人角色1" and "管人角色0"; the second is
        // the name spelt out again where the key is taken away.
        const qint64 managing =
            *standIn().accounts().addRole(mainSession().gid, QStringLiteral("管人角色%1").arg(c.manage),
                                          {"viewRole", "manageStaff"});
        if (c.manage) {
            signInWith(memberSession(QStringLiteral("13900000003")));
        } else {
            signInWith(openSession(mainSession().gid,
                                   *standIn().accounts().addStaff(mainSession().gid, "86", "13911113333",
                                                                  QStringLiteral("访客"), {managing})));
        }
        Role service;
        service.id = roleId(QStringLiteral("客服"));
        service.title = QStringLiteral("客服");
        AssignRoleDialog::open(page, service);
        auto *assign = topBody<AssignRoleDialog>();
        settle();
        takeBars();
        // Eight digits are stopped as an invalid number before any lookup, and the assignment
        // stays open for the next try.
        assign->box()->setText(QStringLiteral("61234599"));
        assign->submit();
        settle();
        EXPECT_EQ(takeBars(), QStringList{"无效的手机号|"});
        assign->box()->setText(QString::fromLatin1(c.number));
        assign->submit();
        auto *tips = topBody<TipsDialog>();
        ASSERT_NE(tips, nullptr);
        if (!c.manage) {
            keepOnlyViewRole(managing, QStringLiteral("管人角色0"));
        }
        tips->complete();
        settle();
        if (!c.manage) {
            EXPECT_EQ(topBody<TipsDialog>(), tips);
            EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
            tips->cancel();
            settle();
            EXPECT_EQ(topBody<AssignRoleDialog>(), assign);
            host()->closeAll();
            continue;
        }
        auto *form = topBody<StaffEditDialog>();
        ASSERT_NE(form, nullptr);
        // The form reads its roles after opening, so the role carried over is ticked only once
        // they have arrived.
        ASSERT_TRUE(waitFor([&] { return !form->chosenRoleIds().isEmpty(); }));
        EXPECT_EQ(form->mobileBox()->text(), QStringLiteral("13712345678"));
        EXPECT_EQ(form->chosenRoleIds(), QList<qint64>{service.id});
        form->nameBox()->setText(QStringLiteral("新客服"));
        requestLog().clear();
        form->submit();
        ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
        settle();
        const QStringList bars = takeBars();
        // The form was opened on behalf of the assignment, so only the assignment's bar may show.
        // "添加成功" is what the form says when it is opened by itself, and both together would tell
        // the same thing twice.
        EXPECT_TRUE(bars.contains(QStringLiteral("已添加|")));
        EXPECT_FALSE(bars.contains(QStringLiteral("添加成功|")));
        EXPECT_NE(memberId(QStringLiteral("13712345678")), 0);
    }
}

// A member added to a role gains its keys: one who may only look at roles is
// refused before the assignment opens, from the role's card and from its list
// of members, and an assignment opened while the member still managed the
// team refuses once that key is gone.
TEST_F(TeamScreensTest, AddingAMemberToARoleNeedsManageStaff)
{
    const qint64 gid = mainSession().gid;
    const qint64 viewer = *standIn().accounts().addRole(gid, QStringLiteral("查看者"), {"viewRole"});
    signInWith(openSession(gid, *standIn().accounts().addStaff(gid, "86", "13911112222", QStringLiteral("路人"), {viewer})));
    auto *pane = new RolePane(page);
    pane->resize(page->size());
    // clickButton() passes over buttons that are not visible, so the first way needs the pane on
    // screen.
    pane->show();
    ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
    takeBars();
    Role service;
    service.id = roleId(QStringLiteral("客服"));
    service.title = QStringLiteral("客服");
    const std::function<void()> ways[] = {
        [&] { clickButton(pane, QStringLiteral("添加成员")); },
        [&] {
            RoleStaffListDialog::open(pane, service);
            auto *list = topBody<StaffListDialog>();
            ASSERT_NE(list, nullptr);
            // act() is the action of the role's own member list, which leads to the same
            // assignment as the button on the card. The list must be gone as well when the refusal
            // is told.
            list->act();
        },
    };
    for (const auto &way : ways) {
        way();
        settle();
        EXPECT_EQ(topBody<AssignRoleDialog>(), nullptr);
        EXPECT_EQ(host()->count(), 0);
        EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
    }

    const qint64 managing = *standIn().accounts().addRole(gid, QStringLiteral("主管"), {"viewRole", "manageStaff"});
    signInWith(openSession(gid, *standIn().accounts().addStaff(gid, "86", "13911113333", QStringLiteral("主管甲"), {managing})));
    AssignRoleDialog::open(page, service);
    auto *assign = topBody<AssignRoleDialog>();
    ASSERT_NE(assign, nullptr);
    // The members are awaited first, because unread members would refuse the submit too and hide
    // whether the key is checked.
    ASSERT_TRUE(waitFor([&] { return !assign->offered().isEmpty(); }));
    keepOnlyViewRole(managing, QStringLiteral("主管"));
    takeBars();
    requestLog().clear();
    assign->box()->setText(QStringLiteral("13900000016"));
    assign->submit();
    settle();
    EXPECT_EQ(takeBars(), QStringList{"失败：|无「管理成员」权限"});
    EXPECT_EQ(topBody<AssignRoleDialog>(), assign);
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/staff/role/add")).isEmpty());
}

// Creates a member with one set of choices and then edits that member with another, reading each
// request back from the log. The edit depends on the creation: it looks the new member up by
// number and expects both roles.
TEST_F(TeamScreensTest, MemberFormSendsWhatWasChosen)
{
    // A studio under "852": the creation starts with its code, an edit of a
    // member without one with "86".
    standIn().database().exec(QStringLiteral("UPDATE studios SET mobile_num_prefix = '852'"));
    signInWith(mainSession());
    StaffEditDialog::openCreate(page);
    auto *form = topBody<StaffEditDialog>();
    ASSERT_TRUE(waitFor([&] { return form->prefixes().size() == 6; }));
    settle();
    EXPECT_EQ(form->prefix(), QStringLiteral("852"));
    EXPECT_EQ(form->mobileBox()->maxLength(), 12);
    form->prefixButton()->open();
    settle();
    shoot(QStringLiteral("member-form-codes"));
    if (form->prefixButton()->flyout())
        form->prefixButton()->flyout()->requestClose();
    settle();
    form->setPrefix(QStringLiteral("86"));
    form->mobileBox()->setText(QStringLiteral("13955556666"));
    form->nameBox()->setText(QStringLiteral(" 小周 "));
    // Ticked in the opposite order to the studio's list, 客服 before 摄影师. The creation sends the ids
    // as they were ticked, whereas the edit preselects and sends them in the order of the list.
    form->tickRole(QStringLiteral("客服"), true);
    form->tickRole(QStringLiteral("摄影师"), true);
    requestLog().clear();
    form->submit();
    form->submit(); // the second press while sending is ignored
    ASSERT_TRUE(waitFor([&] { return !form->isVisible() || !requestLog().forPath("/staff/create").isEmpty(); }));
    settle();
    ASSERT_EQ(requestLog().forPath(QStringLiteral("/staff/create")).size(), 1);
    const LoggedRequest created = requestLog().forPath(QStringLiteral("/staff/create"))[0];
    // The code "86" is left out of the request, while "853" in the edit below is sent.
    EXPECT_EQ(screensForm(created, "mobileNumPrefix"), QStringLiteral("<absent>"));
    // The blanks pass through untouched; the form looks at them only to refuse a name made of
    // nothing else.
    EXPECT_EQ(screensForm(created, "name"), QStringLiteral(" 小周 "));
    EXPECT_EQ(screensForm(created, "roleIds"),
              QStringLiteral("%1,%2").arg(roleId(QStringLiteral("客服"))).arg(roleId(QStringLiteral("摄影师"))));
    EXPECT_TRUE(takeBars().contains(QStringLiteral("添加成功|")));

    // Editing: code kept, roles preselected in the studio list's order.
    Staff member;
    // Built by hand and without a code, which is why the form has to fall back to "86" here
    // although the studio itself is under "852".
    member.id = memberId(QStringLiteral("13955556666"));
    member.mobileNum = QStringLiteral("13955556666");
    member.nickname = QStringLiteral("小周");
    StaffEditDialog::openEdit(page, member);
    auto *edit = topBody<StaffEditDialog>();
    ASSERT_TRUE(waitFor([&] { return edit->chosenRoleIds().size() == 2; }));
    EXPECT_EQ(edit->prefix(), QStringLiteral("86"));
    EXPECT_EQ(edit->mobileBox()->maxLength(), 12);
    EXPECT_EQ(edit->chosenRoleIds(),
              (QList<qint64>{roleId(QStringLiteral("摄影师")), roleId(QStringLiteral("客服"))}));
    shoot(QStringLiteral("member-form-edit"));
    edit->setPrefix(QStringLiteral("853"));
    edit->mobileBox()->setText(QStringLiteral("662345678912"));
    requestLog().clear();
    edit->submit();
    ASSERT_TRUE(waitFor([&] { return host()->count() == 0; }));
    const LoggedRequest updated = requestLog().forPath(QStringLiteral("/staff/update"))[0];
    EXPECT_EQ(screensForm(updated, "sid"), QString::number(member.id));
    EXPECT_EQ(screensForm(updated, "mobileNumPrefix"), QStringLiteral("853"));
    EXPECT_EQ(screensForm(updated, "mobileNum"), QStringLiteral("662345678912"));
    EXPECT_EQ(screensForm(updated, "roleIds"),
              QStringLiteral("%1,%2").arg(roleId(QStringLiteral("摄影师"))).arg(roleId(QStringLiteral("客服"))));
}

// The member form's roles come from complete reads only: while the studio's
// roles or the member's own could not be read, the form shows
// "角色加载失败" with "重新加载" in place of unticked boxes, and saves
// nothing (an edit would strip the member's roles).
TEST_F(TeamScreensTest, MemberFormWithUnreadRolesSavesNothing)
{
    signInWith(mainSession());
    Staff member;
    member.id = memberId(QStringLiteral("13900000002"));
    member.mobileNum = QStringLiteral("13900000002");
    member.nickname = QStringLiteral("周一鸣");
    // Written in the order sort() gives, since the ticked texts are sorted before the comparison:
    // it goes by character code, and 修 (U+4FEE) comes before 摄 (U+6444).
    const QStringList held = {QStringLiteral("修图师"), QStringLiteral("摄影师")};
    const struct
    {
        const char *what;
        bool edit;
        const char *path;
        vantrel::test::ReadFailure fault;
    } cases[] = {
        {"the member's roles", true, "/role/list/staff", vantrel::test::readFailures()[0]},
        {"the member's roles, unreadable", true, "/role/list/staff", vantrel::test::readFailures()[1]},
        {"the studio's roles for an edit", true, "/role/list", vantrel::test::readFailures()[0]},
        {"the studio's roles for a new member", false, "/role/list", vantrel::test::readFailures()[1]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto *form = openFailing<StaffEditDialog>(QString::fromLatin1(c.path), c.fault, [&] {
            if (c.edit)
                StaffEditDialog::openEdit(page, member);
            else
                StaffEditDialog::openCreate(page, QStringLiteral("13955558888"));
        });
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(shownFailure(form)->text(), QStringLiteral("角色加载失败"));
        // The boxes may exist, but none may be seen: an unticked box would claim that the member
        // lacks the role when nothing is known about it.
        for (QCheckBox *box : form->findChildren<QCheckBox *>())
            EXPECT_FALSE(box->isVisible()) << box->text().toStdString();
        EXPECT_FALSE(form->confirmButton()->isEnabled());
        shoot(QStringLiteral("member-form-roles-failed-%1-%2").arg(c.edit ? "edit" : "new", c.fault.how));

        // With a name and a valid number in place, the unread roles are the only reason left to
        // refuse, so the bar expected below can come from nothing else.
        form->nameBox()->setText(QStringLiteral("周一鸣"));
        requestLog().clear();
        form->submit();
        settle();
        EXPECT_TRUE(requestLog().forPath(QStringLiteral("/staff/update")).isEmpty());
        EXPECT_TRUE(requestLog().forPath(QStringLiteral("/staff/create")).isEmpty());
        EXPECT_EQ(topBody<StaffEditDialog>(), form);
        EXPECT_EQ(takeBars(), QStringList{QStringLiteral("失败：|") + c.fault.reason});

        // "重新加载": the boxes, ticked as the backend holds, and the save back.
        clickRetry(shownFailure(form));
        QStringList shown, ticked;
        ASSERT_TRUE(waitFor([&] {
            // The wait calls this block again and again; without clearing, boxes from earlier
            // passes would pile up in both lists.
            shown.clear();
            ticked.clear();
            for (QCheckBox *box : form->findChildren<QCheckBox *>()) {
                if (box->isVisible())
                    shown << box->text();
                if (box->isVisible() && box->isChecked())
                    ticked << box->text();
            }
            return !shown.isEmpty();
        }));
        EXPECT_EQ(shownFailure(form), nullptr);
        EXPECT_TRUE(form->confirmButton()->isEnabled());
        EXPECT_TRUE(shown.contains(QStringLiteral("客服")));
        ticked.sort();
        EXPECT_EQ(ticked, c.edit ? held : QStringList());
        host()->closeAll();
    }
}

// The checks run in a fixed order, number, name, roles, and each press stops at the first that
// fails, so three presses give three bars. Unlike the role editor, this form refuses a name of
// blanks itself.
TEST_F(TeamScreensTest, MemberFormRefusalsStayOpen)
{
    signInWith(mainSession());
    StaffEditDialog::openCreate(page);
    auto *form = topBody<StaffEditDialog>();
    settle();
    takeBars();
    form->mobileBox()->setText(QStringLiteral("12345"));
    form->submit();
    form->mobileBox()->setText(QStringLiteral("13955557777"));
    form->nameBox()->setText(QStringLiteral("  "));
    form->submit();
    form->nameBox()->setText(QStringLiteral("小李"));
    form->submit();
    settle();
    EXPECT_EQ(takeBars(), (QStringList{"|无效的手机号码", "|请填写成员姓名", "|请为成员分配至少1个角色"}));
    // The backend's refusal keeps the input.
    form->mobileBox()->setText(QStringLiteral("13900000001")); // already a member
    form->tickRole(QStringLiteral("客服"), true);
    // All of the form's own checks pass now, so this refusal can only come from the backend, which
    // already has a member with the number.
    form->submit();
    settle();
    EXPECT_EQ(topBody<StaffEditDialog>(), form);
    EXPECT_EQ(form->nameBox()->text(), QStringLiteral("小李"));
    EXPECT_TRUE(form->confirmButton()->isEnabled());
}

// A refusal told while the member form is open stands where it covers none
// of the form's buttons, at both window sizes: a click aimed at "确定"
// during the bar's two seconds reaches the button.
TEST_F(TeamScreensTest, MemberFormBarCoversNoButton)
{
    signInWith(mainSession());
    for (const QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        SCOPED_TRACE(size.width());
        stack->resize(size);
        StaffEditDialog::openCreate(page);
        auto *form = topBody<StaffEditDialog>();
        ASSERT_NE(form, nullptr);
        settle();
        takeBars();
        form->mobileBox()->setText(QStringLiteral("12345"));
        form->submit();
        QList<InfoBar *> bars;
        ASSERT_TRUE(waitFor([&] {
            bars = host()->infoBarLayer()->findChildren<InfoBar *>();
            // Shown: the layer lets it through where it stands.
            const QRegion through = host()->infoBarLayer()->mask();
            // Keeps only bars that can really be seen. The layer is masked, and a bar counts only
            // if its whole rectangle lies inside the mask; one that is still partly cut off is
            // left for the next pass.
            bars.removeIf([&](InfoBar *bar) {
                return !bar->isVisible() || (through & bar->geometry()) != QRegion(bar->geometry());
            });
            return !bars.isEmpty();
        }));
        QWidget *dialog = host()->dialog(host()->topmost());
        QList<QPushButton *> buttons;
        for (QPushButton *button : dialog->findChildren<QPushButton *>())
            if (button->isVisible() && (button->text() == QStringLiteral("取消") || button->text() == QStringLiteral("确定")))
                buttons << button;
        ASSERT_EQ(buttons.size(), 2);
        for (InfoBar *bar : bars) {
            // Bars and buttons have different parents, so both are turned into global coordinates
            // before they are compared.
            const QRect shown(bar->mapToGlobal(QPoint()), bar->size());
            EXPECT_TRUE(stack->rect().contains(QRect(stack->mapFromGlobal(shown.topLeft()), shown.size())));
            for (QPushButton *button : buttons)
                EXPECT_FALSE(shown.intersects(QRect(button->mapToGlobal(QPoint()), button->size())))
                    << bar->content().toStdString() << " lies over " << button->text().toStdString();
        }
        QDir().mkpath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/team"));
        stack->grab().save(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/team/member_form_bar_%1.png").arg(size.width()));
        // Bars stay for a while on their own; dismissed here, they cannot be taken for those of
        // the second window size.
        for (InfoBar *bar : bars)
            bar->dismiss();
        host()->closeAll();
        settle();
    }
}

// --- what a change does to a signed-in member ---------------------------------

TEST_F(TeamScreensTest, EveryKeyAloneGivesItsMenu)
{
    using K = PermissionKeys;
    const QStringList base = {"工作台", "容量管理", "使用教程"};
    const QStringList projects = {"工作台", "在线选片", "标准选片", "极速选片", "团体选片", "容量管理", "回收站", "使用教程"};
    // Puts the entries a key adds between the first entry and the last two: with({"我的收入"}) gives
    // 工作台, 我的收入, 容量管理, 使用教程.
    const auto with = [](const QStringList &middle) {
        return QStringList{"工作台"} + middle + QStringList{"容量管理", "使用教程"};
    };
    // A key for changing something can open a group without the page inside it: manageCombo gives
    // 橱窗管理 alone, while viewCombo adds 套系管理. Keys listed with `base` change nothing in the menu
    // when held by themselves.
    const QList<std::pair<PermissionKey, QStringList>> cases = {
        {K::viewProjects, projects},
        {K::viewProject, base},
        {K::manageProject, base},
        {K::manageDraft, base},
        {K::manageFinal, base},
        {K::filterPhoto, base},
        {K::submitStatus, base},
        {K::viewShowcase, with({"橱窗管理", "橱窗装修"})},
        {K::viewCombo, with({"橱窗管理", "套系管理"})},
        {K::manageCombo, with({"橱窗管理"})},
        {K::viewPortfolio, with({"橱窗管理", "作品管理"})},
        {K::managePortfolio, with({"橱窗管理"})},
        {K::viewWallet, with({"我的收入"})},
        {K::manageWallet, base},
        {K::viewSchedule, with({"档期管理"})},
        {K::managePlan, base},
        {K::exportExcel, base},
        {K::viewReservation, with({"预约管理"})},
        {K::viewRole, with({"团队管理", "权限管理"})},
        {K::manageStaff, with({"团队管理"})},
        {K::viewCustomer, with({"客资管理"})},
    };
    int n = 0;
    for (const auto &[key, menu] : cases) {
        SCOPED_TRACE(key.toString().toStdString());
        const qint64 rid = *standIn().accounts().addRole(mainSession().gid, "only-" + key.toString(), {key.toString()});
        // The running number is padded to eight digits, so the first member gets 13700000001:
        // eleven digits, and a different number for each key.
        const qint64 sid = *standIn().accounts().addStaff(mainSession().gid, "86",
                                                          QStringLiteral("137%1").arg(++n, 8, 10, QLatin1Char('0')),
                                                          key.toString(), {rid});
        signInWith(openSession(mainSession().gid, sid));
        EXPECT_EQ(MainController::find()->menuLabels(), menu);
    }
}

// Two changes made by the main account reach a client where someone else is signed in. Nothing in
// the test asks that client to read again, so the new menu and the sign-out have to come from the
// live link.
TEST_F(TeamScreensTest, ALiveMessageRelabelsTheMenuAndADeletionSignsOut)
{
    const DemoSession finance = memberSession(QStringLiteral("13900000005"));
    signInWith(finance);
    EXPECT_TRUE(MainController::find()->menuLabels().contains(QStringLiteral("我的收入")));
    HomeController *home = openHome();
    // The link must stand before the role changes, or the message about it could be sent while
    // nobody is listening.
    ASSERT_TRUE(waitForLink(home));

    // The main account takes "viewWallet" from the member's role.
    const qint64 role = roleId(QStringLiteral("财务"));
    // The update replaces the role's whole set, so all the other keys are sent along. manageWallet
    // is checked afterwards to show that only the one key went.
    QStringList kept;
    for (qint64 pid : permissionIdsOf(role))
        if (pid != permissionId(QStringLiteral("viewWallet")))
            kept << QString::number(pid);
    ASSERT_EQ(postForm(QStringLiteral("/role/update"),
                       {{"rid", QString::number(role)}, {"title", "财务"}, {"permissionIds", kept.join(',')}},
                       &mainSession())
                  .code(),
              "0000");
    ASSERT_TRUE(waitFor([&] { return !MainController::find()->menuLabels().contains(QStringLiteral("我的收入")); }));
    EXPECT_FALSE(MainController::find()->hasPermission(PermissionKeys::viewWallet));
    EXPECT_TRUE(MainController::find()->hasPermission(PermissionKeys::manageWallet));

    // Deleting the member ends the client's session.
    ASSERT_EQ(postForm(QStringLiteral("/staff/delete"), {{"sid", QString::number(finance.sid)}}, &mainSession()).code(),
              "0000");
    ASSERT_TRUE(waitFor([&] { return router->currentName() == QStringLiteral("login"); }));
}

// --- the member's own profile -------------------------------------------------

TEST_F(TeamScreensTest, OwnAvatarIsPutAsItIsAndShownOnceSaved)
{
    signInWith(memberSession(QStringLiteral("13900000001")));
    // Sends the storage library's region lookup to the test's own server. The setting belongs to
    // the class and not to one dialog, and its lambda holds `this`, so it is taken back at the end
    // of the test.
    StaffInfoDialog::setStorageSetup([this](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
    });
    QTemporaryDir dir;
    const QString big = dir.filePath(QStringLiteral("big.png"));
    const QString face = dir.filePath(QStringLiteral("face.PNG"));
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 1,024,000 bytes are fewer than the 1,048,576 of a binary megabyte and must still be
        // refused, so the limit lies at or below this size.
        f.write(QByteArray(1024000, 'x'));
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The format is named explicitly, and the capital letters in the file's name are there to
        // show that the stored key keeps the extension as it was. Leaving this block closes `f`,
        // so the large file is fully written before it is chosen.
        ASSERT_TRUE(image.save(face, "PNG"));
    }
    StaffInfoDialog::open(page);
    auto *info = topBody<StaffInfoDialog>();
    ASSERT_NE(info, nullptr);
    settle();
    shoot(QStringLiteral("staff-info"));
    takeBars();
    requestLog().clear();
    files->addFilesAnswer({big});
    info->pickAvatar();
    settle();
    EXPECT_EQ(takeBars(), QStringList{"头像不能超过1M|"});
    // Asking for a token is the step before an upload, so its absence shows that the size was
    // checked before anything was sent.
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/qiniu/token")).isEmpty());

    int updated = 0;
    const auto id = bus().on(Events::photogUpdated, [&](const QVariant &) { ++updated; });
    files->addFilesAnswer({face});
    info->pickAvatar();
    ASSERT_TRUE(waitFor([&] { return updated == 1; }, 8000));
    bus().off(id);
    const QString key = screensForm(requestLog().forPath(QStringLiteral("/staff/info/update"))[0], "avatar");
    EXPECT_TRUE(key.startsWith(QStringLiteral("image/avatar/staff/%1-").arg(memberId("13900000001")))) << key.toStdString();
    EXPECT_TRUE(key.endsWith(QStringLiteral(".PNG")));
    QFile original(face);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // Compared byte for byte: the picture must not be scaled or encoded again. A missing object
    // counts as empty and fails, because the file is not.
    EXPECT_EQ(standIn().objects().get(key).value_or(QByteArray()), original.readAll());
    settle();
    EXPECT_TRUE(takeBars().contains(QStringLiteral("修改成功|")));

    // A file chosen after the dialog closed is dropped.
    requestLog().clear();
    files->addFilesAnswer({face});
    info->pickAvatar();
    // Closed before the event loop has run again, so the answer to the file dialog finds its owner
    // gone or going. Nothing may be uploaded then.
    host()->closeAll();
    settle();
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/qiniu/token")).isEmpty());
    StaffInfoDialog::setStorageSetup({});
}

} // namespace
} // namespace vantrel::standin
