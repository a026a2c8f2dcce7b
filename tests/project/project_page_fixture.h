#pragma once

// A signed-in demo studio on the in-process stand-in, a dark window with
// its overlay host as the global context, a router over a stack (so pages
// are pushed and popped as in the application) and projects of each kind
// made on the stand-in.

#include "support/service_fixture.h"
#include "support/top_dialog.h"

#include "controller/project/project_detail_controller.h"
#include "platform/event_bus.h"
#include "page/onsite/project_local_select_page.h"
#include "page/project/project_page.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "service/project_service.h"
#include "widget/info_bar.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace vantrel::standin {

class ProjectPageFixture : public ServiceFixture
{
protected:
    enum class Kind { standard, trailer, fast, member };

    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        useApplicationLook();
        window = std::make_unique<QWidget>();
        window->resize(1318, 720);
        auto *column = new QVBoxLayout(window.get());
        column->setContentsMargins(0, 0, 0, 0);
        stack = new QStackedWidget(window.get());
        column->addWidget(stack);
        router = std::make_unique<Router>(stack);
        router->addRoute(QStringLiteral("home"), QStringLiteral("/home"), [](const QVariantMap &) { return new QWidget; });
        router->addRoute(ProjectPage::routeName(), QStringLiteral("/project"), [](const QVariantMap &arguments) {
            return new ProjectPage(arguments.value(ProjectPage::projectArgument()).value<Project>());
        });
        // "本地选片" of the project page's title bar.
        router->addRoute(ProjectLocalSelectPage::routeName(), QStringLiteral("/project/local/select"),
                         [](const QVariantMap &arguments) {
                             return new ProjectLocalSelectPage(
                                 arguments.value(ProjectLocalSelectPage::projectArgument()).value<Project>());
                         });
        Router::setShared(router.get());
        router->push(QStringLiteral("home"));
        window->show();
        ViewUtil::setGlobalContext(window.get());
        signInAsMain();
        registered = Registry::shared().count();
    }

    void TearDown() override
    {
        while (router && router->canPop())
            router->pop();
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Router::setShared(nullptr);
        ViewUtil::setGlobalContext(nullptr);
        router.reset();
        window.reset();
        QApplication::processEvents();
        ServiceFixture::TearDown();
    }

    // A project of the kind, as the backend answers it.
    Project makeProject(Kind kind, const QString &title = QStringLiteral("婚纱照"))
    {
        ProjectService::Creation creation;
        creation.type = kind == Kind::fast ? 3 : 1;
        if (kind == Kind::member) {
            const HttpAnswer group =
                postJson(QStringLiteral("/project/group/create"), {{"title", "毕业季"}}, &mainSession());
            creation.groupId = group.json()["data"]["id"].get<qint64>();
        }
        std::optional<Written<Project>> created;
        ProjectService().create(title, 0, creation, context(), [&created](const Written<Project> &w) { created = w; });
        EXPECT_TRUE(waitFor([&] { return created.has_value(); }, 10000));
        EXPECT_TRUE(created && created->value) << "the stand-in made no project";
        const qint64 id = created && created->value ? created->value->id : 0;
        if (kind == Kind::trailer)
            postForm(QStringLiteral("/project/trailer/add"), {{QStringLiteral("id"), QString::number(id)}}, &mainSession());
        auto info = call<std::optional<Project>>([&](QObject *c, auto done) { ProjectService().getInfo(id, c, done); });
        requestLog().clear();
        return info.value && *info.value ? **info.value : Project();
    }

    // Pushes the page and waits until its first reads have answered.
    ProjectPage *openPage(const Project &project)
    {
        EXPECT_TRUE(ProjectPage::open(project));
        auto *page = qobject_cast<ProjectPage *>(router->currentPage());
        settle();
        return page;
    }

    // The page with a user who holds every permission.
    ProjectPage *openAllowedPage(const Project &project)
    {
        ProjectPage *page = openPage(project);
        if (page && page->controller())
            page->controller()->setPermissionTest([](PermissionKey) { return true; });
        return page;
    }

    void closePage()
    {
        router->pop();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static ProjectDetailController *controllerOf(qint64 id) { return ProjectDetailController::find(id); }

    void settle(int quietMs = 250) { settleRequests(quietMs); }

    int requestsTo(const QString &path)
    {
        int n = 0;
        for (const LoggedRequest &request : requestLog().all())
            n += request.path == path;
        return n;
    }

    QStringList takeInfoBars() { return ServiceFixture::takeInfoBars(window.get()); }
    // The info bars shown since the last take, once at least one is there
    // (an answer's bar follows its handling, which a busy machine delays);
    // none when none came within the wait.
    QStringList awaitInfoBars()
    {
        QStringList shown;
        (void)waitFor([&] { return !(shown += takeInfoBars()).isEmpty(); });
        return shown;
    }

    // The topmost dialog of the page's overlay.
    static QWidget *topDialog(QWidget *page)
    {
        return test::topDialog(page);
    }

    static void savePng(QWidget *widget, const QString &name)
    {
        saveShot(widget, QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/") + name + QStringLiteral(".png"));
    }

    // A project of the stand-in's demo studio, found by its title.
    Project seededProject(const QString &title)
    {
        auto found = call<QList<Project>>([&](QObject *c, auto done) {
            ProjectService().search(title, 0, ProjectService::Filter(), c, done);
        });
        EXPECT_TRUE(found.value && !found.value->isEmpty()) << "no seeded project " << title.toStdString();
        requestLog().clear();
        return found.value && !found.value->isEmpty() ? found.value->first() : Project();
    }

    // A field of a request's query or form, "<absent>" without one.
    static QString fieldOf(const LoggedRequest &request, const QString &key)
    {
        for (const FormItems &items : {request.queryItems(), request.formItems()})
            for (const auto &[name, value] : items)
                if (name == key)
                    return value;
        return QStringLiteral("<absent>");
    }

    // The newest shown widget of the type in the window, waited for.
    template <class T> T *shownInWindow()
    {
        T *found = nullptr;
        EXPECT_TRUE(waitFor([&] {
            const QList<T *> all = window->findChildren<T *>();
            found = all.isEmpty() ? nullptr : all.last();
            return found && found->isVisible();
        })) << "no shown " << T::staticMetaObject.className();
        return found;
    }

    std::unique_ptr<QWidget> window;
    QStackedWidget *stack = nullptr;
    std::unique_ptr<Router> router;
    int registered = 0;
};

} // namespace vantrel::standin
