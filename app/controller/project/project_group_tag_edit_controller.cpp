#include "controller/project/project_group_tag_edit_controller.h"

#include "controller/main/main_controller.h"
#include "model/project_group_tag_event_type.h"
#include "platform/event_bus.h"
#include "service/project_group_tag_service.h"
#include "service/write_outcome.h"
#include "widget/view_util.h"

#include <QPointer>

#include <memory>

namespace vantrel {

ProjectGroupTagEditController::ProjectGroupTagEditController(qint64 pgid, qint64 pid,
                                                             std::optional<ProjectGroupTag> renamed, QObject *parent)
    : Controller(parent), _pgid(pgid), _pid(pid), _renamed(std::move(renamed))
{
}

bool ProjectGroupTagEditController::_allowed() const
{
    bool allowed = true;
    if (_permissionTest) {
        allowed = _permissionTest(PermissionKeys::manageProject);
    } else if (const MainController *main = MainController::find()) {
        // Without a signed-in account's rights to test, the backend's own check stands.
        allowed = main->hasPermission(PermissionKeys::manageProject);
    }
    if (!allowed)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), QStringLiteral("您没有该操作的权限，请联系管理员"));
    return allowed;
}

void ProjectGroupTagEditController::_finish(const Saved &done, std::optional<ProjectGroupTag> tag,
                                            const CallStatus &status)
{
    _sending = false;
    if (tag) {
        if (_renamed)
            bus().emitEvent(ProjectGroupTagEventType::updated, QVariant::fromValue(*tag));
        else if (_pgid > 0 || _pid > 0)
            bus().emitEvent(ProjectGroupTagEventType::createAndMaped);
        else
            bus().emitEvent(ProjectGroupTagEventType::created, QVariant::fromValue(*tag));
    }
    if (done)
        done(std::move(tag), status);
}

void ProjectGroupTagEditController::save(const QString &title, Saved done)
{
    if (_sending)
        return;
    if (!_allowed()) {
        if (done)
            done(std::nullopt, CallStatus::refused(QString(), QString()));
        return;
    }
    _sending = true;
    const auto answered = [this, title, done](std::optional<ProjectGroupTag> tag, const CallStatus &status) {
        if (tag || !status.needsReread())
            return _finish(done, std::move(tag), status);
        // Sent and not known, or "栏目名称已存在" after a try whose answer
        // was lost: the columns read again tell.
        _settle(status, title, done);
    };
    if (_renamed)
        ProjectGroupTagService().update(_renamed->id, title, this, answered);
    else
        ProjectGroupTagService().create(title, {_pgid, _pid}, this, answered);
}

void ProjectGroupTagEditController::_settle(const CallStatus &status, const QString &title, Saved done)
{
    QPointer<ProjectGroupTagEditController> self(this);
    const std::optional<qint64> renamedId = _renamed ? std::optional<qint64>(_renamed->id) : std::nullopt;
    auto found = std::make_shared<std::optional<ProjectGroupTag>>();
    WriteOutcome::settleCreate(
        status, this,
        [self, title, renamedId, found](WriteOutcome::Answer look) {
            ProjectGroupTagService().getList(self, [title, renamedId, found, look](QList<ProjectGroupTag> tags,
                                                                                  const CallStatus &read) {
                for (const ProjectGroupTag &tag : std::as_const(tags))
                    if (tag.title.trimmed() == title && (!renamedId || tag.id == *renamedId))
                        *found = tag;
                look(read.ok(), found->has_value());
            });
        },
        [self, found, status, done](WriteOutcome::Created ending) {
            if (!self)
                return;
            // Not found: the bar has told, and the name stays as typed.
            self->_finish(done, ending == WriteOutcome::Created::Found ? *found : std::nullopt,
                          ending == WriteOutcome::Created::Found ? CallStatus::done() : status);
        });
}

} // namespace vantrel
