/*
 * Builds a scrolling column of sections about one project and keeps it in step with the project's
 * controller. The constructor makes the fixed frame once; after that the controller's changed
 * signal runs rebuild(), which shows or hides sections, sets texts in place and makes the creator
 * and picker rows again only when a joined text of what they show differs from the last one. The
 * three-dot button of a picker's row opens a menu through openUserMenu, whose entries lead to
 * setChief, removeUser and showUserPhotos. The first two hand the change to the controller and
 * leave the widgets alone, so the drawer follows only when changed comes back.
 */
#include "page/project/project_drawer.h"

#include "page/photo/user_photos_dialog.h"

#include "controller/home/home_controller.h"
#include "controller/project/project_detail_controller.h"
#include "model/photog.h"
#include "service/api_session.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/clear_layout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/plain_scroll_area.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kDrawerAvatar = 24;
constexpr int kDrawerUserAvatar = 28;

QWidget *drawerSeparator()
{
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("drawerSeparator"));
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.08)));
    return line;
}

// Empties a container whose layout is rebuilt.
QVBoxLayout *drawerReset(QWidget *box)
{
    // The cast is unchecked: it holds because the boxes passed here got their layout from
    // drawerColumn. A box with another kind of layout must not be passed.
    auto *column = static_cast<QVBoxLayout *>(box->layout());
    clearLayout(column, WidgetLifetime::endsNow);
    return column;
}

QVBoxLayout *drawerColumn(QWidget *box, int spacing)
{
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// Gives an empty text for a status outside 2 to 6. Status 1 and below never show it, as _fillHead
// hides the whole status box then.
QString drawerStatusText(qint64 status)
{
    switch (status) {
    case 2: return QStringLiteral("待选片");
    case 3: return QStringLiteral("已选片");
    case 4: return QStringLiteral("已分片");
    case 5: return QStringLiteral("已精修");
    case 6: return QStringLiteral("已交片");
    default: return {};
    }
}

// The three-dot button at the end of a picker's line: lit while the pointer
// is over it; a release opens the picker's menu where it happened. Painted,
// as a drawer may hold hundreds of them.
class DrawerHoverBtn : public QWidget
{
public:
    // Keeps its own copy of the picker, so the menu does not depend on the controller's list,
    // which may be replaced while the row stands. The drawer is held by a guarded pointer.
    DrawerHoverBtn(ProjectDrawer *drawer, const UserProject &user) : _drawer(drawer), _user(user)
    {
        setObjectName(QStringLiteral("pickerMenuButton"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(24, 24);
    }
    bool hovered() const { return _hovered; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(255, 255, 255, 31));
            painter.drawRoundedRect(rect(), 4, 4);
        }
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 179));
        // Three dots 5 apart around the middle: at a width of 24 their centres are at 7, 12 and
        // 17.
        for (int i = -1; i <= 1; ++i)
            painter.drawEllipse(QPointF(width() / 2.0 + i * 5, height() / 2.0), 1.4, 1.4);
    }
    void enterEvent(QEnterEvent *) override
    {
        // update() only asks for a repaint; paintEvent reads the flag and draws the lit square
        // behind the dots.
        _hovered = true;
        update();
    }
    void leaveEvent(QEvent *) override
    {
        _hovered = false;
        update();
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release has to fall inside the button, so a press dragged off it opens nothing. The
        // point is turned into the drawer's coordinates, which openUserMenu expects; mapTo needs
        // the drawer to be an ancestor of this button.
        if (_drawer && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _drawer->openUserMenu(_user, mapTo(_drawer.data(), event->position().toPoint()));
    }

private:
    QPointer<ProjectDrawer> _drawer;
    UserProject _user;
    bool _hovered = false;
};

} // namespace

// Makes the boxes in the order they appear down the drawer, so moving a call here moves its
// section on screen. Most boxes start empty and are filled at the end, once all the layouts exist.
ProjectDrawer::ProjectDrawer(ProjectDetailController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("projectDrawer"));
    auto *outer = drawerColumn(this, 0);
    QScrollArea *scroll = plainScrollArea();
    scroll->setObjectName(QStringLiteral("projectDrawerScroll"));
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("projectDrawerBody"));
    body->setStyleSheet(QStringLiteral("#projectDrawerBody { background: transparent; }"));
    auto *column = drawerColumn(body, 12);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    // Makes a named box with its own column and adds it to the body. The column is not handed
    // back: drawerReset and _fillHead get it from the box again.
    auto box = [column](const char *name, int spacing) {
        auto *w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        drawerColumn(w, spacing);
        column->addWidget(w);
        return w;
    };
    _creator = box("drawerCreator", 0);
    column->addWidget(_section(&_planLayout, "planSection"));
    // _section returned the widget straight into addWidget, so it is fetched back as the last
    // item. This must come before anything else is added to the column.
    _plan = column->itemAt(column->count() - 1)->widget();
    column->addWidget(_section(&_logLayout, "logSection"));
    _log = column->itemAt(column->count() - 1)->widget();
    column->addWidget(_section(&_ordersLayout, "ordersSection"));
    _orders = column->itemAt(column->count() - 1)->widget();
    _counts = box("drawerCounts", 12);
    _status = box("drawerStatus", 12);
    column->addWidget(_section(&_resetLayout, "resetSection"));
    _reset = column->itemAt(column->count() - 1)->widget();
    column->addWidget(_section(&_quickLayout, "quickSection"));
    _quick = column->itemAt(column->count() - 1)->widget();
    _pickers = box("drawerPickers", 10);
    // One sheet for every picker row: a sheet of each row's own would be
    // made again for each of hundreds of rows on every change.
    _pickers->setStyleSheet(QStringLiteral("#pickersHeading { color: %1; } #pickerName { color: %2; }"
                                           "#pickerAlias { color: %3; border: 1px solid %4; border-radius: 3px; padding: 0 3px; }"
                                           "#chiefBadge { color: black; background: %5; border-radius: 3px; }"
                                           )
                                .arg(Theme::css(Theme::whiteAt(0.5)), Theme::text().name(), Theme::css(Theme::whiteAt(0.7)),
                                     Theme::css(Theme::whiteAt(0.3)), Theme::accent().name()));
    column->addStretch(1);

    _fillSections();
    // A drawer without a controller is allowed: nothing is connected and rebuild() returns at
    // once, leaving the bare frame.
    if (controller)
        connect(controller, &ProjectDetailController::changed, this, &ProjectDrawer::rebuild);
    // The signal tells of later changes only, so the state the project already has is drawn here.
    rebuild();
}

ProjectDrawer::~ProjectDrawer() = default;

// Hands back two things: the box as the result and its column through the pointer, so that the
// section can be filled later without looking the layout up.
QWidget *ProjectDrawer::_section(QVBoxLayout **layout, const char *name)
{
    auto *w = new QWidget;
    w->setObjectName(QString::fromLatin1(name));
    *layout = drawerColumn(w, 12);
    return w;
}

// One line with the caption at the left and the value pushed to the right by the stretch. The
// layout takes over the value widget; a null value leaves the caption alone.
QWidget *ProjectDrawer::row(const QString &label, QWidget *value)
{
    auto *w = new QWidget;
    w->setObjectName(QStringLiteral("projectDrawerRow"));
    w->setProperty("label", label);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(Theme::label(label, 13, Theme::faintText()));
    h->addStretch(1);
    if (value)
        h->addWidget(value, 0, Qt::AlignRight | Qt::AlignVCenter);
    return w;
}

// Makes a label that acts as a link. The "#" target leads nowhere: it is there so that a click
// raises linkActivated, which runs onClick. The connection ends with the context object, so the
// callback may use what that object owns.
QLabel *ProjectDrawer::link(const QString &text, QObject *context, std::function<void()> onClick)
{
    // The text is escaped because the label reads it as HTML; the linkText property keeps it as it
    // was given. Both values go in by one arg() call, so a "%1" in the text is left alone.
    QLabel *label = Theme::label(QStringLiteral("<a href=\"#\" style=\"color:%1;\">%2</a>")
                                     .arg(Theme::accent().name(), text.toHtmlEscaped()),
                                 13);
    label->setObjectName(QStringLiteral("drawerLink"));
    label->setProperty("linkText", text);
    label->setCursor(Qt::PointingHandCursor);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    QObject::connect(label, &QLabel::linkActivated, context, [onClick = std::move(onClick)](const QString &) {
        if (onClick)
            onClick();
    });
    return label;
}

// Fills the counts, password, limit and status rows. They are updated in place and not made again,
// which keeps a change cheap.
void ProjectDrawer::_fillHead(const Project &p)
{
    // Made once; a change sets their texts and which of them show.
    if (!_photosValue) {
        // _photosValue stands for the whole group: all these widgets are made together, so a row
        // added to the group belongs inside this block too.
        const auto value = [] { return Theme::label(QString(), 13, Theme::text()); };
        auto *counts = static_cast<QVBoxLayout *>(_counts->layout());
        _photosValue = value();
        counts->addWidget(row(QStringLiteral("照片数"), _photosValue));
        _sizeValue = value();
        counts->addWidget(row(QStringLiteral("大小"), _sizeValue));
        _countsSeparator = drawerSeparator();
        counts->addWidget(_countsSeparator);
        _passwordValue = value();
        _passwordRow = row(QStringLiteral("选片密码"), _passwordValue);
        counts->addWidget(_passwordRow);
        _limitValue = value();
        _limitRow = row(QStringLiteral("最大选片人数"), _limitValue);
        counts->addWidget(_limitRow);
        auto *status = static_cast<QVBoxLayout *>(_status->layout());
        status->addWidget(drawerSeparator());
        _statusValue = Theme::label(QString(), 13, Theme::accent());
        status->addWidget(row(QStringLiteral("当前状态"), _statusValue));
    }
    // The three kinds are added up: 100, 40 and 12 show as 152.
    const qint64 photos = p.trailerPhotoCount + p.draftPhotoCount + p.finalPhotoCount;
    _photosValue->setText(QString::number(photos));
    _sizeValue->setText(CommonUtil::getStorageSize(p.size));
    // An absent password and an empty one count the same, and both hide the row.
    const bool password = p.password && !p.password->isEmpty();
    // The line parts the counts from the two optional rows, so it shows when at least one of them
    // does.
    _countsSeparator->setVisible(password || p.limit);
    _passwordRow->setVisible(password);
    _passwordValue->setText(password ? *p.password : QString());
    // Depends on whether a limit is set and not on its value, so a limit of 0 is still shown as
    // "0".
    _limitRow->setVisible(p.limit.has_value());
    _limitValue->setText(p.limit ? QString::number(*p.limit) : QString());
    _status->setVisible(p.status > 1);
    _statusValue->setText(drawerStatusText(p.status));
}

// Runs on every change, so it has to be cheap when little has changed. Visibility and texts are
// set each time, while the creator and the pickers compare a joined text first. The picker part
// returns early, so anything needed on every change belongs above it.
void ProjectDrawer::rebuild()
{
    if (!_controller)
        return;
    const Project &p = _controller->project();

    // Sections: what they show is theirs; whether they show is the drawer's.
    _plan->setVisible(_controller->hasPermission(PermissionKeys::viewSchedule) && !p.groupId);
    _reset->setVisible(p.status > 2);
    // The place the quick section belongs to: 1 when the project has a trailer and its type is not
    // 3, otherwise 0. With type 1 and hasTrailer 2 the section shows at index 1 only; with type 3
    // it shows at index 0 only.
    const int drafts = p.type != 3 && p.hasTrailer > 0 ? 1 : 0;
    _quick->setVisible(_controller->index() == drafts);

    // Creator: the staff member who made it, else the studio account.
    QString nickname;
    QString mobile;
    QString avatar;
    // Decides two things: where the name and picture come from, and whether the picture is asked
    // for in a smaller size.
    bool studio = !p.staff.has_value();
    if (p.staff) {
        nickname = p.staff->nickname;
        mobile = p.staff->mobileNum;
        avatar = p.staff->avatar;
    } else {
        const HomeController *home = HomeController::find();
        // The home page's account comes first and the session's is the fallback. With neither, the
        // name stays empty and the row is still drawn. The shared pointer keeps the account alive
        // while it is read.
        std::shared_ptr<Photog> account = home && home->photog() ? home->photog() : ApiSession::shared().account();
        if (account) {
            nickname = account->nickname;
            mobile = account->mobileNum;
            avatar = account->avatar;
        }
    }
    const QString creatorTip = nickname + QStringLiteral("(") + CommonUtil::formatStarMobile(mobile) + QStringLiteral(")");
    // The separator keeps neighbouring fields apart: without it "ab" and "c" would join to the
    // same text as "a" and "bc", and a change could be missed. As it is always in the text, this
    // never equals an empty string, so the first run fills the row.
    const QString creatorState = QStringList{creatorTip, avatar, QString::number(studio)}.join(QChar(0x1f));
    // Making the avatar again on every change would start its picture over, so it is replaced only
    // when something it shows is different.
    if (creatorState != _headState) {
        _headState = creatorState;
        QVBoxLayout *creator = drawerReset(_creator);
        // The studio's picture is asked at 200 wide; a staff member's as stored.
        QWidget *picture = new CharAvatar(studio ? CommonUtil::scaleImage(avatar, 200) : avatar, nickname, kDrawerAvatar);
        picture->setObjectName(QStringLiteral("creatorAvatar"));
        picture->setToolTip(creatorTip);
        creator->addWidget(row(QStringLiteral("创建者"), picture));
    }
    // Has to stay before the picker part, which leaves the function when its list is unchanged.
    _fillHead(p);

    // Pickers: rows are made again only when the list has changed.
    const QList<UserProject> &users = _controller->selectUsers();
    // Collects what the rows show. A field newly shown in a row has to be added here too, or a
    // change in it alone would leave the old row standing. The copies held by the row buttons are
    // renewed only along with the rows.
    QStringList shown;
    for (const UserProject &u : users)
        shown << QString::number(u.user.id) << QString::number(u.isChief) << u.alias.value_or(QString()) << u.user.nickname
              << u.user.avatar;
    // A failed read with no pickers read before: the section says so, never
    // that there is nobody.
    const bool failed = users.isEmpty() && _controller->selectUsersFailed();
    // The message is part of the text, so a second failure with another message is drawn again,
    // and a success after a failure clears the notice.
    if (failed)
        shown << QStringLiteral("failed") << _controller->selectUsersMessage();
    const QString pickersState = shown.join(QChar(0x1f));
    // Skips only if both agree: the text is the same, and the box is filled exactly when there are
    // pickers or a failure to show.
    if (pickersState == _pickersState && (_pickers->layout()->count() > 0) == (!users.isEmpty() || failed))
        return;
    _pickersState = pickersState;
    QVBoxLayout *pickers = drawerReset(_pickers);
    // The box is hidden when there is nothing to say, so that it takes no spacing in the column.
    _pickers->setVisible(!users.isEmpty() || failed);
    if (failed) {
        pickers->addWidget(drawerSeparator());
        auto *heading = new QLabel(QStringLiteral("选片人"));
        heading->setFont(Theme::font(13));
        heading->setObjectName(QStringLiteral("pickersHeading"));
        pickers->addWidget(heading);
        // The retry button may be pressed after the controller has gone, so it holds a guarded
        // pointer. A new read is reported by the controller, which leads back to rebuild().
        QPointer<ProjectDetailController> controller = _controller;
        auto *view = new ReadFailedView([controller] {
            if (controller)
                controller->loadSelectUsers();
        });
        view->setObjectName(QStringLiteral("pickersReadFailed"));
        view->setText(QStringLiteral("选片人读取失败"));
        CallStatus status;
        status.message = _controller->selectUsersMessage();
        view->setStatus(status);
        pickers->addWidget(view);
        return;
    }
    if (users.isEmpty())
        return;
    pickers->addWidget(drawerSeparator());
    auto *heading = new QLabel(QStringLiteral("选片人（") + QString::number(users.size()) + QStringLiteral("）"));
    heading->setFont(Theme::font(13));
    heading->setObjectName(QStringLiteral("pickersHeading"));
    pickers->addWidget(heading);
    const QFont nameFont = Theme::font(13);
    const QFont aliasFont = Theme::font(10);
    // Made once before the loop, as the list may hold hundreds of pickers.
    const QFontMetrics nameMetrics(nameFont);
    for (const UserProject &u : users) {
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("pickerRow"));
        line->setProperty("userId", u.user.id);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(6);
        auto *face = new CharAvatar(u.user.avatar, u.user.nickname, kDrawerUserAvatar);
        h->addWidget(face, 0, Qt::AlignTop);
        if (u.isChief > 0) {
            // The badge sits over the lower edge of the face, outside the layout.
            line->setMinimumHeight(kDrawerUserAvatar + 8);
            // Made after the face has joined the line, so it is stacked above it. With a face of
            // 28 the badge covers 22 to 35, within the minimum height of 36 set above; without
            // that height its lower part could be cut off. The face is aligned to the top so that
            // these numbers fit.
            auto *chief = new QLabel(QStringLiteral("主选人"), line);
            chief->setObjectName(QStringLiteral("chiefBadge"));
            chief->setFont(Theme::font(8));
            chief->setAlignment(Qt::AlignCenter);
            chief->setGeometry(0, kDrawerUserAvatar - 6, kDrawerUserAvatar, 13);
        }
        auto *name = new QLabel;
        name->setFont(nameFont);
        name->setObjectName(QStringLiteral("pickerName"));
        name->setToolTip(u.user.nickname);
        name->setMinimumWidth(10);
        // The name's own width is ignored, so a long one cannot push the line wider than the
        // drawer; it takes what the alias and the button leave.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        // Cut by pixels: 80 when an alias needs room beside it, 130 otherwise. The tooltip above
        // keeps the full name.
        name->setText(nameMetrics.elidedText(u.user.nickname, Qt::ElideRight, u.alias ? 80 : 130));
        h->addWidget(name, 1);
        if (u.alias) {
            auto *alias = new QLabel(*u.alias);
            alias->setFont(aliasFont);
            alias->setObjectName(QStringLiteral("pickerAlias"));
            alias->setFixedHeight(18);
            h->addWidget(alias, 0, Qt::AlignVCenter);
        }
        // The button takes its own copy of the picker and finds the way back to the drawer through
        // this pointer.
        h->addWidget(new DrawerHoverBtn(this, u));
        pickers->addWidget(line);
    }
}

// Opens the menu at a point given in the drawer's coordinates. The flyout wants the window's, so
// the point is mapped a second time below.
void ProjectDrawer::openUserMenu(const UserProject &user, QPoint at)
{
    QPointer<ProjectDrawer> self(this);
    // Each entry holds the picker by value and the drawer by a guarded pointer: the menu stays
    // open after this function returns, and the row it came from may be made again or the drawer
    // may end meanwhile.
    QList<MenuFlyoutItem> items{
        MenuFlyoutItem::entry(QStringLiteral("设为主选人"), [self, user] { if (self) self->setChief(user); }),
        MenuFlyoutItem::entry(QStringLiteral("移除选片人"), [self, user] { if (self) self->removeUser(user); }),
        MenuFlyoutItem::entry(QStringLiteral("查看选片"), [self, user] { if (self) self->showUserPhotos(user); }),
    };
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomLeft;
    options.barrierColor = Theme::blackAt(0.1);
    QWidget *page = window();
    options.at = mapTo(page, at);
    MenuFlyout::open(this, std::move(items), options);
}

void ProjectDrawer::setChief(const UserProject &user)
{
    if (!_controller)
        return;
    // Checked when the entry is pressed and not when the menu opens, as the project's status may
    // change in between. From status 3 on, the user gets a notice and nothing is sent.
    if (_controller->project().status >= 3) {
        ViewUtil::showInfoBar(window(), {}, QStringLiteral("选片已完成，不能修改"));
        return;
    }
    // The badge is not moved here: the rows are drawn again when the controller reports the
    // change.
    _controller->setChief(user);
}

void ProjectDrawer::removeUser(const UserProject &user)
{
    if (!_controller)
        return;
    // The same limit as in setChief, with its own notice; keep the two in step if the status at
    // which choosing ends is changed.
    if (_controller->project().status >= 3) {
        ViewUtil::showInfoBar(window(), {}, QStringLiteral("选片已完成，不能移除"));
        return;
    }
    _controller->removeUser(user);
}

void ProjectDrawer::showUserPhotos(const UserProject &user)
{
    // No status check here, as looking at a picker's choice changes nothing and stays possible
    // after the choosing is done.
    if (_controller)
        UserPhotosDialog::open(this, _controller->project(), user);
}

} // namespace vantrel
