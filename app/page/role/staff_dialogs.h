#pragma once

#include "model/mobile_num_prefix.h"
#include "model/role.h"
#include "model/staff.h"
#include "service/call_status.h"
#include "service/write.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QCompleter;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QStandardItemModel;

namespace vantrel {

class FlowLayout;
class MyDropDownButton;
class ReadFailedView;

// "添加成员到<role>": the member is picked among the suggestions or typed
// as a number; a mainland number of no member leads to creating one. Adding
// a member to a role needs "manageStaff": without it `open` refuses with
// "无「管理成员」权限" and opens nothing, and `submit` refuses the same way.
// While the members could not be read, the dialog shows the failure with
// "重新加载" and `submit` sends nothing and offers no creation.
class AssignRoleDialog : public QWidget
{
    Q_OBJECT
public:
    explicit AssignRoleDialog(Role role, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Role &role);

    void loadStaffList();
    void submit();
    // Takes the suggestion at this row of the offered ones, as a click does.
    void choose(int row);

    QLineEdit *box() const { return _box; }
    QCompleter *completer() const { return _completer; }
    // The suggestions offered for the text now in the box.
    QList<Staff> offered() const { return _offered; }
    QPushButton *confirmButton() const { return _confirm; }

private:
    void _offer();

    // How the last read of the members ended.
    CallStatus _status = CallStatus::done();
    ReadFailedView *_failed = nullptr;

    Role _role;
    DialogHandle _handle;
    QPointer<QWidget> _context;
    QList<Staff> _members;
    QList<Staff> _offered;
    std::optional<Staff> _chosen;
    QLineEdit *_box = nullptr;
    QCompleter *_completer = nullptr;
    QStandardItemModel *_suggestions = nullptr;
    QPushButton *_confirm = nullptr;
    bool _adding = false;
};

// "温馨提示": the number is no member yet; "去完善" (with "manageStaff")
// answers true, "取消" false, the frame's close nothing.
class TipsDialog : public QWidget
{
    Q_OBJECT
public:
    TipsDialog(const QString &mobile, std::function<void(bool)> answer, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const QString &mobile, std::function<void(bool)> answer);
    void complete();
    void cancel();

private:
    std::function<void(bool)> _answer;
    DialogHandle _handle;
};

// The member form of "新增成员" and "修改成员": number with its calling
// code, name and roles. The roles come from the studio's list and, for an
// edit, the member's own; while either read has failed the form shows
// "角色加载失败" with "重新加载" in place of the roles and saves nothing.
class StaffEditDialog : public QWidget
{
    Q_OBJECT
public:
    // The new member is stored: Done, or Settled after a lost answer.
    using Created = std::function<void(WriteEnding ending)>;
    static constexpr int kMobileMax = 12;
    static constexpr int kNameMax = 20;

    // Creation: an optional number and preset role (the assignment flow).
    static DialogHandle openCreate(QWidget *context, const QString &mobile = {},
                                   const std::optional<Role> &role = std::nullopt, Created created = {});
    static DialogHandle openEdit(QWidget *context, const Staff &member);

    void submit();
    QLineEdit *mobileBox() const { return _mobile; }
    QLineEdit *nameBox() const { return _name; }
    QPushButton *confirmButton() const { return _confirm; }
    MyDropDownButton *prefixButton() const { return _prefixButton; }
    QString prefix() const { return _prefix; }
    void setPrefix(const QString &prefix);
    const QList<MobileNumPrefix> &prefixes() const { return _prefixes; }
    // Ticks or clears the role box of this title.
    void tickRole(const QString &title, bool on);
    QList<qint64> chosenRoleIds() const;

private:
    StaffEditDialog(std::optional<Staff> member, const QString &mobile, std::optional<Role> preset, Created created,
                    QWidget *parent = nullptr);
    void _loadRoles();
    void _failRoles(const CallStatus &status);
    void _showRoles();
    void _showPrefix();

    std::optional<Staff> _member;
    std::optional<Role> _preset;
    Created _created;
    DialogHandle _handle;
    QString _prefix = QStringLiteral("86");
    QList<MobileNumPrefix> _prefixes;
    QList<Role> _roles;
    QList<Role> _chosen; // in the order they were ticked
    QLineEdit *_mobile = nullptr;
    QLineEdit *_name = nullptr;
    QHBoxLayout *_mobileRow = nullptr;
    MyDropDownButton *_prefixButton = nullptr;
    QWidget *_rolesBox = nullptr;
    FlowLayout *_rolesFlow = nullptr;
    ReadFailedView *_rolesFailed = nullptr;
    CallStatus _rolesStatus = CallStatus::done();
    QPushButton *_confirm = nullptr;
    bool _sending = false;
};

} // namespace vantrel
