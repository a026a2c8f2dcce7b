#include "controller/project/project_card_writes.h"

#include "controller/main/main_controller.h"
#include "controller/splitter/member_names.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QPointer>
#include <QVariant>

namespace vantrel {

namespace {

// A name the backend does not hold (refused, not arrived, or still not
// known) opens the dialog again as typed; the next copy of the same name
// looks for this one first.
WriteDone<Project> retypeUnlessHeld(ProjectCardWrites::Retype retype, QString text)
{
    return [retype = std::move(retype), text = std::move(text)](const Written<Project> &written) {
        if (!carriedOut(written.ending) && retype)
            retype(text);
    };
}

} // namespace

ProjectCardWrites::ProjectCardWrites(QWidget *context, QObject *parent) : QObject(parent), _context(context) {}

bool ProjectCardWrites::mayManage() const
{
    const MainController *main = MainController::find();
    if (main && main->hasPermission(PermissionKeys::manageProject))
        return true;
    ViewUtil::showInfoBar(_context, QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

void ProjectCardWrites::rename(const Project &project, const QString &text, Retype retype)
{
    const QString title = text.trimmed();
    if (title.isEmpty() || !mayManage())
        return;
    const qint64 id = project.id;
    QPointer<ProjectCardWrites> self(this);
    MemberNames::renameChecked(project, title, this, [self, id, title, text, retype](bool free) {
        if (!free) {
            if (retype)
                retype(text);
            return;
        }
        ProjectService().rename(id, title, self, retypeUnlessHeld(retype, text));
    });
}

void ProjectCardWrites::copy(const Project &source, const QString &text, Retype retype)
{
    if (text.trimmed().isEmpty() || !mayManage())
        return;
    // "正在复制" over the read of the projects of that name that comes first;
    // the copy itself waits behind its own wait, and its answer is heard by
    // the card's writes, not by this box.
    const DialogHandle looking = ViewUtil::showLoading(QStringLiteral("正在复制"));
    ProjectService().copy(
        source.id, source.type, text, this, retypeUnlessHeld(std::move(retype), text),
        [looking] { ViewUtil::hideLoading(looking); });
}

namespace {

// The card goes from the lists at once (they read again on the write's
// touched event as well); a member's group page and card count it too.
void projectCardGone(const Project &project)
{
    bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
}

} // namespace

void ProjectCardWrites::remove(const Project &project)
{
    if (!mayManage())
        return;
    ProjectService().removeProject(project.id, this, [project](const Written<NoData> &written) {
        if (carriedOut(written.ending))
            projectCardGone(project);
        DoneBar::tell(written.ending, QStringLiteral("已删除"));
    });
}

void ProjectCardWrites::restore(qint64 id)
{
    if (!mayManage())
        return;
    ProjectService().unRemoveProject(id, this, [](const Written<NoData> &written) {
        DoneBar::tell(written.ending, QStringLiteral("已恢复"));
    });
}

void ProjectCardWrites::removeForever(const Project &project)
{
    if (!mayManage())
        return;
    ProjectService().removeProjectForever(project.id, this, [project](const Written<NoData> &written) {
        // Settled: gone already, or no longer in the bin; out of it either way.
        if (carriedOut(written.ending))
            projectCardGone(project);
        DoneBar::tell(written.ending, QStringLiteral("已彻底删除"));
    });
}

void ProjectCardWrites::unlock(qint64 id, std::function<void()> unlocked)
{
    if (!mayManage())
        return;
    ProjectService().unlock(id, this, [unlocked = std::move(unlocked)](const Written<NoData> &written) {
        if (carriedOut(written.ending) && unlocked)
            unlocked();
        DoneBar::tell(written.ending, QStringLiteral("已解锁"));
    });
}

} // namespace vantrel
