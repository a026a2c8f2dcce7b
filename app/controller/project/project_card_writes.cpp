#include "controller/project/project_card_writes.h"

#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"
#include "widget/view_util.h"

#include <QVariant>

namespace vantrel {

namespace {

QVariant cardIdArgument(qint64 id)
{
    return QVariantMap{{QStringLiteral("value"), id}};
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

void ProjectCardWrites::rename(qint64 id, const QString &text)
{
    const QString title = text.trimmed();
    if (title.isEmpty() || !mayManage())
        return;
    ProjectService().rename(id, title, this, [id](std::optional<Project> renamed, const CallStatus &) {
        if (renamed)
            bus().emitEvent(Events::projectUpdated, cardIdArgument(id));
    });
}

void ProjectCardWrites::copy(qint64 id, const QString &text)
{
    if (text.trimmed().isEmpty() || !mayManage())
        return;
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在复制"));
    // The answer is tied to the loading dialog rather than to the card: a
    // grid may rebuild its cards while the copy runs, and the dialog must
    // close however the copy ends.
    QObject *context = loading.dialog() ? static_cast<QObject *>(loading.dialog()) : this;
    ProjectService().copy(id, text, context, [loading](std::optional<Project> created, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        if (!created)
            return;
        bus().emitEvent(Events::storageUpdated);
        bus().emitEvent(Events::projectCreated, cardIdArgument(created->id));
    });
}

void ProjectCardWrites::remove(const Project &project)
{
    if (!mayManage())
        return;
    ProjectService().removeProject(project.id, this, [project](std::optional<Project> removed, const CallStatus &) {
        if (!removed)
            return;
        bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardWrites::restore(qint64 id)
{
    if (!mayManage())
        return;
    ProjectService().unRemoveProject(id, this, [id](std::optional<Project> restored, const CallStatus &) {
        if (!restored)
            return;
        bus().emitEvent(Events::projectUnDeleted, cardIdArgument(id));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已恢复"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardWrites::removeForever(const Project &project)
{
    if (!mayManage())
        return;
    ProjectService().removeProjectForever(project.id, this, [project](bool ok, const CallStatus &) {
        if (!ok)
            return;
        bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
        bus().emitEvent(Events::storageUpdated);
        ViewUtil::showGlobalInfoBar(QStringLiteral("已彻底删除"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardWrites::unlock(qint64 id, std::function<void()> unlocked)
{
    if (!mayManage())
        return;
    ProjectService().unlock(id, this, [id, unlocked = std::move(unlocked)](bool ok, const CallStatus &) {
        if (!ok)
            return;
        if (unlocked)
            unlocked();
        bus().emitEvent(Events::projectUpdated, cardIdArgument(id));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已解锁"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
