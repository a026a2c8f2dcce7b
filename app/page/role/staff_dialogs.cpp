/*
 * Puts a member into a role and holds the form that creates or edits members. AssignRoleDialog
 * reads the members, offers matches under its box, and on submit lets TeamRules decide between
 * refusing the number, asking through TipsDialog and adding the role. A yes in TipsDialog closes
 * the assignment and opens StaffEditDialog with the typed number and the role filled in. Writes go
 * through StaffWrites and may end after their dialog has gone, so their callbacks hold a QPointer
 * to it. Each opening function shows the frame first and then gives the body its handle, which the
 * body needs to close itself.
 */
#include "page/role/staff_dialogs.h"

#include "controller/role/staff_writes.h"

#include "model/photog.h"
#include "page/role/team_widgets.h"
#include "controller/role/team_rules.h"
#include "service/api_session.h"
#include "service/login_service.h"
#include "service/role_service.h"
#include "service/staff_service.h"
#include "widget/dropped_chars.h"
#include "widget/avatar/avatar_initials.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/message_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// A suggestion row: the member's initials in a circle of 24, then the text.
class StaffSuggestionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The added 34 pixels make room beside the text for the circle; the fixed height of 36 leaves
    // 6 above and below its 24.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width() + 34, 36);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        if (option.state & (QStyle::State_Selected | QStyle::State_MouseOver))
            painter->fillRect(option.rect, Theme::surfaceRaised());
        // In a row 200 wide and 36 high the circle runs from x 8 to 32. The text starts at 40, 8
        // past the circle, and stops 8 before the right edge, so it is elided at 152 pixels.
        const QRect r = option.rect;
        // The initials come from the nickname that `_offer` stores under UserRole + 1; the display
        // text holds the whole suggestion and would give other letters.
        AvatarInitials::paint(*painter, QRectF(r.left() + 8, r.center().y() - 12, 24, 24),
                              index.data(Qt::UserRole + 1).toString());
        painter->setPen(Theme::text());
        const QRect text = r.adjusted(40, 0, -8, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

// The leading stretch pushes the buttons to the right edge; `centred` adds an equal one behind
// them, and the two share the spare width. The row has no parent until the caller adds it to its
// column.
QHBoxLayout *staffDialogButtons(QPushButton *cancel, QPushButton *confirm, int width, int gap, bool centred)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(gap);
    row->addStretch(1);
    cancel->setFixedWidth(width);
    confirm->setFixedWidth(width);
    row->addWidget(cancel);
    row->addWidget(confirm);
    if (centred)
        row->addStretch(1);
    return row;
}

// The fixed 72-pixel label makes the fields of successive rows start at the same x. `field` must
// not belong to another layout yet: addLayout takes it over, and its widgets become children of
// the returned row.
QWidget *staffFormRow(const QString &label, QLayout *field)
{
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = Theme::label(label, 14, Theme::secondaryText());
    text->setFixedWidth(72);
    layout->addWidget(text, 0, Qt::AlignTop | Qt::AlignLeft);
    layout->addLayout(field, 1);
    return row;
}

// The signed-in account's calling code, or "86".
QString staffAccountPrefix()
{
    const auto account = ApiSession::shared().account();
    // Three cases end in "86": no account, an account without a calling code, and one whose code
    // is an empty string.
    return account && account->mobileNumPrefix && !account->mobileNumPrefix->isEmpty() ? *account->mobileNumPrefix
                                                                                         : QStringLiteral("86");
}

} // namespace

// --- assignment -----------------------------------------------------------

AssignRoleDialog::AssignRoleDialog(Role role, QWidget *parent)
    : QWidget(parent), _role(std::move(role))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 4, 24, 20);
    column->setSpacing(10);
    column->addWidget(Theme::label(QStringLiteral("成员手机号"), 14, Theme::secondaryText()));
    _box = new QLineEdit;
    _box->setObjectName(QStringLiteral("assignBox"));
    _box->setPlaceholderText(QStringLiteral("输入成员手机号"));
    DroppedChars::apply(_box);
    _box->setClearButtonEnabled(true);
    _box->setFixedHeight(40);
    _suggestions = new QStandardItemModel(this);
    _completer = new QCompleter(_suggestions, this);
    // TeamRules::matchSuggestions does the filtering, so the completer must show the model's rows
    // as they are. A second filter here would hide matches and shift the rows that `choose` looks
    // up.
    _completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    _completer->setMaxVisibleItems(6);
    auto *popup = new QListView;
    popup->setStyleSheet(QStringLiteral("QListView { background: %1; color: %2; border: 1px solid %3; }")
                             .arg(Theme::css(Theme::surface()), Theme::css(Theme::text()), Theme::css(Theme::divider())));
    // The completer takes ownership of the popup, which is why the view is created without a
    // parent.
    _completer->setPopup(popup);
    // After setPopup, which puts the completer's own delegate on the popup:
    // the rows keep their 24-pixel avatars.
    popup->setItemDelegate(new StaffSuggestionDelegate(popup));
    // setWidget only anchors the popup to the box. With QLineEdit::setCompleter the box would
    // drive the completer itself and write completions into the text; here `_offer` decides when
    // the popup opens and `choose` what the box shows.
    _completer->setWidget(_box);
    connect(_completer, qOverload<const QModelIndex &>(&QCompleter::activated), this,
            [this](const QModelIndex &index) { choose(index.row()); });
    // textEdited reports the user's edits and not setText, so the text that `choose` writes
    // neither clears the choice nor opens the popup again.
    connect(_box, &QLineEdit::textEdited, this, [this](const QString &text) {
        // A choice holds only while the box shows its suggestion: the role
        // goes to the member typed.
        if (_chosen && TeamRules::suggestionText(*_chosen) != text)
            _chosen.reset();
        _offer();
    });
    column->addWidget(_box);
    _failed = new ReadFailedView([this] { loadStaffList(); });
    _failed->hide();
    column->addWidget(_failed);
    column->addStretch(1);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 32);
    connect(cancel, &QPushButton::clicked, this, [this] { _handle.close(); });
    _confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 32);
    _confirm->setObjectName(QStringLiteral("assignConfirm"));
    connect(_confirm, &QPushButton::clicked, this, &AssignRoleDialog::submit);
    column->addLayout(staffDialogButtons(cancel, _confirm, 90, 10, false));
    setMinimumHeight(180);
    // Comes last because the answer uses the failure view and the confirm button, which must exist
    // by then.
    loadStaffList();
}

// Returns an empty handle when refused. The context is kept in the body because a member form
// opened from `submit` needs a widget to open over after this dialog has closed.
DialogHandle AssignRoleDialog::open(QWidget *context, const Role &role)
{
    // A member added to a role gains its keys: only who manages the team adds one.
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return {};
    }
    auto *body = new AssignRoleDialog(role);
    body->_context = context;
    CommonDialogOptions options;
    options.title = QStringLiteral("添加成员到") + role.title;
    options.maxWidth = 400;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("assignRoleDialog"));
    dialog->setFixedWidth(400);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

void AssignRoleDialog::loadStaffList()
{
    StaffService().getList(this, [this](QList<Staff> members, const CallStatus &status) {
        // Kept for `submit`, which is public and can run without the button: it tests this status
        // itself and does not rely on the button being disabled.
        _status = status;
        _failed->setStatus(status);
        _failed->setVisible(!status.ok());
        // Members not read are no "no members": no typed number is judged
        // new on them, and nothing is sent.
        _confirm->setEnabled(status.ok() && !_adding);
        if (!status.ok())
            return ReadFailedView::showErrorBar(status);
        _members = std::move(members);
        // Text typed while the read was under way was matched against the older list, so it is
        // matched again now.
        _offer();
    });
}

// Fills `_offered` and the popup's model in the same order, so popup row n is `_offered[n]`.
// `choose` depends on this; sorting or skipping rows in one of the two would select the wrong
// member.
void AssignRoleDialog::_offer()
{
    _offered = TeamRules::matchSuggestions(_members, _box->text());
    _suggestions->clear();
    for (const Staff &member : std::as_const(_offered)) {
        auto *item = new QStandardItem(TeamRules::suggestionText(member));
        item->setData(member.nickname, Qt::UserRole + 1);
        _suggestions->appendRow(item);
    }
    // The focus test matters when a read of the members ends while the user is elsewhere: the
    // popup then stays shut instead of opening over other work.
    if (_offered.isEmpty() || !_box->hasFocus())
        _completer->popup()->hide();
    else
        _completer->complete();
}

void AssignRoleDialog::choose(int row)
{
    // With three members offered, rows 0 to 2 pass. Row 3 is refused, and so is the -1 of an
    // invalid index; the earlier choice then stays.
    if (row < 0 || row >= _offered.size())
        return;
    // Copied out of `_offered`, which the next edit replaces. The box then shows exactly
    // suggestionText of the choice, the text that the textEdited handler compares with to decide
    // whether the choice still holds.
    _chosen = _offered[row];
    _box->setText(TeamRules::suggestionText(*_chosen));
    _completer->popup()->hide();
}

// The tests run in a fixed order: a running write, the right to manage staff, the last read, then
// the number. An untrustworthy member list is therefore refused before `decideAssign` could take a
// number as unknown because of it.
void AssignRoleDialog::submit()
{
    if (_adding)
        return;
    // The keys may have changed while the dialog was open.
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    if (!_status.ok()) {
        ReadFailedView::showErrorBar(_status);
        return;
    }
    const QString typed = _box->text();
    // Gets the typed text as well as the choice, so a number typed in full can be matched without
    // picking a suggestion.
    const AssignChoice choice = TeamRules::decideAssign(_members, typed, _chosen);
    if (choice.step == AssignChoice::Step::invalidNumber) {
        ViewUtil::showInfoBar(this, QStringLiteral("无效的手机号"));
        return;
    }
    if (choice.step == AssignChoice::Step::offerCreation) {
        // The answer comes later, when this dialog may be gone. The pointer tells whether it still
        // exists, while the number and role are copied so that they outlast it.
        QPointer<AssignRoleDialog> self(this);
        const Role role = _role;
        TipsDialog::open(this, typed, [self, typed, role](bool complete) {
            // A "no" leaves the assignment open with its text, so the number can be corrected. A
            // "yes" counts only while the assignment is still open; closing it meanwhile drops the
            // creation too.
            if (!complete || !self || !self->_handle.isOpen())
                return;
            // Read before the close, since `self` may not outlive it. If the widget this dialog
            // was opened over has gone, the form opens over the global context.
            QWidget *context = self->_context ? self->_context.data() : ViewUtil::globalContext();
            self->_handle.close();
            // The new member is saved together with the preset role, so no separate addRole
            // follows. The callback supplies the success message, because the form stays silent
            // when it has a preset.
            StaffEditDialog::openCreate(context, typed, role,
                                        [](WriteEnding ending) { DoneBar::tell(ending, QStringLiteral("已添加")); });
        });
        return;
    }
    // Set before the write starts, so a second click or a direct call to `submit` returns at the
    // top. The callback clears it for each ending, which makes another try possible after a
    // refusal.
    _adding = true;
    _confirm->setEnabled(false);
    QPointer<AssignRoleDialog> self(this);
    // The write waits behind the shared loading dialog and announces
    // "roleUpdated" once it has ended.
    StaffWrites::addRole(choice.member->id, _role, [self](const Written<NoData> &written) {
        if (self) {
            self->_adding = false;
            self->_confirm->setEnabled(true);
        }
        // Done and Settled both close the dialog, but only Done shows the message here. The other
        // three endings leave it open with the button enabled, so the text and choice are kept for
        // another attempt. The message does not depend on `self` and appears even if the dialog
        // has gone.
        switch (written.ending) {
        case WriteEnding::Done:
            DoneBar::tell(written.ending, QStringLiteral("已添加"));
            [[fallthrough]];
        case WriteEnding::Settled:
            if (self)
                self->_handle.close();
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// --- tips -----------------------------------------------------------------

TipsDialog::TipsDialog(const QString &mobile, std::function<void(bool)> answer, QWidget *parent)
    : QWidget(parent), _answer(std::move(answer))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 20);
    column->setSpacing(20);
    // The label text is HTML, and `mobile` is what the user typed. Escaping keeps it literal: "<1"
    // goes in as "&lt;1" and is shown as typed instead of being read as a tag.
    QLabel *text = Theme::label(
        QStringLiteral("<p style=\"line-height:150%\">手机号 %1 不是已有成员，需完善成员信息才能为其分配角色。</p>")
            .arg(mobile.toHtmlEscaped()));
    text->setObjectName(QStringLiteral("tipsText"));
    text->setWordWrap(true);
    column->addWidget(text);
    QPushButton *cancelButton = MessageDialog::makeButton(QStringLiteral("取消"), false, 32);
    connect(cancelButton, &QPushButton::clicked, this, &TipsDialog::cancel);
    QPushButton *complete = MessageDialog::makeButton(QStringLiteral("去完善"), true, 32);
    complete->setObjectName(QStringLiteral("tipsComplete"));
    connect(complete, &QPushButton::clicked, this, &TipsDialog::complete);
    column->addLayout(staffDialogButtons(cancelButton, complete, 90, 10, true));
}

DialogHandle TipsDialog::open(QWidget *context, const QString &mobile, std::function<void(bool)> answer)
{
    auto *body = new TipsDialog(mobile, std::move(answer));
    CommonDialogOptions options;
    options.title = QStringLiteral("温馨提示");
    options.maxWidth = 400;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("tipsDialog"));
    dialog->setFixedWidth(400);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// Without the right to manage staff the dialog stays open and gives no answer, so the caller's
// flow neither goes on nor ends.
void TipsDialog::complete()
{
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showInfoBar(this, QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    // The answer is copied to the stack because the call comes after the close and must not depend
    // on this object's members. Closing first also takes the tips away before the answer opens the
    // next dialog.
    const auto answer = _answer;
    _handle.close();
    if (answer)
        answer(true);
}

// Needs no right, since answering false starts no creation. It copies the answer and closes in the
// same order as `complete`.
void TipsDialog::cancel()
{
    const auto answer = _answer;
    _handle.close();
    if (answer)
        answer(false);
}

// --- member form ----------------------------------------------------------

StaffEditDialog::StaffEditDialog(std::optional<Staff> member, const QString &mobile, std::optional<Role> preset,
                                 Created created, QWidget *parent)
    : QWidget(parent), _member(std::move(member)), _preset(std::move(preset)), _created(std::move(created))
{
    // The built-in codes fill the menu at once, so the form is usable before the service's list
    // arrives. Both the list and the current code must be set before the first `_showPrefix`.
    _prefixes = MobileNumPrefix::builtIn();
    _prefix = _member ? TeamRules::editPrefix(*_member) : staffAccountPrefix();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 10, 30, 24);
    column->setSpacing(20);

    _mobileRow = new QHBoxLayout;
    _mobileRow->setSpacing(8); // the calling code, then the number
    // `_member` decides the mode throughout the class: with a value the form edits and takes its
    // fields from the member, without one it creates and starts from `mobile`, which may be empty.
    _mobile = new QLineEdit(_member ? _member->mobileNum : mobile);
    _mobile->setObjectName(QStringLiteral("staffMobile"));
    _mobile->setPlaceholderText(QStringLiteral("输入成员手机号"));
    _mobile->setMaxLength(kMobileMax);
    DroppedChars::allowOnly(_mobile, QRegularExpression(QStringLiteral("\\d*")));
    _mobile->setFixedHeight(40);
    _mobileRow->addWidget(_mobile, 1);
    column->addWidget(staffFormRow(QStringLiteral("成员手机号"), _mobileRow));
    // Runs once the number field is in the row; it inserts the code button at index 0, in front of
    // that field.
    _showPrefix();

    auto *nameRow = new QHBoxLayout;
    _name = new QLineEdit(_member ? _member->nickname : QString());
    _name->setObjectName(QStringLiteral("staffName"));
    _name->setPlaceholderText(QStringLiteral("输入成员姓名"));
    _name->setMaxLength(kNameMax);
    DroppedChars::apply(_name);
    _name->setFixedHeight(40);
    nameRow->addWidget(_name);
    column->addWidget(staffFormRow(QStringLiteral("成员姓名"), nameRow));

    auto *rolesRow = new QHBoxLayout;
    _rolesBox = new QWidget;
    _rolesBox->setObjectName(QStringLiteral("staffRoles"));
    _rolesFlow = new FlowLayout(30, _rolesBox);
    _rolesFlow->setContentsMargins(0, 8, 0, 0);
    rolesRow->addWidget(_rolesBox);
    // Shares the row with the roles box. `_showRoles` and `_failRoles` show one and hide the
    // other, so a failed read takes the place of the checkboxes.
    _rolesFailed = new ReadFailedView([this] { _loadRoles(); });
    _rolesFailed->setText(QStringLiteral("角色加载失败"));
    _rolesFailed->hide();
    rolesRow->addWidget(_rolesFailed);
    column->addWidget(staffFormRow(QStringLiteral("分配角色"), rolesRow));
    column->addSpacing(40);

    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    connect(cancel, &QPushButton::clicked, this, [this] { _handle.close(); });
    _confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 36);
    _confirm->setObjectName(QStringLiteral("staffConfirm"));
    connect(_confirm, &QPushButton::clicked, this, &StaffEditDialog::submit);
    column->addLayout(staffDialogButtons(cancel, _confirm, 120, 12, true));
    column->addStretch(1);
    setMinimumWidth(440);

    _loadRoles();
    if (!_member) {
        // Only creation asks for the service's codes; an edit keeps the built-in ones. The status
        // is ignored on purpose of the empty test: an empty list leaves the codes already shown.
        // The selected code stays even if the new list lacks it, and then no entry is marked.
        LoginService().getMobileNumPrefixList(this, [this](QList<MobileNumPrefix> list, const CallStatus &) {
            if (list.isEmpty())
                return;
            _prefixes = std::move(list);
            _showPrefix();
        });
    }
}

DialogHandle StaffEditDialog::openCreate(QWidget *context, const QString &mobile, const std::optional<Role> &role,
                                         Created created)
{
    auto *body = new StaffEditDialog(std::nullopt, mobile, role, std::move(created));
    CommonDialogOptions options;
    options.title = QStringLiteral("新增成员");
    options.maxWidth = 500;
    options.maxHeight = 700;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("createStaffDialog"));
    dialog->setFixedWidth(500);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// The empty number, preset and callback have no part in an edit: the number and roles come from
// the member, and `submit` uses the callback for creations only.
DialogHandle StaffEditDialog::openEdit(QWidget *context, const Staff &member)
{
    auto *body = new StaffEditDialog(member, QString(), std::nullopt, {});
    CommonDialogOptions options;
    options.title = QStringLiteral("修改成员");
    options.maxWidth = 500;
    options.maxHeight = 700;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("editStaffDialog"));
    dialog->setFixedWidth(500);
    body->_handle = ViewUtil::showMyDialog(context, dialog);
    return body->_handle;
}

// Takes the code without looking for it in `_prefixes`; `submit` passes it to
// TeamRules::checkMember with the other fields.
void StaffEditDialog::setPrefix(const QString &prefix)
{
    _prefix = prefix;
    _showPrefix();
}

// Builds a new button each time, so that its title, its entries and the marked entry match
// `_prefix` and `_prefixes`. A pointer taken from `prefixButton()` is therefore stale after a
// change of code or list.
void StaffEditDialog::_showPrefix()
{
    if (_prefixButton) {
        _mobileRow->removeWidget(_prefixButton);
        // Deleted later, not at once: `setPrefix` is called from an entry of this very button's
        // menu, which may still be running its handler.
        _prefixButton->deleteLater();
    }
    QList<MenuFlyoutItem> items;
    for (const MobileNumPrefix &p : std::as_const(_prefixes)) {
        // Captures the code by value, because `p` refers to a list element that goes away when the
        // service's list replaces `_prefixes`.
        MenuFlyoutItem item = MenuFlyoutItem::entry(QStringLiteral("+%1（%2）").arg(p.prefix, p.name),
                                                    [this, code = p.prefix] { setPrefix(code); });
        item.selected = p.prefix == _prefix;
        items << item;
    }
    auto *title = Theme::label(QStringLiteral("+") + _prefix, 14, Theme::text());
    _prefixButton = new MyDropDownButton(title, items);
    _prefixButton->setObjectName(QStringLiteral("staffPrefix"));
    _prefixButton->setFixedSize(64, 40);
    _mobileRow->insertWidget(0, _prefixButton);
}

// Reads the studio's roles and, for an edit, then the member's own; the checkboxes appear only
// after the last read needed has succeeded. The second read starts inside the first one's answer
// because matching needs `_roles`. "重新加载" runs the whole chain again.
void StaffEditDialog::_loadRoles()
{
    RoleService().getList(this, [this](QList<Role> roles, const CallStatus &status) {
        if (!status.ok())
            return _failRoles(status);
        _roles = std::move(roles);
        if (_preset) {
            // The preset is found by id and replaced by the list's copy. If the list no longer has
            // that id, nothing is ticked for it.
            for (const Role &role : std::as_const(_roles))
                if (role.id == _preset->id) {
                    _chosen = {role};
                    break;
                }
        }
        if (!_member) {
            _showRoles();
            return;
        }
        RoleService().getListByStaff(_member->id, this, [this](QList<Role> held, const CallStatus &status) {
            // Unread roles are no member without roles: a save would strip them.
            if (!status.ok())
                return _failRoles(status);
            // Preselected in the studio list's order.
            _chosen.clear();
            // The outer loop gives the order: with studio roles 1, 2, 3 and held roles 3, 1, the
            // choice becomes 1, 3.
            for (const Role &role : std::as_const(_roles))
                for (const Role &h : held)
                    if (h.id == role.id) {
                        _chosen.append(role);
                        break;
                    }
            _showRoles();
        });
    });
}

// Both reads end here on failure. The status is kept for `submit`, which refuses with it even when
// called without the button.
void StaffEditDialog::_failRoles(const CallStatus &status)
{
    ReadFailedView::showErrorBar(status);
    _rolesStatus = status;
    _rolesFailed->setStatus(status);
    _rolesBox->hide();
    _rolesFailed->show();
    _confirm->setEnabled(false);
}

void StaffEditDialog::_showRoles()
{
    _rolesStatus = CallStatus::done();
    _rolesFailed->hide();
    _rolesBox->show();
    // A write may be running when a read ends; the button then stays disabled until the write's
    // own answer enables it.
    _confirm->setEnabled(!_sending);
    // Earlier checkboxes must be gone before new ones are added: `tickRole` searches the children
    // of `_rolesBox` and would find leftovers too.
    clearLayout(_rolesFlow, WidgetLifetime::endsNow);
    for (const Role &role : std::as_const(_roles)) {
        auto *box = new QCheckBox(role.title);
        // Set before the connect below, so showing the preselection does not run the handler and
        // leaves the order of `_chosen` alone.
        box->setChecked(std::any_of(_chosen.cbegin(), _chosen.cend(), [&](const Role &r) { return r.id == role.id; }));
        connect(box, &QCheckBox::toggled, this, [this, role](bool on) {
            // Removing first keeps each id in the list once and moves a role ticked again to the
            // end: tick A, tick B, clear A, tick A gives B, A.
            _chosen.removeIf([&](const Role &r) { return r.id == role.id; });
            if (on)
                _chosen.append(role);
        });
        _rolesFlow->addWidget(box);
    }
}

// Changes `_chosen` only through the boxes' toggled signal, which is not sent when a box already
// has the wanted state. Boxes sharing the title all change; an unknown title does nothing.
void StaffEditDialog::tickRole(const QString &title, bool on)
{
    for (QCheckBox *box : _rolesBox->findChildren<QCheckBox *>())
        if (box->text() == title)
            box->setChecked(on);
}

QList<qint64> StaffEditDialog::chosenRoleIds() const
{
    QList<qint64> ids;
    for (const Role &role : _chosen)
        ids << role.id;
    return ids;
}

void StaffEditDialog::submit()
{
    if (_sending)
        return;
    // The roles were not read: nothing is sent on a picker that shows none.
    if (!_rolesStatus.ok()) {
        ReadFailedView::showErrorBar(_rolesStatus);
        return;
    }
    // An empty string means the fields are accepted; otherwise it is the text to show, and the
    // form stays open for correction.
    const QString refusal = TeamRules::checkMember(_prefix, _mobile->text(), _name->text(), int(_chosen.size()));
    if (!refusal.isEmpty()) {
        ViewUtil::showInfoBar(this, {}, refusal, InfoBarSeverity::warning);
        return;
    }
    _sending = true;
    _confirm->setEnabled(false);
    // The service leaves "86" out.
    const QString prefix = _prefix;
    const QString roleIds = TeamRules::joinIds(chosenRoleIds());
    QPointer<StaffEditDialog> self(this);
    // The write waits behind the shared loading dialog, and announces
    // "staffCreated" or "staffUpdated" once it has ended, also when this
    // dialog has closed meanwhile.
    const bool created = !_member;
    const bool preset = _preset.has_value();
    // Holds its own copy of the Created callback, so the opener is told of the stored member even
    // if the form has gone. An edit gets an empty one.
    const auto answered = [self, created, preset, done = created ? _created : Created()](const Written<Staff> &written) {
        if (self) {
            self->_sending = false;
            self->_confirm->setEnabled(true);
        }
        switch (written.ending) {
        case WriteEnding::Done:
            if (!created)
                DoneBar::tell(written.ending, QStringLiteral("修改成功"));
            else if (!preset)
                DoneBar::tell(written.ending, QStringLiteral("添加成功"));
            [[fallthrough]];
        case WriteEnding::Settled:
            if (self)
                self->_handle.close();
            // Runs for Done and for Settled, after the form has closed, and receives which of the
            // two it was.
            if (done)
                done(written.ending);
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            // The form stays as typed; a create of unknown outcome is looked
            // for before it is sent again.
            return;
        }
    };
    // The id selects the write: the member's id updates that member, nullopt creates a new one.
    StaffWrites::save(_member ? std::optional<qint64>(_member->id) : std::nullopt, _mobile->text(), _name->text(),
                      roleIds, prefix, answered);
}

} // namespace vantrel
