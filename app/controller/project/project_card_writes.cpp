#include "controller/project/project_card_writes.h"

#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "service/project_service.h"
#include "service/error_bar.h"
#include "service/write_outcome.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>

namespace vantrel {

namespace {

QVariant cardIdArgument(qint64 id)
{
    return QVariantMap{{QStringLiteral("value"), id}};
}

// A rename, a delete, a restore, a delete for good and an unlock are behind
// the loading dialog until their answer (a rename whose answer never came,
// until the fresh read tells whether the name arrived): a backend that does
// not answer shows as a wait (with "停止等待" after a few seconds), not as
// nothing, and the card cannot send the write a second time meanwhile. The
// dialog also closes when the card's writes go (a grid rebuilt, a page
// closed).
DialogHandle showWriting(QObject *writes)
{
    const DialogHandle loading = ViewUtil::showLoading();
    if (QWidget *dialog = loading.dialog())
        QObject::connect(writes, &QObject::destroyed, dialog, [loading] { ViewUtil::hideLoading(loading); });
    return loading;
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

void ProjectCardWrites::rename(qint64 id, const QString &text, Retype retype)
{
    const QString title = text.trimmed();
    if (title.isEmpty() || !mayManage())
        return;
    const auto again = [retype, text] {
        if (retype)
            retype(text);
    };
    const DialogHandle loading = showWriting(this);
    ProjectService().rename(id, title, this, [this, id, title, again, loading](std::optional<Project> renamed, const CallStatus &status) {
        if (status.needsReread()) {
            WriteOutcome::settleCreate(
                status, this,
                [id, title, context = QPointer<ProjectCardWrites>(this)](WriteOutcome::Answer answer) {
                    ProjectService().getInfo(id, context, [title, answer](std::optional<Project> project, const CallStatus &) {
                        answer(project.has_value(), project && project->title == title);
                    });
                },
                [id, again, loading](WriteOutcome::Created ending) {
                    ViewUtil::hideLoading(loading);
                    bus().emitEvent(Events::projectUpdated, cardIdArgument(id));
                    if (ending != WriteOutcome::Created::Found)
                        again();
                });
            return;
        }
        ViewUtil::hideLoading(loading);
        if (renamed)
            bus().emitEvent(Events::projectUpdated, cardIdArgument(id));
        else
            again();
    });
}

namespace {

// Copies whose outcome stayed unknown (the fresh read failed too), by source
// and name, with the projects of that name known before them: the next copy
// of the same looks for it before it sends again. Shared by every card, as
// a grid may rebuild its cards meanwhile.
QHash<QPair<qint64, QString>, QSet<qint64>> &unsettledCopies()
{
    static QHash<QPair<qint64, QString>, QSet<qint64>> copies;
    return copies;
}

} // namespace

void ProjectCardWrites::copy(const Project &source, const QString &text, Retype retype)
{
    if (text.trimmed().isEmpty() || !mayManage())
        return;
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在复制"));
    // The answer is tied to the loading dialog rather than to the card: a
    // grid may rebuild its cards while the copy runs, and the dialog must
    // close however the copy ends.
    QObject *context = loading.dialog() ? static_cast<QObject *>(loading.dialog()) : this;
    QPointer<QObject> guard(context);
    const auto again = [retype, text] {
        if (retype)
            retype(text);
    };
    ProjectService::Filter filter;
    filter.type = source.type;
    const qint64 sourceId = source.id;
    // The projects of that name before the copy: a copy whose answer never
    // comes is the one of that name that is new afterwards.
    const auto named = [text](const QList<Project> &projects) {
        QSet<qint64> ids;
        for (const Project &p : projects)
            if (p.title == text)
                ids.insert(p.id);
        return ids;
    };
    const QPair<qint64, QString> key{sourceId, text};
    const auto announce = [] {
        bus().emitEvent(Events::storageUpdated);
        bus().emitEvent(Events::projectCreated);
    };
    if (unsettledCopies().contains(key)) {
        // The last copy of this may have been made: look before sending.
        const QSet<qint64> known = unsettledCopies().value(key);
        QPointer<ProjectCardWrites> self(this);
        ProjectService().search(text, 0, filter, guard, [=](QList<Project> after, const CallStatus &read) {
            if (!read.ok()) {
                ViewUtil::hideLoading(loading);
                ErrorBar::showWarning(WriteOutcome::stillUnknownMessage());
                again();
                return;
            }
            unsettledCopies().remove(key);
            if (!(named(after) - known).isEmpty()) {
                ViewUtil::hideLoading(loading);
                announce();
                return;
            }
            ViewUtil::hideLoading(loading);
            if (self)
                self->copy(source, text, retype);
        });
        return;
    }
    ProjectService().search(text, 0, filter, context, [=](QList<Project> before, const CallStatus &read) {
        if (!read.ok()) {
            // Without the projects of that name before, a copy whose answer
            // is lost could not be told from one of them: nothing is sent.
            ViewUtil::hideLoading(loading);
            ReadFailedView::showErrorBar(read);
            again();
            return;
        }
        QSet<qint64> known = named(before);
        known.insert(sourceId);
        ProjectService().copy(sourceId, text, guard, [=](std::optional<Project> created, const CallStatus &status) {
            if (status.needsReread()) {
                // Settled on the loading dialog, which must close however the look ends.
                WriteOutcome::settleCreate(
                    status, guard,
                    [=](WriteOutcome::Answer answer) {
                        ProjectService().search(text, 0, filter, guard,
                                                [known, named, answer](QList<Project> after, const CallStatus &read) {
                                                    answer(read.ok(), !(named(after) - known).isEmpty());
                                                });
                    },
                    [loading, announce, again, key, known](WriteOutcome::Created ending) {
                        ViewUtil::hideLoading(loading);
                        announce();
                        if (ending == WriteOutcome::Created::ReadFailed)
                            unsettledCopies().insert(key, known);
                        if (ending != WriteOutcome::Created::Found)
                            again();
                    });
                return;
            }
            ViewUtil::hideLoading(loading);
            if (!created) {
                again();
                return;
            }
            bus().emitEvent(Events::storageUpdated);
            bus().emitEvent(Events::projectCreated, cardIdArgument(created->id));
        });
    });
}

namespace {

// After a write on a project whose answer did not tell: every list of
// projects (panes, recycle bin, groups, dashboard) reads again.
bool projectListsReadAgain(const CallStatus &status, QObject *context)
{
    return WriteOutcome::reread(status, context, [] { bus().emitEvent(Events::projectUnDeleted); });
}

} // namespace

void ProjectCardWrites::remove(const Project &project)
{
    if (!mayManage())
        return;
    const DialogHandle loading = showWriting(this);
    ProjectService().removeProject(project.id, this, [this, project, loading](std::optional<Project> removed, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (projectListsReadAgain(status, this) || !removed)
            return;
        bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardWrites::restore(qint64 id)
{
    if (!mayManage())
        return;
    const DialogHandle loading = showWriting(this);
    ProjectService().unRemoveProject(id, this, [this, id, loading](std::optional<Project> restored, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (projectListsReadAgain(status, this) || !restored)
            return;
        bus().emitEvent(Events::projectUnDeleted, cardIdArgument(id));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已恢复"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardWrites::removeForever(const Project &project)
{
    if (!mayManage())
        return;
    const DialogHandle loading = showWriting(this);
    ProjectService().removeProjectForever(project.id, this, [this, project, loading](bool ok, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (projectListsReadAgain(status, this)) {
            bus().emitEvent(Events::storageUpdated);
            return;
        }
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
    const DialogHandle loading = showWriting(this);
    ProjectService().unlock(id, this, [this, id, loading, unlocked = std::move(unlocked)](bool ok, const CallStatus &status) {
        ViewUtil::hideLoading(loading);
        if (WriteOutcome::reread(status, this, [id] { bus().emitEvent(Events::projectUpdated, cardIdArgument(id)); }))
            return;
        if (!ok)
            return;
        if (unlocked)
            unlocked();
        bus().emitEvent(Events::projectUpdated, cardIdArgument(id));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已解锁"), {}, InfoBarSeverity::success);
    });
}

} // namespace vantrel
