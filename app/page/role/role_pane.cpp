/*
 * Shows the roles as cards, from which a role can be edited, its permissions viewed and its
 * members managed. The roles and their load state live in RoleController: its changed signal runs
 * _rebuild, which picks one of three pages (ring, error or cards) and updates or replaces the
 * cards. Writes go the other way: the editor opened by editRole hands its form to a callback,
 * which calls the controller and passes the ending back to the editor. The pane does not touch its
 * cards after a write; they change when the controller next signals.
 */
#include "page/role/role_pane.h"

#include "controller/home/home_controller.h"
#include "controller/role/role_controller.h"
#include "page/role/edit_role_dialog.h"
#include "page/role/staff_dialogs.h"
#include "page/role/staff_list_dialog.h"
#include "page/role/team_widgets.h"
#include "widget/done_bar.h"
#include "widget/clear_layout.h"
#include "widget/common_button.h"
#include "widget/flow_layout.h"
#include "iconfont/icon_font.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace vantrel {

namespace {

// Role cards and the creation card share this size, so they line up in the flow.
constexpr int kCardWidth = 260;
constexpr int kCardHeight = 228;

// A role as a card: its title and "配置权限", its description, how many
// members it has, "查看权限", and "添加成员" / "管理成员". A card shows
// the role it was last given: a list read again sets the new values on the
// cards it has.
class RoleCardView : public QFrame
{
public:
    // One function for each button of the card, called with the role the card holds at that
    // moment. A field may be left empty; its button then does nothing.
    struct Actions
    {
        std::function<void(const Role &)> configure;
        std::function<void(const Role &)> view;
        std::function<void(const Role &)> add;
        std::function<void(const Role &)> manage;
    };

    // The labels are created empty and filled by setRole at the end, so the first showing and
    // later updates take the same path. The labels must all exist before that call.
    RoleCardView(const Role &role, Actions actions) : _actions(std::move(actions))
    {
        setObjectName(QStringLiteral("roleCard"));
        setFixedSize(kCardWidth, kCardHeight);
        setStyleSheet(QStringLiteral("#roleCard { %1 }").arg(Theme::fillStyle(Theme::surface(), 8)));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(20, 18, 20, 18);
        column->setSpacing(10);

        auto *top = new QHBoxLayout;
        _title = Theme::label(QString(), 16, Theme::text(), true);
        _title->setObjectName(QStringLiteral("roleTitle"));
        top->addWidget(_title, 1);
        top->addWidget(_button(TeamWidgets::link(QStringLiteral("配置权限"), true, true), &Actions::configure));
        column->addLayout(top);

        _desc = Theme::label(QString(), 13, Theme::secondaryText());
        _desc->setObjectName(QStringLiteral("roleDesc"));
        _desc->setWordWrap(true);
        _desc->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A fixed height keeps a long, wrapped description from pushing the rows below it out of
        // the card, whose own size is fixed as well.
        _desc->setFixedHeight(60);
        column->addWidget(_desc);

        _count = Theme::label(QString(), 13);
        _count->setObjectName(QStringLiteral("roleCount"));
        column->addWidget(_count);

        auto *viewRow = new QHBoxLayout;
        viewRow->setSpacing(4);
        QPushButton *view = _button(TeamWidgets::link(QStringLiteral("查看权限"), false, true), &Actions::view);
        view->setToolTip(QStringLiteral("查看角色拥有的权限清单"));
        viewRow->addWidget(view);
        auto *question = new IconFont(IconNames::icon_question, 15, Theme::text().name());
        question->setToolTip(QStringLiteral("查看角色拥有的权限清单"));
        viewRow->addWidget(question);
        viewRow->addStretch(1);
        column->addLayout(viewRow);
        column->addStretch(1);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(15);
        // Equal stretch shares the row between the two buttons: a width of 260 less 40 of margins
        // and 15 of spacing leaves 205, about 102 for each.
        for (const auto &[text, action] : {std::pair{QStringLiteral("添加成员"), &Actions::add},
                                           std::pair{QStringLiteral("管理成员"), &Actions::manage}}) {
            QPushButton *button = _button(new QPushButton(text), action);
            button->setFixedHeight(32);
            buttons->addWidget(button, 1);
        }
        column->addLayout(buttons);
        setRole(role);
    }

    qint64 roleId() const { return _role.id; }

    // Can be called at any time on a card already shown. _role is replaced along with the labels
    // because the buttons pass it on. A missing and an empty description are treated alike: the
    // label is hidden and the rows below move up.
    void setRole(const Role &role)
    {
        _role = role;
        _title->setText(role.title);
        const QString desc = role.desc.value_or(QString());
        _desc->setText(desc);
        _desc->setVisible(!desc.isEmpty());
        // The first arg call fills %1 with the colour, the second %2 with the number, so only the
        // number stands out in the accent colour.
        _count->setText(QStringLiteral("该角色目前已配置<span style=\"color:%1\"> %2 </span>个成员")
                            .arg(Theme::accent().name())
                            .arg(role.staffCount));
    }

private:
    // The button runs its action with the role shown when it is pressed.
    QPushButton *_button(QPushButton *button, std::function<void(const Role &)> Actions::*action)
    {
        // `action` points to a field of Actions, which lets this one helper wire all four buttons.
        // Both the field and _role are looked up through `this` at the press; a role captured here
        // would stay the one from construction after setRole had put another on the card.
        connect(button, &QPushButton::clicked, this, [this, action] {
            if (_actions.*action)
                (_actions.*action)(_role);
        });
        return button;
    }

    Role _role;
    Actions _actions;
    QLabel *_title;
    QLabel *_desc;
    QLabel *_count;
};

// The creation card: a click opens the editor; the ground lightens under
// the pointer.
class RoleCreationCard : public QFrame
{
public:
    // `onClick` must not be empty: mouseReleaseEvent calls it without a test, and calling an empty
    // std::function throws.
    explicit RoleCreationCard(std::function<void()> onClick)
        : _onClick(std::move(onClick))
    {
        setObjectName(QStringLiteral("roleCreationCard"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(kCardWidth, kCardHeight);
        auto *column = new QVBoxLayout(this);
        column->addStretch(1);
        auto *plus = Theme::label(QStringLiteral("+"), 30, Theme::accent(), true);
        plus->setAlignment(Qt::AlignCenter);
        column->addWidget(plus);
        column->addSpacing(20);
        auto *text = Theme::label(QStringLiteral("新建角色"), 14, Theme::secondaryText());
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        column->addStretch(1);
        // Gives the card its normal ground from the start; otherwise it would have none until the
        // pointer first entered.
        _paint(false);
    }

protected:
    void enterEvent(QEnterEvent *) override { _paint(true); }
    void leaveEvent(QEvent *) override { _paint(false); }
    void mouseReleaseEvent(QMouseEvent *) override { _onClick(); }

private:
    // Sets the whole style sheet anew for each state. Under the pointer the fill's opacity is 0.7,
    // so what lies behind the card shows through.
    void _paint(bool hover)
    {
        QColor ground = Theme::surface();
        if (hover)
            ground.setAlphaF(0.7);
        setStyleSheet(QStringLiteral("#roleCreationCard { %1 }").arg(Theme::fillStyle(ground, 8)));
    }
    std::function<void()> _onClick;
};

} // namespace

RolePane::RolePane(QWidget *parent)
    : QWidget(parent)
{
    // _controller can be null, and the rest of the class reckons with it: _rebuild then shows the
    // error page, refresh() does nothing and a save is answered with Refused.
    _controller = Registry::shared().findOrLease<RoleController>(_lease, QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 24, 30, 20);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(Theme::label(QStringLiteral("权限管理"), 20, Theme::text(), true));
    titleRow->addStretch(1);
    auto *refreshButton = new CommonButton(QStringLiteral("刷新"), Theme::label(QStringLiteral("\u21BB"), 15, Theme::text()),
                                           [this] { refresh(); });
    refreshButton->setObjectName(QStringLiteral("roleRefresh"));
    titleRow->addWidget(refreshButton);
    titleRow->addSpacing(10);
    auto *members = new CommonButton(QStringLiteral("成员列表"), Theme::label(QStringLiteral("\u263A"), 15, Theme::text()),
                                     [this] { StaffListDialog::open(this); });
    members->setObjectName(QStringLiteral("roleMembers"));
    titleRow->addWidget(members);
    column->addLayout(titleRow);
    column->addWidget(Theme::label(QStringLiteral("根据成员的职能选择或创建角色，然后添加成员，进行权限配置。"), 13,
                                         Theme::secondaryText()));
    column->addSpacing(12);

    // The order of the three addWidget calls must match the values of AreaState, since _rebuild
    // turns the enum into a page index and areaState() turns the index back. _rebuild also casts
    // the page at AreaState::error to ReadFailedView.
    _area = new QStackedWidget;
    auto *ringBox = new QWidget;
    auto *ringLayout = new QVBoxLayout(ringBox);
    ringLayout->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _area->addWidget(ringBox);
    auto *error = new ReadFailedView([this] { refresh(); });
    error->setObjectName(QStringLiteral("roleLoadError"));
    error->setText(QStringLiteral("角色加载失败"));
    _area->addWidget(error);
    QScrollArea *scroll = plainScrollArea();
    _cards = new QWidget;
    _cards->setObjectName(QStringLiteral("roleCards"));
    _flow = new FlowLayout(20, _cards);
    _flow->setContentsMargins(0, 0, 0, 0);
    scroll->setWidget(_cards);
    _area->addWidget(scroll);
    column->addWidget(_area, 1);

    if (_controller)
        connect(_controller, &RoleController::changed, this, &RolePane::_rebuild);
    // The connection only hears later changes. This call shows what the controller already has,
    // and needs _area and _flow to be in place.
    _rebuild();
}

RolePane::~RolePane() = default;

RolePane::AreaState RolePane::areaState() const
{
    return AreaState(_area->currentIndex());
}

// The creation card is in the flow too, so three role cards and the creation card give 4.
int RolePane::cardCount() const
{
    return _flow->count();
}

// Reloads behind a loading dialog and tells the result in an info bar; it is also the retry of the
// error page. The cards are left to _rebuild, which runs on the controller's changed signal.
void RolePane::refresh()
{
    if (!_controller)
        return;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    // The load may end after the pane is gone, so the callback tests this pointer before it uses
    // the pane's state.
    QPointer<RolePane> self(this);
    _controller->loadRoleList([self, loading](bool ok) {
        if (!self)
            return;
        ViewUtil::hideLoadingDialog(loading);
        if (ok)
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        else
            ViewUtil::showGlobalInfoBar(QStringLiteral("刷新失败"), QStringLiteral("请检查网络后重试"));
        // Runs after a failed role load as well as after a good one; without a home controller it
        // is skipped.
        if (HomeController *home = HomeController::find())
            home->loadPhotog();
    });
}

// Without a `role` the editor creates one, otherwise it edits the given one. The editor only
// collects the input; the write happens in the callback below. Every path through that callback
// must end in `finished`, because the editor keeps its save button greyed until it hears an
// ending.
void RolePane::editRole(const std::optional<Role> &role)
{
    // Roles decide every member's keys: only who manages the team changes them.
    if (!TeamWidgets::mayManageStaff()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("失败："), TeamWidgets::noManageStaffText());
        return;
    }
    // The callback can run long after this method has returned. It therefore holds the pane weakly
    // and the role by value: the reference may point into a card, and a rebuild can delete that
    // card while the editor is open.
    QPointer<RolePane> self(this);
    EditRoleDialog::open(this, role, [self, role](const RoleForm &form, std::function<void(WriteEnding)> finished) {
        if (!self || !self->_controller) {
            // Nothing was sent, but the editor still has to be told, so that it unlocks and keeps
            // its input for another try.
            finished(WriteEnding::Refused);
            return;
        }
        // The runner has told every ending but Done; the list reloads on the
        // event the write announces.
        const auto saved = [edited = role.has_value(), finished](const Written<Role> &written) {
            DoneBar::tell(written.ending, edited ? QStringLiteral("已保存") : QStringLiteral("新建成功"));
            finished(written.ending);
        };
        // The id comes from the copy taken at opening, so the write goes to that role even if the
        // cards have been rebuilt since.
        if (role)
            self->_controller->updateRole(role->id, form.title, form.permissions, form.desc, self, saved);
        else
            self->_controller->createRole(form.title, form.permissions, form.desc, self, saved);
    });
}

// Having no controller counts as a failed load. A first load or a failure drops the cards and
// shows the ring or the error; in any other state the existing cards are kept if they still fit
// the list, and replaced if not.
void RolePane::_rebuild()
{
    const QList<Role> roles = _controller ? _controller->roleList() : QList<Role>();
    const auto state = _controller ? _controller->state() : RoleController::ListState::failed;
    if (state == RoleController::ListState::firstLoad || state == RoleController::ListState::failed) {
        // _flow and _roleCards are emptied together, here and below, because the second list
        // points at widgets the first one holds.
        clearLayout(_flow, WidgetLifetime::endsNow);
        _roleCards.clear();
        if (state == RoleController::ListState::firstLoad) {
            _area->setCurrentIndex(int(AreaState::ring));
            return;
        }
        // Without a controller there is no status to pass on, and the page shows just its fixed
        // text.
        if (_controller)
            static_cast<ReadFailedView *>(_area->widget(int(AreaState::error)))->setStatus(_controller->lastStatus());
        _area->setCurrentIndex(int(AreaState::error));
        return;
    }
    // The same roles in the same order: the cards take the new values.
    bool same = _roleCards.size() == roles.size();
    // Compares ids position by position: cards 1, 2, 3 against roles 1, 3, 2 differ at the second
    // place and lead to a rebuild, while the same ids with a new title do not. A card that no
    // longer exists counts as a difference. The cast holds because _roleCards takes only what
    // _roleCard returns.
    for (int i = 0; same && i < roles.size(); ++i)
        same = _roleCards[i] && static_cast<RoleCardView *>(_roleCards[i].data())->roleId() == roles[i].id;
    if (same) {
        // The widgets stay and only their contents change, so a reload that brings the same roles
        // does not recreate the cards.
        for (int i = 0; i < roles.size(); ++i)
            static_cast<RoleCardView *>(_roleCards[i].data())->setRole(roles[i]);
        _area->setCurrentIndex(int(AreaState::cards));
        return;
    }
    clearLayout(_flow, WidgetLifetime::endsNow);
    _roleCards.clear();
    for (const Role &role : roles) {
        QWidget *card = _roleCard(role);
        _roleCards.append(card);
        _flow->addWidget(card);
    }
    // Added last and kept out of _roleCards, so the size comparison above counts roles alone.
    _flow->addWidget(_creationCard());
    _area->setCurrentIndex(int(AreaState::cards));
}

// The actions use `shown`, the role on the card at the press, and not the `role` given here, which
// setRole may have replaced since. They open their dialogs on the pane rather than on the card,
// because a rebuild can delete the card. The cards live inside the pane, so `this` stays valid for
// as long as they can be pressed.
QWidget *RolePane::_roleCard(const Role &role)
{
    RoleCardView::Actions actions;
    actions.configure = [this](const Role &shown) { editRole(shown); };
    actions.view = [this](const Role &shown) { PermissionListDialog::open(this, shown); };
    actions.add = [this](const Role &shown) { AssignRoleDialog::open(this, shown); };
    actions.manage = [this](const Role &shown) { StaffListDialog::open(this, shown); };
    return new RoleCardView(role, std::move(actions));
}

// The empty optional is what makes editRole create a role; the permission check there applies to
// this card as well.
QWidget *RolePane::_creationCard()
{
    return new RoleCreationCard([this] { editRole(std::nullopt); });
}

} // namespace vantrel
