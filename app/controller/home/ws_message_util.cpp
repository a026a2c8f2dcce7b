/*
 * Turns one message of the backend's live link into local effects and keeps no state between
 * calls. The message type picks a branch and the action narrows it; a type or action without a
 * branch is dropped silently. Effects are events on the application bus or direct calls to the
 * main and home controllers, which are looked up when the message arrives. A project message goes
 * further: after its events the project is read from the backend, and a bar appears only if the
 * signed-in account is in charge of it.
 */
#include "controller/home/ws_message_util.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "platform/event_bus.h"
#include "model/photog.h"
#include "model/ws_message.h"
#include "platform/overlay_host.h"
#include "platform/router.h"
#include "service/api_session.h"
#include "service/project_service.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"

#include <QDebug>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace vantrel {

namespace {

// These numbers are compared directly with the type in the message, so they belong to the protocol
// and must not be renumbered. A type not listed, such as 2, ends in the default branch of the
// switch.
enum MessageType : qint64 {
    kProject = 1,
    kReservation = 3,
    kStudio = 4,
    kStorage = 5,
    kRoles = 6,
    kMerchant = 7,
    kNewVersion = 97,
    kSignOut = 98,
};

// The id of a project message: a decimal integer written as text.
std::optional<qint64> projectId(const WsMessage &message)
{
    // "42" gives 42. An absent id, an empty text or "42a" gives nothing, since the conversion
    // accepts the text as a whole or fails.
    if (!message.targetId)
        return std::nullopt;
    bool ok = false;
    const qint64 id = message.targetId->toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return id;
}

// The person in charge of the project is the one signed in: the main
// account for a project without a staff member, else that staff member.
bool isInCharge(const Project &project, const Photog &account)
{
    // With staff member 7 on the project, the account of staff member 7 matches, while staff
    // member 8 and the main account do not.
    if (!project.staff)
        return !account.staff;
    return account.staff && account.staff->id == project.staff->id;
}

} // namespace

void WsMessageUtil::handle(QWidget *context, const WsMessage &message)
{
    qDebug().noquote() << QStringLiteral("###########来自WS：") + message.toString();
    EventBus &events = bus();
    switch (message.type) {
    case kProject: {
        // Actions 1 to 3 send the same two events; only 1 and 2 also show a notice. Any other
        // action is dropped before the id is parsed.
        if (message.action < 1 || message.action > 3)
            return;
        const auto id = projectId(message);
        if (!id)
            return;
        // The two events carry the id in different shapes: for project 42 the first sends a map
        // with 42 under "value", the second the bare number. Listeners depend on the shape, so the
        // two are not interchangeable.
        events.emitEvent(Events::projectUpdated, QVariantMap{{QStringLiteral("value"), *id}});
        events.emitEvent(Events::refreshProject, *id);
        if (message.action == 1)
            _projectNotice(context, *id, QStringLiteral("客户已提交选片"), QString());
        else if (message.action == 2)
            _projectNotice(context, *id, QStringLiteral("项目被锁定"), QStringLiteral("，因客户多次截图被锁定"));
        return;
    }
    case kReservation:
        if (message.action == 1) {
            events.emitEvent(Events::photogUpdated);
            events.emitEvent(Events::reservationCreated);
        } else if (message.action == 2) {
            events.emitEvent(Events::photogUpdated);
            events.emitEvent(Events::reservationHandled);
        }
        return;
    case kStudio:
        if (message.action == 1)
            events.emitEvent(Events::photogUpdated);
        return;
    case kStorage:
        if (message.action == 2) {
            events.emitEvent(Events::storageUpdated);
            events.emitEvent(Events::storagePackUpdated);
        }
        return;
    case kRoles:
        if (message.action == 1) {
            events.emitEvent(Events::staffRoleUpdated);
            // The controller passes itself as context, so the reload is tied to its own lifetime.
            // Without a main controller just the event goes out.
            if (MainController *main = MainController::find())
                main->setPermissions(main);
        }
        return;
    case kMerchant:
        if (message.action == 1) {
            events.emitEvent(Events::authUpdated);
            events.emitEvent(Events::photogUpdated);
        }
        return;
    case kNewVersion:
        if (HomeController *home = HomeController::find())
            home->announceNewVersion();
        return;
    case kSignOut:
        if (HomeController *home = HomeController::find())
            home->logout();
        return;
    default:
        return;
    }
}

void WsMessageUtil::_projectNotice(QWidget *context, qint64 projectId, const QString &title, const QString &suffix)
{
    // These checks come before the request, so an account that may not view projects causes no
    // read.
    MainController *main = MainController::find();
    if (!context || !main || !main->hasPermission(PermissionKeys::viewProjects))
        return;
    // The answer arrives later, when the page may be gone; the guarded pointer then reads null and
    // the notice is dropped.
    QPointer<QWidget> page(context);
    ProjectService().getInfo(projectId, context,
                             [page, title, suffix](std::optional<Project> project, const CallStatus &) {
                                 if (!project || !page)
                                     return;
                                 // The account is read when the answer arrives, not when the
                                 // request starts, so the check applies to whoever is signed in by
                                 // then.
                                 const auto account = ApiSession::shared().account();
                                 if (!account || !isInCharge(*project, *account))
                                     return;
                                 showInfoBar(page, QStringLiteral("项目：") + project->title + suffix, title);
                             });
}

InfoBar *WsMessageUtil::showInfoBar(QWidget *context, const QString &content, const QString &title)
{
    // The notice goes to the page the user sees: a project or tool page opened
    // over the home page would cover the home page's own bars.
    QWidget *seen = context;
    // The top page is taken only when it shares the context's window; otherwise the bar could
    // appear in another window.
    if (Router *router = Router::shared())
        if (QWidget *top = router->currentPage(); top && context && top->window() == context->window())
            seen = top;
    OverlayHost *host = ViewUtil::hostFor(seen);
    if (!host)
        return nullptr;
    return new InfoBar(title, content, InfoBarSeverity::success, 10000, QPointF(1, 1), host->infoBarLayer());
}

} // namespace vantrel
