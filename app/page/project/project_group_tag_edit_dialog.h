#pragma once

#include "model/project_group_tag.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"
#include "widget/text_entry_panel.h"

#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace vantrel {

class ProjectGroupTagEditController;

// "新增栏目": asks for the name of a new project column; its controller
// creates it, filed at once on the group project (pgid) or project (pid)
// when one is given. "编辑栏目" renames a column instead. "取消" closes with
// false, a successful save without a result.
class ProjectGroupTagEditDialog : public TextEntryPanel
{
    Q_OBJECT
public:
    ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, QWidget *parent = nullptr);
    // Renames the tag.
    explicit ProjectGroupTagEditDialog(const ProjectGroupTag &tag, QWidget *parent = nullptr);

    // Opens it over a barrier that a click does not dismiss; Esc closes it
    // without a result.
    static DialogHandle open(QWidget *context, qint64 pgid = 0, qint64 pid = 0,
                             std::function<void(const QVariant &result)> onClosed = {});
    static DialogHandle openRename(QWidget *context, const ProjectGroupTag &tag,
                                   std::function<void(const QVariant &result)> onClosed = {});

    QLineEdit *titleBox() const { return box(); }
    void confirm();
    void cancel();

private:
    void _close(const QVariant &result);
    static DialogHandle _open(ProjectGroupTagEditDialog *body, QWidget *context, const QString &title,
                              std::function<void(const QVariant &result)> onClosed);
    ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, std::optional<ProjectGroupTag> renamed, QWidget *parent);

    ProjectGroupTagEditController *_controller;
};

} // namespace vantrel
