#pragma once

#include "service/call_status.h"
#include "service/write.h"

#include "controller/role/team_rules.h"
#include "model/role.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// What the role editor hands over: the name and description as typed and
// the chosen permissions' ids joined by ",".
struct RoleForm
{
    QString title;
    QString permissions;
    QString desc;
};

// "新建角色" / "编辑角色": name, description and the permissions, chosen in a
// tree grouped as the catalogue; an existing role can also be deleted. The
// editor stays open while its owner saves (its 保存 greyed) and closes once
// the backend holds the role; any other ending keeps the input, to be sent
// again.
class EditRoleDialog : public QWidget
{
    Q_OBJECT
public:
    // `finished` with the save's ending: carried out closes the editor.
    using Save = std::function<void(const RoleForm &form, std::function<void(WriteEnding ending)> finished)>;

    EditRoleDialog(std::optional<Role> role, Save save, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const std::optional<Role> &role, Save save);

    void save();
    // "删除该角色": asks, then deletes through the roles pane's controller.
    void askDelete();

    QTreeWidget *tree() const { return _tree; }
    QLineEdit *nameBox() const { return _name; }
    QPlainTextEdit *descBox() const { return _desc; }
    QPushButton *saveButton() const { return _save; }
    // The selection in tree order.
    QList<qint64> selectedIds() const { return _selected; }
    bool loadFailed() const { return _loadFailed; }

private:
    void _load();
    void _fillTree();
    void _onTicksChanged();
    void _showSelected();

    std::optional<Role> _role;
    Save _saveAction;
    DialogHandle _handle;
    QList<PermissionGroup> _groups;
    QList<qint64> _selected;
    bool _loadFailed = false;
    CallStatus _loadStatus = CallStatus::done();
    // 保存 is greyed while a save is on its way.
    bool _saving = false;
    bool _filling = false;
    QLineEdit *_name = nullptr;
    QPlainTextEdit *_desc = nullptr;
    QTreeWidget *_tree = nullptr;
    QVBoxLayout *_selectedColumn = nullptr;
    QWidget *_selectedList = nullptr;
    QPushButton *_save = nullptr;
};

// "权限列表/<role>": the permissions one role holds, read only; a failed
// read gives "权限加载失败" with "重新加载".
class PermissionListDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PermissionListDialog(const Role &role, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Role &role);

private:
    void _load();

    qint64 _rid = 0;
    QVBoxLayout *_column = nullptr;
    QScrollArea *_scroll = nullptr;
    ReadFailedView *_failed = nullptr;
};

} // namespace vantrel
