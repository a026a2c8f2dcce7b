// The tutorial pane: videos grouped by title in order of first sight, one
// read per home page, and addresses opened only when they are web addresses.
#include "home_fixture.h"

#include "controller/helper/helper_controller.h"
#include "page/helper/helper_pane.h"
#include "page/helper/video_tile.h"
#include "platform/registry.h"

#include <QLabel>
#include <QTest>

namespace vantrel::test {
namespace {

// Checks the tutorial videos from grouping to click. The grouping is tested alone on hand-made
// lists, while the pane tests run against the backend and count the list requests to see when the
// controller reads. The controller lives in the shared registry, so who holds a lease on it
// decides whether it outlives a pane. The last test needs no controller: it clicks single tiles
// and counts the addresses opened.
TeachingVideo video(const char *group, const char *title, const QString &url = {})
{
    TeachingVideo v;
    v.groupTitle = QString::fromUtf8(group);
    v.title = QString::fromUtf8(title);
    v.url = url;
    return v;
}

TEST(HelperGrouping, GroupsInOrderOfFirstSightWithVideosInListOrder)
{
    // The second "A" comes after "B" but joins the first group, so the result is A with a1 and a2,
    // then B, then C.
    const auto groups =
        HelperController::groupVideos({video("A", "a1"), video("B", "b1"), video("A", "a2"), video("C", "c1")});
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].title, QStringLiteral("A"));
    ASSERT_EQ(groups[0].videos.size(), 2);
    EXPECT_EQ(groups[0].videos[0].title, QStringLiteral("a1"));
    EXPECT_EQ(groups[0].videos[1].title, QStringLiteral("a2"));
    EXPECT_EQ(groups[1].title, QStringLiteral("B"));
    EXPECT_EQ(groups[2].title, QStringLiteral("C"));
    EXPECT_TRUE(HelperController::groupVideos({}).isEmpty());
}

class HelperPaneTest : public HomeFixture
{
protected:
    // Counts the list requests in the log, so a test can tell a new read from a reuse of what was
    // read.
    int videoReads() { return int(requestLog().forPath(QStringLiteral("/teaching/video/list")).size()); }
};

TEST_F(HelperPaneTest, ReadsOncePerHomePageAndShowsTheGroups)
{
    signInAsMain();
    auto *page = new QWidget;
    window->setCentralWidget(page);
    windowControl()->show();
    // The home page holds the pane's controller.
    Lease<HelperController> owner = Registry::shared().leaseNew<HelperController>();
    auto *pane = new HelperPane(page);
    auto *controller = Registry::shared().find<HelperController>();
    ASSERT_NE(controller, nullptr);
    // The pane has to share the leased controller and not put another one in its place.
    EXPECT_EQ(controller, owner.get());
    ASSERT_TRUE(waitUntil([&] { return controller->hasLoaded(); }));
    EXPECT_EQ(videoReads(), 1);
    EXPECT_FALSE(controller->groups().isEmpty());
    settle();
    EXPECT_EQ(pane->findChildren<VideoTile *>().size(), 5);

    // Another showing of the pane uses what was read.
    delete pane;
    // The test's own lease keeps the controller and its groups alive between the two panes, so the
    // new one has its tiles without a second request.
    pane = new HelperPane(page);
    settle();
    EXPECT_EQ(Registry::shared().find<HelperController>(), controller);
    EXPECT_EQ(videoReads(), 1);
    EXPECT_EQ(pane->findChildren<VideoTile *>().size(), 5);

    // The window sizes less 235 in width and 50 in height give panes of 1083 by 670 and 1685 by
    // 1030.
    for (QSize size : {QSize(1318 - 235, 720 - 50), QSize(1920 - 235, 1080 - 50)}) {
        pane->resize(size);
        settle();
        saveShot(pane, QStringLiteral("helper_pane_%1x%2").arg(size.width()).arg(size.height()));
    }
}

TEST_F(HelperPaneTest, FailedReadKeepsTheHeaderAndShowsNoVideos)
{
    signInAsMain();
    // Added before the pane exists, so that its first read already meets the fault.
    faults().add(QStringLiteral("/teaching/video/list"), standin::Fault::httpStatus(500), 3);
    auto *page = new QWidget;
    window->setCentralWidget(page);
    auto *pane = new HelperPane(page);
    auto *controller = Registry::shared().find<HelperController>();
    // hasLoaded() turns true after a failed read too; it says that the read has ended, not that
    // there are videos.
    ASSERT_TRUE(waitUntil([&] { return controller->hasLoaded(); }));
    settle();
    EXPECT_TRUE(controller->groups().isEmpty());
    EXPECT_TRUE(pane->findChildren<VideoTile *>().isEmpty());
    // isVisibleTo() asks whether the button would show along with the pane, so the answer holds
    // even if the window itself is not on screen.
    EXPECT_TRUE(pane->manualButton()->isVisibleTo(pane));
    EXPECT_TRUE(pane->serviceButton()->isVisibleTo(pane));
}

TEST_F(HelperPaneTest, CoverOpensOnlyWebAddresses)
{
    struct Case
    {
        QString url;
        bool opens;
    };
    const Case cases[] = {
        {QStringLiteral("https://example.com/video/1.mp4"), true},
        {QStringLiteral("http://example.com/video/2.mp4"), true},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QString(), false},
    };
    auto *page = new QWidget;
    window->setCentralWidget(page);
    windowControl()->show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        // The list of opened addresses grows over the cases, so only the difference made by this
        // click is compared.
        const qsizetype before = openedUrls().size();
        auto *tile = new VideoTile(video("A", "a1", c.url), page);
        tile->show();
        QTest::mouseClick(tile->cover(), Qt::LeftButton);
        EXPECT_EQ(openedUrls().size() - before, c.opens ? 1 : 0);
        delete tile;
    }
}

} // namespace
} // namespace vantrel::test
