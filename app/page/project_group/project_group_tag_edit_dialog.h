#pragma once

#include "widget/dialog_handle.h"
#include "widget/text_entry_panel.h"

#include <QVariant>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace vantrel {

// "新增栏目": asks for the name of a new project column and creates it,
// filed at once on the group project (pgid) or project (pid) when one is
// given. A column filed on nothing is announced with
// ProjectGroupTagEventType::created and the new column, one filed on
// something with createAndMaped. "取消" closes with false, a successful
// creation without a result.
class ProjectGroupTagEditDialog : public TextEntryPanel
{
    Q_OBJECT
public:
    ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, QWidget *parent = nullptr);

    // Opens it over a barrier that a click does not dismiss; Esc closes it
    // without a result.
    static DialogHandle open(QWidget *context, qint64 pgid = 0, qint64 pid = 0,
                             std::function<void(const QVariant &result)> onClosed = {});

    QLineEdit *titleBox() const { return box(); }
    void confirm();
    void cancel();

private:
    void _close(const QVariant &result);

    qint64 _pgid;
    qint64 _pid;
    bool _sending = false;
};

} // namespace vantrel
