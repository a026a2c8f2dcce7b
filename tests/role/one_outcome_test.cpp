// One write, one message: a write carried out whose answer was lost ("close
// applied") is told once, by the shared runner, and no screen adds a
// success bar of its own beside it (a success bar is for an answered
// success only). Every screen here sends its write the way a person does.

#include "team_fixture.h"

#include "controller/project_group/project_group_detail_controller.h"
#include "platform/overlay_host.h"
#include "model/project_group.h"
#include "page/project_group/project_group_item.h"
#include "page/role/edit_role_dialog.h"
#include "page/role/role_pane.h"
#include "page/role/staff_dialogs.h"
#include "page/schedule/schedule_setting_dialogs.h"
#include "platform/registry.h"
#include "service/write_runner.h"
#include "support/shown_bars.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

// Drives the screens through their own dialogs and controllers. The helpers find the open dialog
// or the seeded group, and the test closes and unregisters what a row opened.
class OneOutcomeTest : public TeamFixture
{
protected:
    // The demo school group (found by its seeded title before a row renames it).
    qint64 demoGroupId()
    {
        // Zero means not found yet, so a failed lookup is tried again at the next call, while a
        // found id is kept and stays usable after the title has changed.
        if (_groupId == 0)
            _groupId = standIn()
                           .database()
                           .scalar(QStringLiteral("SELECT id FROM project_groups WHERE title = ?"),
                                   {QStringLiteral("华章中学 2026届毕业照")})
                           .value_or(0)
                           .toLongLong();
        return _groupId;
    }

    // The group page's controller, registered as while the page is open.
    ProjectGroupDetailController *openGroup()
    {
        ProjectGroup group;
        group.id = demoGroupId();
        auto *controller = Registry::shared().emplaceTagged<ProjectGroupDetailController>(
            Registry::tagFor(QString::number(group.id)), group);
        // A time-out is recorded as a failure, but the controller is still returned and the row
        // goes on with it.
        EXPECT_TRUE(waitFor([controller] { return !controller->projects().isEmpty(); }, 8000));
        return controller;
    }

    // Searches the topmost dialog only. The result is null both when no dialog is open and when it
    // holds no T, so callers assert on it.
    template <class T> T *shownBody()
    {
        QWidget *top = topDialog();
        return top ? top->findChild<T *>() : nullptr;
    }

    // Hidden buttons are passed over and the text must match exactly; null when none fits.
    static QPushButton *button(QWidget *root, const QString &text)
    {
        for (QPushButton *b : root->findChildren<QPushButton *>())
            if (b->isVisible() && b->text() == text)
                return b;
        return nullptr;
    }

private:
    qint64 _groupId = 0;
};

// Looks for the words anywhere in the message, so it works on a title and content joined into one
// string.
bool saysSuccess(const QString &message)
{
    for (const char *word : {"已保存", "新建成功", "创建成功", "设置成功", "已添加", "添加成功"})
        if (message.contains(QString::fromUtf8(word)))
            return true;
    return false;
}

bool saysUnknown(const QString &message)
{
    return message.contains(QStringLiteral("未知")) || message.contains(QStringLiteral("网络异常"));
}

// Each row scripts one lost answer, sends its write, waits for the runner to finish and then
// gathers the messages from all three places they can appear. The clean-up at the end matters as
// much as the checks, since the rows share one page, one request log and one registry.
TEST_F(OneOutcomeTest, AWriteWhoseAnswerIsLostIsToldOnceAndNeverBesideASuccess)
{
    signInWith(mainSession());
    // Also fills the cached id while the group still has its seeded title, which the rename rows
    // then replace.
    ASSERT_GT(demoGroupId(), 0);
    // Shared by both rename rows, so they send titles ending in 1 and 2 and the second is a real
    // change too.
    int renamed = 0;
    const struct
    {
        const char *name;
        QString path;
        std::function<void()> send;
    } rows[] = {
        {"day save", QStringLiteral("/schedule/day/save/v2"),
         [this] {
             ScheduleDaySettingDialog::open(page, DateModel::plain(2024, 5, 9));
             auto *dialog = shownBody<ScheduleDaySettingDialog>();
             ASSERT_NE(dialog, nullptr);
             ASSERT_TRUE(waitFor([&] { return dialog->setting().has_value(); }));
             // Flips the loaded state, so the save carries a change whichever way the day was
             // seeded. This is why the setting must have arrived first.
             dialog->setOpen(dialog->setting()->isOpen == 0);
             dialog->save();
         }},
        {"group rename from its card", QStringLiteral("/project/group/rename"),
         [this, &renamed] {
             ProjectGroup group;
             group.id = demoGroupId();
             group.title = QStringLiteral("华章中学 2026届毕业照");
             ProjectGroupItem::showRenameDialog(page, group);
             QWidget *dialog = topDialog();
             ASSERT_NE(dialog, nullptr);
             auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("groupRenameBox"));
             ASSERT_NE(box, nullptr);
             box->setText(QStringLiteral("毕业照改名%1").arg(++renamed));
             QPushButton *confirm = button(dialog, QStringLiteral("确定"));
             ASSERT_NE(confirm, nullptr);
             confirm->click();
         }},
        {"group rename from its title bar", QStringLiteral("/project/group/rename"),
         [this, &renamed] {
             openGroup()->updateProjectGroupTitle(QStringLiteral("毕业照改名%1").arg(++renamed), {});
         }},
        {"role create", QStringLiteral("/role/create"),
         [this] {
             auto *pane = new RolePane(page);
             // The pane and then the editor load their data on their own, so each is waited for
             // before it is used; the tree has no first item to tick until then.
             ASSERT_TRUE(waitFor([&] { return pane->areaState() == RolePane::AreaState::cards; }));
             pane->editRole(std::nullopt);
             auto *editor = shownBody<EditRoleDialog>();
             ASSERT_NE(editor, nullptr);
             ASSERT_TRUE(waitFor([&] { return editor->tree()->topLevelItemCount() > 0; }));
             editor->nameBox()->setText(QStringLiteral("修图助理"));
             editor->tree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
             editor->save();
         }},
        {"team member create", QStringLiteral("/staff/create"),
         [this] {
             StaffEditDialog::openCreate(page, QStringLiteral("13955557777"));
             auto *form = shownBody<StaffEditDialog>();
             ASSERT_NE(form, nullptr);
             QCheckBox *role = nullptr;
             // Runs again until a role box is visible and keeps the last one it sees. Which role
             // it is does not matter, only that the member has one.
             ASSERT_TRUE(waitFor([&] {
                 for (QCheckBox *box : form->findChildren<QCheckBox *>())
                     if (box->isVisible())
                         role = box;
                 return role != nullptr;
             }));
             role->setChecked(true);
             form->nameBox()->setText(QStringLiteral("周一鸣"));
             form->submit();
         }},
        {"group member create", QStringLiteral("/project/create"),
         [this] { openGroup()->createProject(QStringLiteral("新同学"), {}); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Lets requests left over from the previous row finish before the messages are emptied, so
        // a late one is not counted here.
        settle();
        takeBars();
        bars.clear();
        warnings.clear();
        faults().add(row.path, Fault::afterApplying(Fault::closeConnection()), 1);
        // An ASSERT inside a row's function leaves that function only. The test goes on to the
        // wait below, which then fails if no request was sent.
        row.send();
        // Both halves are needed: no writer is running before the write starts either, and the
        // request is logged before the runner has dealt with the lost answer.
        ASSERT_TRUE(waitFor([&] { return !requestLog().forPath(row.path).isEmpty() && WriteRunner::running() == 0; },
                            20000));
        // Gives reloads that follow the write time to end, so a second message they might cause is
        // counted.
        settle();
        QStringList told = takeBars();
        for (const Bar &bar : bars)
            told << bar.title + QLatin1Char('|') + bar.content;
        // Warnings have no title, so they get an empty one and read like the "title|content"
        // entries above.
        for (const QString &warning : warnings)
            told << QLatin1Char('|') + warning;
        EXPECT_EQ(told.size(), 1) << told.join(QStringLiteral(" ; ")).toStdString();
        const bool success = std::any_of(told.cbegin(), told.cend(), saysSuccess);
        const bool unknown = std::any_of(told.cbegin(), told.cend(), saysUnknown);
        // Still runs when the count above has failed, and then tells whether the surplus was a
        // success shown beside an unknown outcome.
        EXPECT_FALSE(success && unknown) << told.join(QStringLiteral(" ; ")).toStdString();
        // Uses the same tag as openGroup(), so the next row that opens the group registers a
        // controller of its own.
        Registry::shared().remove<ProjectGroupDetailController>(Registry::tagFor(QString::number(demoGroupId())));
        // Closes stacked dialogs from the top down. If the same dialog is still on top after its
        // close was processed, the loop gives up instead of spinning forever.
        while (QWidget *top = topDialog()) {
            if (OverlayHost *host = OverlayHost::of(top))
                host->closeDialog(top);
            QApplication::processEvents();
            if (topDialog() == top)
                break;
        }
        // The two rename rows share a path; with the old entry left in, the second row's wait
        // would be met before its own request arrived.
        requestLog().clear();
    }
}

} // namespace
} // namespace vantrel::standin
