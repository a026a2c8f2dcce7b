/*
 * Builds the role editor and the read-only list of one role's permissions. The editor reads the
 * permission catalogue and then, for an existing role, the permissions it holds; these land in
 * _groups and _selected, from which _fillTree draws the tree and _showSelected the list beside it.
 * A tick goes the other way: _onTicksChanged reads the tree back into _selected. save() hands the
 * fields and the joined ids to the owner's callback, and the ending that comes back decides
 * whether the editor closes. While _loadFailed is set nothing can be saved, and _filling keeps the
 * code's own ticks from counting as the user's.
 */
#include "page/role/edit_role_dialog.h"

#include "controller/role/role_controller.h"
#include "page/role/team_widgets.h"
#include "service/permission_service.h"
#include "service/role_service.h"
#include "widget/done_bar.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

// Limit for both the name and the description, in QString units. The line edit enforces it through
// setMaxLength, the description box by cutting in its textChanged handler.
constexpr int kRoleTextMax = 20;

// The layout makes the new frame the parent of `inside`; the caller places the frame, not the
// widget it passed in.
QFrame *editRoleFramed(QWidget *inside)
{
    auto *frame = new QFrame;
    frame->setObjectName(QStringLiteral("roleFramed"));
    // The #roleFramed selector keeps the border on this frame; a rule without it would also reach
    // the widgets inside.
    frame->setStyleSheet(QStringLiteral("#roleFramed { border: 1px solid %1; border-radius: 4px; }")
                             .arg(Theme::css(Theme::divider())));
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(inside);
    return frame;
}

// Scroll area used by both dialogs. The content is resized to the viewport, so it takes the width
// on offer and only the height scrolls.
QScrollArea *editRoleScroll()
{
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

// An empty `role` means a new one: blank fields, the other heading and no delete link. The editor
// does not save by itself; `save` is the owner's callback and gets the form together with a
// function to report the ending.
EditRoleDialog::EditRoleDialog(std::optional<Role> role, Save save, QWidget *parent)
    : QWidget(parent), _role(std::move(role)), _saveAction(std::move(save))
{
    setFixedHeight(650);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 0, 30, 24);
    column->setSpacing(10);

    auto *heading = new QHBoxLayout;
    heading->addWidget(Theme::label(_role ? QStringLiteral("编辑角色") : QStringLiteral("新建角色"), 18,
                                          Theme::text(), true));
    heading->addStretch(1);
    if (_role) {
        QPushButton *remove = TeamWidgets::link(QStringLiteral("删除该角色"));
        remove->setObjectName(QStringLiteral("roleDelete"));
        connect(remove, &QPushButton::clicked, this, &EditRoleDialog::askDelete);
        heading->addWidget(remove);
    }
    column->addLayout(heading);

    column->addWidget(Theme::label(QStringLiteral("角色名称"), 13, Theme::secondaryText()));
    _name = new QLineEdit(_role ? _role->title : QString());
    _name->setObjectName(QStringLiteral("roleName"));
    _name->setMaxLength(kRoleTextMax);
    DroppedChars::apply(_name);
    _name->setPlaceholderText(QStringLiteral("输入角色名称"));
    _name->setFixedHeight(36);
    column->addWidget(_name);

    column->addWidget(Theme::label(QStringLiteral("角色描述"), 13, Theme::secondaryText()));
    // The description is optional twice over: without a role, or with a role that has none, the
    // box starts empty.
    _desc = new QPlainTextEdit(_role && _role->desc ? *_role->desc : QString());
    _desc->setObjectName(QStringLiteral("roleDescBox"));
    _desc->setPlaceholderText(QStringLiteral("输入角色描述（可选）"));
    // Three text lines of the box's own font plus 14 pixels: a line spacing of 17 gives 65.
    _desc->setFixedHeight(QFontMetrics(_desc->font()).lineSpacing() * 3 + 14);
    // QPlainTextEdit has no length limit of its own, so longer text is cut after the fact: of 25
    // pasted characters the first 20 stay. setPlainText signals textChanged again, but that nested
    // run finds 20 and returns. It also puts the cursor at the start, hence the move to the end.
    connect(_desc, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = _desc->toPlainText();
        if (text.size() <= kRoleTextMax)
            return;
        _desc->setPlainText(text.left(kRoleTextMax));
        _desc->moveCursor(QTextCursor::End);
    });
    column->addWidget(_desc);

    column->addWidget(Theme::label(QStringLiteral("角色权限"), 13, Theme::secondaryText()));
    auto *permissions = new QHBoxLayout;
    permissions->setSpacing(12);
    _tree = new QTreeWidget;
    _tree->setObjectName(QStringLiteral("permissionTree"));
    _tree->setHeaderHidden(true);
    // itemEntered is only signalled with mouse tracking on; without it the descriptions would not
    // show on hover.
    _tree->setMouseTracking(true);
    _tree->setFrameShape(QFrame::NoFrame);
    _tree->setStyleSheet(QStringLiteral("QTreeWidget { background: transparent; }"));
    // The failure's line reads again when clicked.
    connect(_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        // Only the "重新加载" line carries this mark, so a click on the error text does nothing.
        // _loadFailed stays true during the new read, but the tree then holds just the unmarked
        // loading line, so a second click starts no second read.
        if (_loadFailed && item && item->data(0, Qt::UserRole + 1).toBool())
            _load();
    });
    connect(_tree, &QTreeWidget::itemEntered, this, [this](QTreeWidgetItem *item) {
        // The description shows at once, without the usual delay.
        const QString desc = item->data(0, Qt::ToolTipRole).toString();
        // Group nodes and message lines have no tooltip data and are passed over.
        if (!desc.isEmpty())
            QToolTip::showText(QCursor::pos(), desc, _tree);
    });
    connect(_tree, &QTreeWidget::itemChanged, this, [this] {
        // itemChanged also fires for changes made in code, such as flags and check states set by
        // _fillTree. Ticking a group can signal once for each leaf it changes.
        if (!_filling)
            _onTicksChanged();
    });
    auto *treeFrame = editRoleFramed(_tree);
    treeFrame->setFixedWidth(305);
    permissions->addWidget(treeFrame);

    auto *selectedBox = new QWidget;
    _selectedColumn = new QVBoxLayout(selectedBox);
    _selectedColumn->setContentsMargins(10, 8, 10, 0);
    _selectedColumn->addWidget(Theme::label(QStringLiteral("已选权限"), 14, Theme::text(), true));
    QScrollArea *scroll = editRoleScroll();
    // _showSelected finds this area by its object name, so the two strings must stay equal.
    scroll->setObjectName(QStringLiteral("roleSelectedScroll"));
    _selectedColumn->addWidget(scroll, 1);
    permissions->addWidget(editRoleFramed(selectedBox), 1);
    column->addLayout(permissions, 1);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    cancel->setFixedWidth(120);
    // _handle is read at the click, not captured: open() sets it only after this constructor has
    // returned.
    connect(cancel, &QPushButton::clicked, this, [this] { _handle.close(); });
    _save = MessageDialog::makeButton(QStringLiteral("保存"), true, 36);
    _save->setObjectName(QStringLiteral("roleSave"));
    _save->setFixedWidth(120);
    connect(_save, &QPushButton::clicked, this, &EditRoleDialog::save);
    buttons->addWidget(cancel);
    buttons->addWidget(_save);
    buttons->addStretch(1);
    column->addSpacing(8);
    column->addLayout(buttons);

    // These two come last because they use the widgets built above: _showSelected looks for the
    // scroll area among the editor's children, and _load ends in _fillTree, which needs the tree
    // and the save button.
    _showSelected();
    _load();
}

// The height is worked out once, at opening: a window 600 high gives 510, one of 450 gives the
// floor of 420, and from 740 up it stays 650. The handle is kept in the body so that cancel, a
// finished save and a deletion can close the dialog from inside.
DialogHandle EditRoleDialog::open(QWidget *context, const std::optional<Role> &role, Save save)
{
    auto *body = new EditRoleDialog(role, std::move(save));
    // 650 high, less where the window is lower: the permission lists give up
    // the height, so the buttons stay in sight (title bar and margins ~90).
    if (context && context->window())
        body->setFixedHeight(std::clamp(context->window()->height() - 90, 420, 650));
    CommonDialogOptions options;
    options.maxWidth = 800;
    options.maxHeight = 700;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("editRoleDialog"));
    dialog->setFixedWidth(800);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// Reads in two steps, one after the other, because the held permissions are matched against the
// _groups made from the catalogue. A new role needs only the first step. Each way out of the
// answers goes through _fillTree, which draws either the groups or the failure from _loadFailed
// and _loadStatus.
void EditRoleDialog::_load()
{
    if (_loadFailed) {
        // Reading again: said in the tree, the save still held back.
        _tree->clear();
        auto *item = new QTreeWidgetItem(_tree, {QStringLiteral("正在加载…")});
        // Enabled alone, so the line can be neither selected nor ticked.
        item->setFlags(Qt::ItemIsEnabled);
    }
    PermissionService().getList(this, [this](QList<Permission> catalogue, const CallStatus &status) {
        _groups = TeamRules::groupPermissions(catalogue);
        _loadStatus = status;
        if (!status.ok()) {
            ReadFailedView::showErrorBar(status);
            _loadFailed = true;
            _fillTree();
            return;
        }
        if (!_role) {
            _fillTree();
            return;
        }
        RoleService().getPermissionList(_role->id, this, [this](QList<Permission> held, const CallStatus &status) {
            // A failed read is not an empty role: saving would strip it.
            if (!status.ok())
                ReadFailedView::showErrorBar(status);
            // Assigned rather than only raised, so for an existing role a good read after a failed
            // one lifts the hold on saving.
            _loadFailed = !status.ok();
            _loadStatus = status;
            // Must be set before _fillTree, which takes the ticks from it.
            _selected = TeamRules::selectionInTreeOrder(_groups, TeamRules::heldInCatalogue(_groups, held));
            _fillTree();
        });
    });
}

// Redraws the whole tree from the stored state and then the list beside it. The save button is set
// here too, and is enabled only when neither a failed read nor a running save stands against it.
void EditRoleDialog::_fillTree()
{
    // Setting flags and check states signals itemChanged at once; without this guard
    // _onTicksChanged would rebuild _selected from a half-built tree.
    _filling = true;
    _tree->clear();
    // No save from a tree that was not read whole.
    _save->setEnabled(!_loadFailed && !_saving);
    if (_loadFailed) {
        // The colon comes only with a message: "timeout" gives "权限加载失败：timeout", an empty message
        // just "权限加载失败".
        const QString reason = _loadStatus.message.isEmpty() ? QString() : QStringLiteral("：") + _loadStatus.message;
        auto *item = new QTreeWidgetItem(_tree, {QStringLiteral("权限加载失败") + reason});
        item->setFlags(Qt::ItemIsEnabled);
        item->setForeground(0, Theme::error());
        auto *again = new QTreeWidgetItem(_tree, {QStringLiteral("重新加载")});
        again->setFlags(Qt::ItemIsEnabled);
        again->setForeground(0, Theme::accent());
        again->setData(0, Qt::UserRole + 1, true);
    } else {
        const QSet<qint64> ticked(_selected.cbegin(), _selected.cend());
        for (const PermissionGroup &group : std::as_const(_groups)) {
            auto *node = new QTreeWidgetItem(_tree, {group.title});
            // With ItemIsAutoTristate the group's box follows its leaves (all, none or some
            // ticked), and ticking it sets every leaf. The group's state is therefore never
            // stored, and only leaves carry an id.
            node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            for (const Permission &permission : group.permissions) {
                auto *leaf = new QTreeWidgetItem(node, {permission.title});
                leaf->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
                // _onTicksChanged reads the id back from this role.
                leaf->setData(0, Qt::UserRole, permission.id);
                leaf->setData(0, Qt::ToolTipRole, permission.desc);
                leaf->setCheckState(0, ticked.contains(permission.id) ? Qt::Checked : Qt::Unchecked);
            }
            node->setExpanded(true);
        }
    }
    _filling = false;
    _showSelected();
}

// Reads every leaf again instead of the one that changed, so a group tick that alters several
// leaves at once needs no special case. The set has no order; selectionInTreeOrder gives the ids
// the order of the tree, whatever order they were ticked in.
void EditRoleDialog::_onTicksChanged()
{
    QSet<qint64> ticked;
    for (int g = 0; g < _tree->topLevelItemCount(); ++g) {
        QTreeWidgetItem *node = _tree->topLevelItem(g);
        for (int i = 0; i < node->childCount(); ++i)
            if (node->child(i)->checkState(0) == Qt::Checked)
                ticked.insert(node->child(i)->data(0, Qt::UserRole).toLongLong());
    }
    _selected = TeamRules::selectionInTreeOrder(_groups, ticked);
    _showSelected();
}

// Looks each selected id up in _groups to get its title and description back, keeping the order of
// _selected. An id found in no group gives no row.
void EditRoleDialog::_showSelected()
{
    QList<Permission> chosen;
    for (qint64 id : std::as_const(_selected))
        for (const PermissionGroup &group : std::as_const(_groups))
            for (const Permission &permission : group.permissions)
                if (permission.id == id)
                    chosen.append(permission);
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("roleSelectedScroll"));
    QWidget *list = TeamWidgets::permissionList(chosen);
    list->setObjectName(QStringLiteral("roleSelectedList"));
    // QScrollArea deletes the widget it held when it gets a new one, so the previous list needs no
    // cleanup and must not be used after this.
    scroll->setWidget(list);
    _selectedList = list;
}

// The checks run in order, and the first that fails ends the save with its message, the input
// untouched and nothing sent.
void EditRoleDialog::save()
{
    // 保存 is greyed while the save is on its way: a press then is none.
    if (_saving)
        return;
    // The keys may have changed while the editor was open.
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    if (_name->text().isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请填写角色名称"));
        return;
    }
    // The button is greyed in this state, but save() is public and can be called without it.
    if (_loadFailed) {
        ViewUtil::showInfoBar(this, QStringLiteral("权限未能加载，无法保存"));
        return;
    }
    if (_selected.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请至少选择一项权限"));
        return;
    }
    // Set before the callback runs, because `finished` may be called before _saveAction returns,
    // as RolePane does when it has no controller. Set afterwards, it would leave the editor
    // locked.
    _saving = true;
    _save->setEnabled(false);
    // Ids 3 and 8 travel as "3,8".
    const RoleForm form{_name->text(), TeamRules::joinIds(_selected), _desc->toPlainText()};
    // The answer may come after the editor was closed and destroyed; the pointer is null then and
    // the ending is dropped.
    QPointer<EditRoleDialog> self(this);
    _saveAction(form, [self](WriteEnding ending) {
        if (!self)
            return;
        self->_saving = false;
        self->_save->setEnabled(!self->_loadFailed);
        if (carriedOut(ending))
            self->_handle.close();
    });
}

// The callback closes the editor before the deletion is sent, so the editor is gone whatever the
// ending turns out to be.
void EditRoleDialog::askDelete()
{
    if (!_role)
        return;
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后，与该角色相关的成员将不再拥有相关权限");
    // A copy, because the callback still needs the id after closing the editor, when _role may no
    // longer exist.
    const Role role = *_role;
    QPointer<EditRoleDialog> self(this);
    options.callback = [self, role] {
        if (self)
            self->_handle.close();
        // Looked up when the callback runs; without a controller nothing is deleted. The
        // controller, not the editor, goes along with the request, since the editor is closing.
        RoleController *controller = RoleController::find();
        if (!controller)
            return;
        // The runner tells a refusal ("删除失败：") or an unknown outcome, and
        // the roles pane reloads on "roleDeleted" whatever the ending.
        controller->deleteRole(role.id, controller, [](const Written<NoData> &written) {
            DoneBar::tell(written.ending, QStringLiteral("已删除"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除该角色吗？"), options);
}

// The list and the failure view share one column, and each answer shows one and hides the other.
// Until the first answer an empty list stands there.
PermissionListDialog::PermissionListDialog(const Role &role, QWidget *parent)
    : QWidget(parent), _rid(role.id)
{
    setFixedHeight(550);
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(16, 0, 16, 16);
    _scroll = editRoleScroll();
    _scroll->setWidget(TeamWidgets::permissionList({}));
    _column->addWidget(_scroll);
    // A failed read is no role without permissions: it says so and reads again.
    _failed = new ReadFailedView([this] { _load(); });
    _failed->setText(QStringLiteral("权限加载失败"));
    _failed->hide();
    _column->addWidget(_failed);
    _load();
}

// Also the retry of the failure view. A failure returns before setWidget, so the list read last
// stays in the hidden area until a good read replaces it.
void PermissionListDialog::_load()
{
    RoleService().getPermissionList(_rid, this, [this](QList<Permission> permissions, const CallStatus &status) {
        _failed->setStatus(status);
        _failed->setVisible(!status.ok());
        _scroll->setVisible(status.ok());
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        QWidget *list = TeamWidgets::permissionList(permissions);
        list->setObjectName(QStringLiteral("rolePermissionList"));
        _scroll->setWidget(list);
    });
}

// A role titled "A" gives the title "权限列表/A". Unlike the editor, the body does not keep the
// handle, as nothing inside it closes the dialog.
DialogHandle PermissionListDialog::open(QWidget *context, const Role &role)
{
    CommonDialogOptions options;
    options.title = QStringLiteral("权限列表/") + role.title;
    options.maxWidth = 400;
    options.maxHeight = 600;
    auto *dialog = new CommonDialog(new PermissionListDialog(role), options);
    dialog->setObjectName(QStringLiteral("permissionListDialog"));
    dialog->setFixedWidth(400);
    return ViewUtil::showMyDialog(context, dialog);
}

} // namespace vantrel
