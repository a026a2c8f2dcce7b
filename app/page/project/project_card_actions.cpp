/*
 * Builds the menu of a project card and carries out its entries. An entry usually leads to a
 * dialog, and the confirmed answer goes to ProjectCardWrites, while pinning goes to the open group
 * page instead. Where an action asks `mayManage()`, it does so before the dialog, so a user who is
 * refused is not asked for input first. Dialogs and writes answer later, so their callbacks hold
 * guarded pointers and copies of the project or its id.
 */
#include "page/project/project_card_actions.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "controller/project/project_card_writes.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "page/project/project_page.h"
#include "platform/registry.h"
#include "service/api_session.h"
#include "widget/flyout/flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/dropped_chars.h"

#include <QLineEdit>
#include <QVariantMap>

#include <memory>

namespace vantrel {

namespace {

// The page controller of a group while that group's page is open; nullptr
// otherwise.
ProjectGroupDetailController *groupPageOf(qint64 groupId)
{
    return Registry::shared().find<ProjectGroupDetailController>(Registry::tagFor(QString::number(groupId)));
}

QLineEdit *makeNameBox(const QString &text)
{
    auto *box = new QLineEdit(text);
    box->setObjectName(QStringLiteral("projectNameBox"));
    box->setPlaceholderText(QStringLiteral("输入新的项目名称"));
    box->setMaxLength(ProjectCardActions::kMaxNameLength);
    box->setFixedHeight(36);
    DroppedChars::apply(box, MyStrings::namePattern());
    return box;
}

} // namespace

// The context owns this object and this object owns the writes, so destroying the context takes
// both along; callbacks that are still pending then find their pointers null.
ProjectCardActions::ProjectCardActions(QWidget *context)
    : QObject(context), _context(context), _writes(new ProjectCardWrites(context, this))
{
}

std::optional<Photog> ProjectCardActions::signedInAccount()
{
    // The account held by the home controller comes first, and the session's account is used only
    // when there is none. The caller gets a copy that does not depend on either.
    if (auto *home = Registry::shared().find<HomeController>(); home && home->photog())
        return *home->photog();
    if (const auto local = ApiSession::shared().account())
        return *local;
    return std::nullopt;
}

void ProjectCardActions::open(const Project &project)
{
    ProjectPage::open(project);
}

QList<MenuFlyoutItem> ProjectCardActions::menuItems(const Project &project)
{
    QList<MenuFlyoutItem> items;
    // A removed project offers only restoring and final deletion; the early return keeps the
    // ordinary entries away from it.
    if (project.statusRemoved != 0) {
        items << MenuFlyoutItem::entry(QStringLiteral("恢复"), [this, project] { restore(project); })
              << MenuFlyoutItem::entry(QStringLiteral("彻底删除"), [this, project] { removeForever(project); });
        return items;
    }
    items << MenuFlyoutItem::entry(QStringLiteral("重命名"), [this, project] { rename(project); })
          << MenuFlyoutItem::entry(QStringLiteral("复制"), [this, project] { copy(project); });
    // Pinning works through the controller of the open group page, so the entry is left out when
    // the project has no group or that page is not open.
    if (project.groupId && groupPageOf(*project.groupId))
        items << MenuFlyoutItem::entry(QStringLiteral("置顶"), [this, project] { pinToTop(project); });
    items << MenuFlyoutItem::separator()
          << MenuFlyoutItem::entry(QStringLiteral("删除"), [this, project] { remove(project); });
    return items;
}

void ProjectCardActions::showMenu(const Project &project, const QPoint &globalPos)
{
    // One menu at a time; one that is closing no longer counts.
    if (!_context || (_menu && _menu->isOpen()))
        return;
    FlyoutOptions options;
    // The flyout is placed in the window's coordinates, while the caller gives a point on the
    // screen.
    options.at = _context->window()->mapFromGlobal(globalPos);
    options.barrierColor = Theme::blackAt(0.1);
    _menu = MenuFlyout::open(_context, menuItems(project), std::move(options));
}

void ProjectCardActions::_askName(const QString &title, const QString &text,
                                  std::function<void(const QString &)> then)
{
    QLineEdit *box = makeNameBox(text);
    QPointer<QLineEdit> guard(box);
    QPointer<QWidget> context = _context;
    ConfirmDialogOptions options;
    options.contentWidget = box;
    options.cancelText = QStringLiteral("取消");
    options.titleSize = 18;
    // A name made only of blanks is refused with a message, and so is a confirmation that arrives
    // when the box no longer exists.
    options.mayConfirm = [guard, context] {
        if (guard && !guard->text().trimmed().isEmpty())
            return true;
        ViewUtil::showInfoBar(context, QStringLiteral("请填写项目名称"));
        return false;
    };
    // The box goes with the dialog: read it before the dialog closes.
    auto typed = std::make_shared<QString>();
    // textChanged does not report the text a box starts with, so the copy is also filled once by
    // hand. Without that, confirming an untouched box would pass on an empty name instead of the
    // one shown.
    QObject::connect(box, &QLineEdit::textChanged, box, [typed](const QString &t) { *typed = t; });
    *typed = text;
    options.callback = [typed, then = std::move(then)] { then(*typed); };
    const DialogHandle handle = ViewUtil::showConfirmDialog(_context, title, std::move(options));
    // Focus is set only if the dialog did open and still has its box, so that the user can type at
    // once.
    if (guard && handle)
        guard->setFocus(Qt::OtherFocusReason);
}

void ProjectCardActions::rename(const Project &project)
{
    if (!_writes->mayManage())
        return;
    QPointer<ProjectCardWrites> writes = _writes;
    // The dialog refuses a blank name; the name is sent without the blanks
    // around it, as the title bar does.
    const QString title = QStringLiteral("重命名：") + project.title;
    QPointer<ProjectCardActions> self(this);
    // A rename that did not go through opens the dialog again as typed.
    auto send = std::make_shared<std::function<void(const QString &)>>();
    *send = [writes, project, self, title, weak = std::weak_ptr(send)](const QString &text) {
        // The function refers to itself through a weak pointer, since capturing `send` would make
        // it own itself and it would never be freed.
        if (writes)
            writes->rename(project, text, [self, title, again = weak.lock()](const QString &typed) {
                if (self && again)
                    self->_askName(title, typed, *again);
            });
    };
    // The box starts empty because the old name is in the dialog's title. This callback's copy of
    // `send` keeps the function alive until the dialog is answered.
    _askName(title, {}, [send](const QString &text) { (*send)(text); });
}

void ProjectCardActions::copy(const Project &project)
{
    if (!_writes->mayManage())
        return;
    QPointer<ProjectCardWrites> writes = _writes;
    QPointer<ProjectCardActions> self(this);
    auto send = std::make_shared<std::function<void(const QString &)>>();
    *send = [writes, project, self, weak = std::weak_ptr(send)](const QString &text) {
        if (writes)
            writes->copy(project, text, [self, again = weak.lock()](const QString &typed) {
                if (self && again)
                    self->_askName(QStringLiteral("复制项目"), typed, *again);
            });
    };
    // Unlike renaming, copying starts from the project's own title, so confirming without typing
    // sends that title on.
    _askName(QStringLiteral("复制项目"), project.title, [send](const QString &text) { (*send)(text); });
}

void ProjectCardActions::pinToTop(const Project &project)
{
    if (!project.groupId || !_writes->mayManage())
        return;
    // Looked up again because the group page may have closed since the menu was built; in that
    // case nothing happens.
    if (ProjectGroupDetailController *page = groupPageOf(*project.groupId))
        page->reorderToTop(project.id);
}

void ProjectCardActions::remove(const Project &project)
{
    if (!_writes->mayManage())
        return;
    QPointer<ProjectCardWrites> writes = _writes;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后可在回收站找回");
    options.cancelText = QStringLiteral("取消");
    // The project is copied into the callback, so the answer does not depend on the card that
    // opened the dialog.
    options.callback = [writes, project] {
        if (writes)
            writes->remove(project);
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定删除该项目吗?"), std::move(options));
}

void ProjectCardActions::restore(const Project &project)
{
    _writes->restore(project.id);
}

void ProjectCardActions::removeForever(const Project &project)
{
    if (!_writes->mayManage())
        return;
    // The callback needs only the writes and not this object, so it guards just that pointer.
    QPointer<ProjectCardWrites> writes = _writes;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("彻底删除后将无法找回，\n客户在小程序端的选片记录也将被一同删除");
    options.callback = [writes, project] {
        if (writes)
            writes->removeForever(project);
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定要彻底删除吗？"), std::move(options));
}

void ProjectCardActions::unlock(const Project &project)
{
    if (!_writes->mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    // The id is enough for the write and for the signal, so the whole project is not copied.
    const qint64 id = project.id;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("锁定原因：因客户截图达到2次");
    options.callback = [self, id] {
        if (!self)
            return;
        // The object is checked twice, as it can go away before the confirmation or while the
        // write is running. `_writes` is its child and needs no check of its own. The signal is
        // sent from the write's callback and not on the confirmation, so listeners do not hear of
        // an unlock that was only asked for.
        self->_writes->unlock(id, [self, id] {
            if (self)
                emit self->projectUnlocked(id);
        });
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定解除锁定吗？"), std::move(options));
}

} // namespace vantrel
