/*
 * Drives a router over a real QStackedWidget and checks that its own record, the stacked widgets
 * and its signals agree. The fixture registers four routes whose builders log the pages they make,
 * and a guard that reads signedIn at the time of each navigation. Tests navigate by route name or
 * by path, then compare the router's answers with the object names found in the stack. Pages taken
 * off are deleted later, not at once, so a test calls flushDeletes before it expects a QPointer to
 * be null.
 */
#include "platform/router.h"

#include "platform/overlay_host.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <gtest/gtest.h>

using vantrel::Router;

namespace {

// deleteLater only posts an event, and a test body does not return to an event loop that would
// deliver it. Sending the DeferredDelete events by hand, for all receivers, makes the deletions
// happen at this point.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

class RouterTest : public ::testing::Test
{
protected:
    RouterTest() : router(&stack)
    {
        const std::pair<const char *, const char *> routes[] = {
            {"splash", "/"}, {"home", "/home"}, {"login", "/login"}, {"detail", "/detail"}};
        for (const auto &[name, path] : routes) {
            const QString n = QString::fromLatin1(name);
            // This builder form takes the arguments alone, so the page is made without a parent
            // and the router has to put it in the stack. The name is captured by value because the
            // loop variable is gone when the builder runs.
            router.addRoute(n, QString::fromLatin1(path), [this, n](const QVariantMap &arguments) {
                auto *page = new QLabel(n);
                page->setObjectName(n);
                built << qMakePair(n, arguments);
                return page;
            });
        }
        // As the application does: nothing but the login page without an account.
        router.setRedirectGuard([this](const QString &path) -> std::optional<QString> {
            // The login path must pass even when signed out; otherwise the guard would answer
            // /login with /login again and no page could be reached.
            if (!signedIn && path != QLatin1String("/login"))
                return QStringLiteral("/login");
            return std::nullopt;
        });
    }

    QStringList names() const
    {
        // Bottom page first, so the last name is the top of the stack.
        QStringList list;
        for (int i = 0; i < stack.count(); ++i)
            list << stack.widget(i)->objectName();
        return list;
    }

    // The order of these members matters: the router is built with the address of stack, and its
    // builders and guard use built and signedIn. Declared last, it is destroyed first, while all
    // of them still exist.
    bool signedIn = true;
    QList<QPair<QString, QVariantMap>> built;
    QStackedWidget stack;
    Router router;
};

TEST_F(RouterTest, GuardRedirectsEveryNavigation)
{
    signedIn = false;
    // A redirected push still returns true: the navigation succeeded, though on another page than
    // the one asked for.
    ASSERT_TRUE(router.push(QStringLiteral("/")));
    EXPECT_EQ(router.currentName(), QStringLiteral("login"));
    ASSERT_TRUE(router.push(QStringLiteral("home")));
    EXPECT_EQ(router.currentPath(), QStringLiteral("/login"));

    signedIn = true;
    ASSERT_TRUE(router.clearAndReplace(QStringLiteral("/")));
    EXPECT_EQ(router.currentName(), QStringLiteral("splash"));
    EXPECT_EQ(names(), QStringList{QStringLiteral("splash")});
}

TEST_F(RouterTest, PushAndPopKeepAStackAndDeletePoppedPages)
{
    // The spy is in place before the first push, so that push is recorded too. The final list has
    // three entries: two pushes, then the page uncovered by the pop; the refused second pop adds
    // none.
    QSignalSpy changes(&router, &Router::currentChanged);
    ASSERT_TRUE(router.push(QStringLiteral("splash")));
    ASSERT_TRUE(router.push(QStringLiteral("/detail"), {{QStringLiteral("id"), 42}}));
    EXPECT_EQ(router.depth(), 2);
    EXPECT_EQ(router.currentArguments().value(QStringLiteral("id")).toInt(), 42);
    EXPECT_EQ(built.last().second.value(QStringLiteral("id")).toInt(), 42);
    EXPECT_EQ(stack.currentWidget(), router.currentPage());

    // Taken before the pop, because afterwards currentPage gives the page below.
    QPointer<QWidget> detail = router.currentPage();
    ASSERT_TRUE(router.pop());
    EXPECT_EQ(router.currentName(), QStringLiteral("splash"));
    EXPECT_EQ(stack.currentWidget()->objectName(), QStringLiteral("splash"));
    flushDeletes();
    EXPECT_TRUE(detail.isNull());

    EXPECT_FALSE(router.canPop());
    EXPECT_FALSE(router.pop()); // the last page stays
    EXPECT_EQ(router.depth(), 1);

    QStringList seen;
    for (const auto &args : changes)
        seen << args.at(0).toString();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("splash"), QStringLiteral("detail"), QStringLiteral("splash")}));
}

TEST_F(RouterTest, ReplaceSwapsTheTopPage)
{
    router.push(QStringLiteral("splash"));
    router.push(QStringLiteral("detail"));
    QPointer<QWidget> detail = router.currentPage();
    ASSERT_TRUE(router.replace(QStringLiteral("home")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("splash"), QStringLiteral("home")}));
    flushDeletes();
    EXPECT_TRUE(detail.isNull());
}

TEST_F(RouterTest, ClearAndReplaceLeavesOnlyTheTarget)
{
    router.push(QStringLiteral("splash"));
    router.push(QStringLiteral("home"));
    router.push(QStringLiteral("detail"));
    // The lowest page is watched rather than the current one, which shows that clearing deletes
    // covered pages as well as the top.
    QPointer<QWidget> bottom = stack.widget(0);
    ASSERT_TRUE(router.clearAndReplace(QStringLiteral("login")));
    EXPECT_EQ(names(), QStringList{QStringLiteral("login")});
    EXPECT_FALSE(router.canPop());
    flushDeletes();
    EXPECT_TRUE(bottom.isNull());
}

TEST_F(RouterTest, UnknownTargetsLeaveTheStackAlone)
{
    router.push(QStringLiteral("home"));
    EXPECT_FALSE(router.push(QStringLiteral("nowhere")));
    EXPECT_FALSE(router.replace(QStringLiteral("/nowhere")));
    // The target has to be resolved before anything is cleared, or this failed call would leave an
    // empty stack.
    EXPECT_FALSE(router.clearAndReplace(QStringLiteral("nowhere")));
    EXPECT_EQ(names(), QStringList{QStringLiteral("home")});
}

TEST_F(RouterTest, RedirectLoopIsRefused)
{
    router.setRedirectGuard([](const QString &path) -> std::optional<QString> {
        // Sends /home to /login and /login back to /home, so no path is ever let through and the
        // router has to give up by itself.
        return path == QLatin1String("/home") ? QStringLiteral("/login") : QStringLiteral("/home");
    });
    EXPECT_FALSE(router.push(QStringLiteral("home")));
    EXPECT_EQ(router.depth(), 0);
}

TEST_F(RouterTest, EveryPageGetsItsOwnOverlayHost)
{
    router.push(QStringLiteral("splash"));
    router.push(QStringLiteral("home"));
    auto *home = router.currentPage();
    auto *splash = stack.widget(0);
    ASSERT_NE(vantrel::OverlayHost::of(home), nullptr);
    EXPECT_NE(vantrel::OverlayHost::of(home), vantrel::OverlayHost::of(splash));
    // The host is a child of the page itself, so it goes when its page is deleted.
    EXPECT_EQ(vantrel::OverlayHost::of(home)->parentWidget(), home);
}

// Counts the style changes a widget is told of.
class StyleChanges : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // False lets the event go on to the widget; the filter only counts.
        return false;
    }
};

TEST_F(RouterTest, APageBuiltInPlaceIsStyledOnceInTheStack)
{
    // Under a style sheet every widget a page brings is styled again when
    // the page is put in the stack from outside; one built there is not.
    stack.setStyleSheet(QStringLiteral("QLabel { color: white; }"));
    StyleChanges changes;
    QWidget *parentSeen = nullptr;
    // A builder that also takes a parent makes its page in place, as a child of the stack it is
    // handed. The filter goes on the label while the page is being built, so a later restyling
    // caused by the insertion would be counted.
    router.addRoute(QStringLiteral("inPlace"), QStringLiteral("/inPlace"),
                    [&](const QVariantMap &, QWidget *parent) {
                        parentSeen = parent;
                        auto *page = new QWidget(parent);
                        page->setObjectName(QStringLiteral("inPlace"));
                        auto *label = new QLabel(QStringLiteral("text"), page);
                        label->installEventFilter(&changes);
                        return page;
                    });
    // isVisible is true only when the ancestors are shown as well, so the stack has to be shown
    // for the check below.
    stack.show();
    ASSERT_TRUE(router.push(QStringLiteral("home")));
    ASSERT_TRUE(router.push(QStringLiteral("inPlace")));
    EXPECT_EQ(parentSeen, &stack);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("home"), QStringLiteral("inPlace")}));
    EXPECT_EQ(router.currentPage()->objectName(), QStringLiteral("inPlace"));
    EXPECT_TRUE(router.currentPage()->isVisible());
    EXPECT_EQ(changes.count, 0);

    // It leaves the stack like any other page.
    ASSERT_TRUE(router.pop());
    flushDeletes();
    EXPECT_EQ(names(), QStringList{QStringLiteral("home")});
}

TEST_F(RouterTest, APageThatIsNotBuiltInPlaceLeavesTheStackAlone)
{
    router.addRoute(QStringLiteral("broken"), QStringLiteral("/broken"),
                    [](const QVariantMap &, QWidget *) -> QWidget * { return nullptr; });
    ASSERT_TRUE(router.push(QStringLiteral("home")));
    // A builder that returns null makes the push fail, with neither a widget added nor the current
    // route changed.
    EXPECT_FALSE(router.push(QStringLiteral("broken")));
    EXPECT_EQ(names(), QStringList{QStringLiteral("home")});
    EXPECT_EQ(router.currentName(), QStringLiteral("home"));
}

} // namespace
