#include "page/project/project_card_actions.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "main/event_bus.h"
#include "main/events.h"
#include "page/project/project_page.h"
#include "platform/registry.h"
#include "service/api_session.h"
#include "service/project_service.h"
#include "widget/flyout/flyout.h"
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

QVariant idArgument(qint64 id)
{
    return QVariantMap{{QStringLiteral("value"), id}};
}

// The name box of the rename and copy dialogs: one line, at most 20
// characters, the characters names may not hold dropped as they are typed.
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

ProjectCardActions::ProjectCardActions(QWidget *context) : QObject(context), _context(context) {}

std::optional<Photog> ProjectCardActions::signedInAccount()
{
    if (auto *home = Registry::shared().find<HomeController>(); home && home->photog())
        return *home->photog();
    if (const auto local = ApiSession::shared().account())
        return *local;
    return std::nullopt;
}

bool ProjectCardActions::_mayManage()
{
    const MainController *main = MainController::find();
    if (main && main->hasPermission(PermissionKeys::manageProject))
        return true;
    ViewUtil::showInfoBar(_context, QStringLiteral("抱歉："), MainController::noRightText());
    return false;
}

void ProjectCardActions::open(const Project &project)
{
    ProjectPage::open(project);
}

QList<MenuFlyoutItem> ProjectCardActions::menuItems(const Project &project)
{
    QList<MenuFlyoutItem> items;
    if (project.statusRemoved != 0) {
        items << MenuFlyoutItem::entry(QStringLiteral("恢复"), [this, project] { restore(project); })
              << MenuFlyoutItem::entry(QStringLiteral("彻底删除"), [this, project] { removeForever(project); });
        return items;
    }
    items << MenuFlyoutItem::entry(QStringLiteral("重命名"), [this, project] { rename(project); })
          << MenuFlyoutItem::entry(QStringLiteral("复制"), [this, project] { copy(project); });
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
    options.at = _context->window()->mapFromGlobal(globalPos);
    options.barrierColor = QColor(0, 0, 0, 26);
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
    options.mayConfirm = [guard, context] {
        if (guard && !guard->text().trimmed().isEmpty())
            return true;
        ViewUtil::showInfoBar(context, QStringLiteral("请填写项目名称"));
        return false;
    };
    // The box goes with the dialog: read it before the dialog closes.
    auto typed = std::make_shared<QString>();
    QObject::connect(box, &QLineEdit::textChanged, box, [typed](const QString &t) { *typed = t; });
    *typed = text;
    options.callback = [typed, then = std::move(then)] { then(*typed); };
    const DialogHandle handle = ViewUtil::showConfirmDialog(_context, title, std::move(options));
    if (guard && handle)
        guard->setFocus(Qt::OtherFocusReason);
}

void ProjectCardActions::rename(const Project &project)
{
    if (!_mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    _askName(QStringLiteral("重命名：") + project.title, {}, [self, project](const QString &text) {
        if (self)
            self->_sendRename(project, text);
    });
}

void ProjectCardActions::_sendRename(const Project &project, const QString &text)
{
    // The dialog refuses a blank name; the name is sent without the blanks
    // around it, as the title bar does.
    const QString title = text.trimmed();
    if (title.isEmpty() || !_mayManage())
        return;
    const qint64 id = project.id;
    ProjectService().rename(id, title, this, [id](std::optional<Project> renamed, const CallStatus &) {
        if (renamed)
            bus().emitEvent(Events::projectUpdated, idArgument(id));
    });
}

void ProjectCardActions::copy(const Project &project)
{
    if (!_mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    _askName(QStringLiteral("复制项目"), project.title, [self, project](const QString &text) {
        if (self)
            self->_sendCopy(project, text);
    });
}

void ProjectCardActions::_sendCopy(const Project &project, const QString &text)
{
    if (text.trimmed().isEmpty() || !_mayManage())
        return;
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在复制"));
    // The answer is tied to the loading dialog rather than to the card: a
    // grid may rebuild its cards while the copy runs, and the dialog must
    // close however the copy ends.
    QObject *context = loading.dialog() ? static_cast<QObject *>(loading.dialog()) : this;
    ProjectService().copy(project.id, text, context, [loading](std::optional<Project> created, const CallStatus &) {
        ViewUtil::hideLoading(loading);
        if (!created)
            return;
        bus().emitEvent(Events::storageUpdated);
        bus().emitEvent(Events::projectCreated, idArgument(created->id));
    });
}

void ProjectCardActions::pinToTop(const Project &project)
{
    if (!project.groupId || !_mayManage())
        return;
    if (ProjectGroupDetailController *page = groupPageOf(*project.groupId))
        page->reorderToTop(project.id);
}

void ProjectCardActions::remove(const Project &project)
{
    if (!_mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("删除后可在回收站找回");
    options.cancelText = QStringLiteral("取消");
    options.callback = [self, project] {
        if (!self || !self->_mayManage())
            return;
        ProjectService().removeProject(project.id, self, [project](std::optional<Project> removed, const CallStatus &) {
            if (!removed)
                return;
            bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
            ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定删除该项目吗?"), std::move(options));
}

void ProjectCardActions::restore(const Project &project)
{
    if (!_mayManage())
        return;
    const qint64 id = project.id;
    ProjectService().unRemoveProject(id, this, [id](std::optional<Project> restored, const CallStatus &) {
        if (!restored)
            return;
        bus().emitEvent(Events::projectUnDeleted, idArgument(id));
        ViewUtil::showGlobalInfoBar(QStringLiteral("已恢复"), {}, InfoBarSeverity::success);
    });
}

void ProjectCardActions::removeForever(const Project &project)
{
    if (!_mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("彻底删除后将无法找回，\n客户在小程序端的选片记录也将被一同删除");
    options.callback = [self, project] {
        if (!self || !self->_mayManage())
            return;
        ProjectService().removeProjectForever(project.id, self, [project](bool ok, const CallStatus &) {
            if (!ok)
                return;
            bus().emitEvent(Events::projectDeleted, QVariant::fromValue(project));
            bus().emitEvent(Events::storageUpdated);
            ViewUtil::showGlobalInfoBar(QStringLiteral("已彻底删除"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定要彻底删除吗？"), std::move(options));
}

void ProjectCardActions::unlock(const Project &project)
{
    if (!_mayManage())
        return;
    QPointer<ProjectCardActions> self(this);
    const qint64 id = project.id;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("锁定原因：因客户截图达到2次");
    options.callback = [self, id] {
        if (!self || !self->_mayManage())
            return;
        ProjectService().unlock(id, self, [self, id](bool ok, const CallStatus &) {
            if (!ok)
                return;
            if (self)
                emit self->projectUnlocked(id);
            bus().emitEvent(Events::projectUpdated, idArgument(id));
            ViewUtil::showGlobalInfoBar(QStringLiteral("已解锁"), {}, InfoBarSeverity::success);
        });
    };
    ViewUtil::showConfirmDialog(_context, QStringLiteral("确定解除锁定吗？"), std::move(options));
}

} // namespace vantrel
