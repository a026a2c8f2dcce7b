#include "page/project/project_group_tag_edit_dialog.h"

#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "service/project_group_tag_service.h"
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
        ProjectGroupTagService().update(_renamed->id, title, this,
                                        [this](std::optional<ProjectGroupTag> tag, const CallStatus &) {
                                            _sending = false;
                                            if (!tag)
                                                return;
                                            bus().emitEvent(ProjectGroupTagEventType::updated,
                                                            QVariant::fromValue(*tag));
                                            _saved(QStringLiteral("修改栏目成功"));
                                        });
        return;
    }
    const qint64 pgid = _pgid;
    const qint64 pid = _pid;
    ProjectGroupTagService().create(title, {pgid, pid}, this,
                                    [this, pgid, pid](std::optional<ProjectGroupTag> tag, const CallStatus &) {
                                        _sending = false;
                                        if (!tag)
                                            return;
                                        if (pgid > 0 || pid > 0)
                                            bus().emitEvent(ProjectGroupTagEventType::createAndMaped);
                                        else
                                            bus().emitEvent(ProjectGroupTagEventType::created,
                                                            QVariant::fromValue(*tag));
                                        _saved(QStringLiteral("新增栏目成功"));
                                    });
}

void ProjectGroupTagEditDialog::_saved(const QString &message)
{
    ViewUtil::showGlobalInfoBar(message, {}, InfoBarSeverity::success);
    // This dialog closes, whatever opened above it since.
    _close(QVariant());
}

} // namespace vantrel
