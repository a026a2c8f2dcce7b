#include "page/project/project_group_tag_edit_dialog.h"

#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "service/project_group_tag_service.h"
#include "service/write_outcome.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QLineEdit>
#include <QPointer>

namespace vantrel {

ProjectGroupTagEditDialog::ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, QWidget *parent)
    : TextEntryPanel(QStringLiteral("输入栏目名称"), 20, parent), _pgid(pgid), _pid(pid)
{
    setObjectName(QStringLiteral("projectGroupTagEditDialog"));
    connect(this, &TextEntryPanel::cancelPressed, this, &ProjectGroupTagEditDialog::cancel);
    connect(this, &TextEntryPanel::confirmPressed, this, &ProjectGroupTagEditDialog::confirm);
}

ProjectGroupTagEditDialog::ProjectGroupTagEditDialog(const ProjectGroupTag &tag, QWidget *parent)
    : ProjectGroupTagEditDialog(0, 0, parent)
{
    _renamed = tag;
    box()->setText(tag.title);
}

DialogHandle ProjectGroupTagEditDialog::open(QWidget *context, qint64 pgid, qint64 pid,
                                             std::function<void(const QVariant &result)> onClosed)
{
    return _open(new ProjectGroupTagEditDialog(pgid, pid), context, QStringLiteral("新增栏目"), std::move(onClosed));
}

DialogHandle ProjectGroupTagEditDialog::openRename(QWidget *context, const ProjectGroupTag &tag,
                                                   std::function<void(const QVariant &result)> onClosed)
{
    return _open(new ProjectGroupTagEditDialog(tag), context, QStringLiteral("编辑栏目"), std::move(onClosed));
}

DialogHandle ProjectGroupTagEditDialog::_open(ProjectGroupTagEditDialog *body, QWidget *context, const QString &title,
                                              std::function<void(const QVariant &result)> onClosed)
{
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 368;
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions route;
    route.barrierColor = QColor(0, 0, 0, 138);
    route.onClosed = std::move(onClosed);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    if (handle)
        body->box()->setFocus(Qt::OtherFocusReason);
    return handle;
}

void ProjectGroupTagEditDialog::cancel()
{
    _close(false);
}

void ProjectGroupTagEditDialog::_close(const QVariant &result)
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, result);
}

void ProjectGroupTagEditDialog::confirm()
{
    if (_sending)
        return;
    const QString title = box()->text().trimmed();
    box()->setText(title);
    if (title.isEmpty()) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("请输入栏目名称"));
        return;
    }
    _sending = true;
    if (_renamed) {
        const qint64 id = _renamed->id;
        ProjectGroupTagService().update(id, title, this,
                                        [this, id, title](std::optional<ProjectGroupTag> tag, const CallStatus &status) {
                                            if (tag) {
                                                _sending = false;
                                                bus().emitEvent(ProjectGroupTagEventType::updated,
                                                                QVariant::fromValue(*tag));
                                                return _saved(QStringLiteral("修改栏目成功"));
                                            }
                                            if (!status.needsReread()) {
                                                _sending = false;
                                                return;
                                            }
                                            _settle(status, title, [id](const ProjectGroupTag &t) { return t.id == id; },
                                                    QStringLiteral("修改栏目成功"), false);
                                        });
        return;
    }
    const qint64 pgid = _pgid;
    const qint64 pid = _pid;
    ProjectGroupTagService().create(title, {pgid, pid}, this,
                                    [this, title](std::optional<ProjectGroupTag> tag, const CallStatus &status) {
                                        if (tag) {
                                            _sending = false;
                                            _announceCreated(*tag);
                                            return _saved(QStringLiteral("新增栏目成功"));
                                        }
                                        if (!status.needsReread()) {
                                            _sending = false;
                                            return;
                                        }
                                        // Sent and not known, or "栏目名称已存在" after a try
                                        // whose answer was lost: the columns read again tell.
                                        _settle(status, title, [](const ProjectGroupTag &) { return true; },
                                                QStringLiteral("新增栏目成功"), true);
                                    });
}

void ProjectGroupTagEditDialog::_announceCreated(const ProjectGroupTag &tag)
{
    if (_pgid > 0 || _pid > 0)
        bus().emitEvent(ProjectGroupTagEventType::createAndMaped);
    else
        bus().emitEvent(ProjectGroupTagEventType::created, QVariant::fromValue(tag));
}

void ProjectGroupTagEditDialog::_settle(const CallStatus &status, const QString &title,
                                        std::function<bool(const ProjectGroupTag &)> which, const QString &saved,
                                        bool created)
{
    QPointer<ProjectGroupTagEditDialog> self(this);
    auto found = std::make_shared<std::optional<ProjectGroupTag>>();
    WriteOutcome::settleCreate(
        status, this,
        [self, title, which, found](WriteOutcome::Answer look) {
            ProjectGroupTagService().getList(self, [title, which, found, look](QList<ProjectGroupTag> tags,
                                                                              const CallStatus &read) {
                for (const ProjectGroupTag &tag : std::as_const(tags))
                    if (tag.title.trimmed() == title && which(tag))
                        *found = tag;
                look(read.ok(), found->has_value());
            });
        },
        [self, found, saved, created](WriteOutcome::Created ending) {
            if (!self)
                return;
            self->_sending = false;
            if (ending != WriteOutcome::Created::Found)
                return; // the bar has told; the name stays as typed
            if (created)
                self->_announceCreated(**found);
            else
                bus().emitEvent(ProjectGroupTagEventType::updated, QVariant::fromValue(**found));
            self->_saved(saved);
        });
}

void ProjectGroupTagEditDialog::_saved(const QString &message)
{
    ViewUtil::showGlobalInfoBar(message, {}, InfoBarSeverity::success);
    // This dialog closes, whatever opened above it since.
    _close(QVariant());
}

} // namespace vantrel
