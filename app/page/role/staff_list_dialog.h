#pragma once

#include "model/role.h"
#include "model/staff.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QTableView>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;

namespace vantrel {

class ReadFailedView;

// The members as rows: name, masked number, roles, time added, actions.
class StaffTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column
    {
        name,
        mobile,
        roles,
        createTime,
        actions,
        columnCount_
    };
    using QAbstractTableModel::QAbstractTableModel;

    void setMembers(QList<Staff> members);
    const QList<Staff> &members() const { return _members; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QList<Staff> _members;
};

// The table of members; a click on one of the row's two links reports the
// row's member (by its record, never by the text shown).
class StaffTableView : public QTableView
{
    Q_OBJECT
public:
    explicit StaffTableView(QWidget *parent = nullptr);
    // The two links of an actions cell: "修改成员" then "删除成员".
    static QList<QRect> linkRects(const QRect &cell, const QFontMetrics &metrics);

signals:
    void editRequested(int row);
    void deleteRequested(int row);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};

// "全部成员列表" (every member) or "成员列表-<role>" (the role's members):
// the count, the table, and "+新增成员" or "添加成员". A read that fails
// keeps the members shown; with none shown, it gives the failed state with
// "重新加载" and no count.
class StaffListDialog : public QWidget
{
    Q_OBJECT
public:
    explicit StaffListDialog(std::optional<Role> role, QWidget *parent = nullptr);
    // Without a role: every member; with one: that role's members.
    static DialogHandle open(QWidget *context, const std::optional<Role> &role = std::nullopt);

    void loadStaffList();
    void editMember(int row);
    void deleteMember(int row);
    // "+新增成员" / "添加成员".
    void act();

    StaffTableModel *model() const { return _model; }
    StaffTableView *table() const { return _table; }
    QString countText() const;
    bool showsEmptyText() const;

private:
    void _show();

    std::optional<Role> _role;
    DialogHandle _handle;
    QPointer<QWidget> _context;
    StaffTableModel *_model = nullptr;
    StaffTableView *_table = nullptr;
    QLabel *_count = nullptr;
    QStackedWidget *_body = nullptr;
    ReadFailedView *_failed = nullptr;
    // How the last read of the members ended.
    CallStatus _status = CallStatus::done();
    int _generation = 0;
};

// The role's member list: the same dialog with a role.
class RoleStaffListDialog
{
public:
    static DialogHandle open(QWidget *context, const Role &role) { return StaffListDialog::open(context, role); }
};

} // namespace vantrel
