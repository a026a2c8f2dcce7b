// The storage figures: the bar's share and colour, the usage line, and the
// pane's note on what takes storage.
#include "home_fixture.h"

#include "controller/home/home_controller.h"
#include "demo_data.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "widget/theme.h"
#include "page/storage/storage_bar.h"
#include "page/storage/storage_pane.h"
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>

namespace vantrel::test {
namespace {

// Each row sends the same two figures through percent() and through a drawn bar, so the
// arithmetic, the colour and the painted pixels are checked against one table.
TEST(StorageBarFigures, ShareIsCappedAndFullWhenUsedWithoutAQuota)
{
    struct Case
    {
        const char *name;
        // Used and quota count in KB: 500 MB is 500 * 1024 = 512000 and 10 GB is 10 * 1024 * 1024
        // = 10485760, which gives 4.8828125 percent.
        qint64 used;
        qint64 quota;
        double percent;
        // Red starts strictly above 80 percent: 80 of 100 keeps the accent colour, 805 of 1000
        // turns red. A quota of 0 can't be divided by, so the table fixes its results: 100 with
        // storage in use, 0 with none.
        bool red;
    };
    const Case cases[] = {
        {"500 MB of 10 GB", 512000, 10485760, 4.8828125, false},
        {"exactly 80 %", 80, 100, 80, false},
        {"80.5 %", 805, 1000, 80.5, true},
        {"more used than the quota", 300, 200, 100, true},
        {"a quota of 0 with storage in use", 1024, 0, 100, true},
        {"nothing used of a quota of 0", 0, 0, 0, false},
        {"nothing used of a quota", 0, 1024, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(StorageBar::percent(c.used, c.quota), c.percent);
        StorageBar bar({});
        bar.setFigures(c.used, c.quota);
        EXPECT_EQ(bar.barColor(), c.red ? Theme::error() : Theme::accent());
        // The bar's right end, as drawn: filled in the bar's colour only
        // when the share is full.
        bar.resize(200, bar.sizeHint().height());
        bar.show();
        // Delivers the pending show and resize events, so the grab sees the bar at its final 200
        // pixels.
        QCoreApplication::processEvents();
        const QImage shot = bar.grab().toImage();
        // Counted back from the shot's own width and height, four pixels in and two up, so the
        // sample lies near the end of the bar. On a 200 pixel bar a share of 80.5 percent ends at
        // about 161, well short of it.
        const QColor end = shot.pixelColor(shot.width() - 4, shot.height() - 2);
        // An exact comparison is fine here, since percent is the literal from the table and not a
        // computed value.
        if (c.percent == 100)
            EXPECT_EQ(end.rgb(), bar.barColor().rgb());
        else {
            // For the 80.5 percent row this is the real check: the bar is red, yet its end must
            // not be.
            EXPECT_NE(end.rgb(), Theme::error().rgb());
        }
    }
}

TEST(StorageBarFigures, UsageLineInTheUnitsOfTheSize)
{
    // The text steps up by 1024: 512000 KB is 500.0MB, 10485760 KB is 10.0GB. Below, 2147483648 KB
    // is 2^31, or two times the 2^30 KB in a terabyte.
    EXPECT_EQ(StorageBar::usageText(512000, 10485760), QStringLiteral("已用 500.0MB / 共 10.0GB"));
    EXPECT_TRUE(StorageBar::usageText(0, 2147483648LL).endsWith(QStringLiteral("TB")));
}

class StoragePaneTest : public HomeFixture
{
protected:
    // The pane on the main account's home page, shown at the smallest
    // window's size; its figures come with the account.
    StoragePane *openPane()
    {
        // The session has to exist before the controller is made, as its figures belong to the
        // signed-in account.
        signInAsMain();
        auto *page = new QWidget;
        window->setCentralWidget(page);
        home = Registry::shared().emplace<HomeController>(page, 15);
        auto *pane = new StoragePane(page);
        pane->resize(1318 - 235, 720 - 50);
        windowControl()->show();
        // An ASSERT can't be used in a function that returns a value, so a timeout is only
        // recorded here and the pane is returned all the same. That is why the tests check
        // storage() again with ASSERT_GT before they go on.
        EXPECT_TRUE(waitUntil([this] { return home->storage() > 0; }));
        return pane;
    }

    // Null until openPane() has run.
    HomeController *home = nullptr;
};

TEST_F(StoragePaneTest, FollowsTheControllerAndExplainsWhatCounts)
{
    StoragePane *pane = openPane();
    ASSERT_GT(home->storage(), 0);
    settle();
    // The expected text is built from the controller's present figures, so the test doesn't depend
    // on the amounts in the demo data.
    EXPECT_EQ(pane->bar()->text(), StorageBar::usageText(home->storageUsed(), home->storage()));

    QTest::mouseClick(pane->detailLink(), Qt::LeftButton);
    settle();
    OverlayHost *host = ViewUtil::hostFor(pane);
    ASSERT_EQ(host->count(), 1);
    auto *dialog = qobject_cast<CommonDialog *>(host->dialog(host->topmost()));
    // The cast yields null for a dialog of another type, and the lines below dereference it.
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("哪些内容会占用存储空间？"));
    QPushButton *ok = nullptr;
    // The button is found by its label, so a changed text fails at the ASSERT below and not as a
    // null click.
    for (QPushButton *button : dialog->findChildren<QPushButton *>())
        if (button->text() == QStringLiteral("我知道了"))
            ok = button;
    ASSERT_NE(ok, nullptr);
    saveShot(window, QStringLiteral("storage_detail"));
    QTest::mouseClick(ok, Qt::LeftButton);
    settle();
    EXPECT_EQ(host->count(), 0);
}

TEST_F(StoragePaneTest, AQuotaFilledByUploadsShowsFull)
{
    StoragePane *pane = openPane();
    ASSERT_GT(home->storage(), 0);
    // Read before the quota changes, since both the new quota and the later expectations are
    // counted from it.
    const qint64 before = home->storageUsed();
    // Room for two photos of 500 KB, which the uploads fill.
    standIn().database().exec(QStringLiteral("UPDATE studios SET storage = ? WHERE id = ?"),
                              {before + 1000, standin::DemoData::studioId});
    const qint64 pid = postJson(QStringLiteral("/project/create"), nlohmann::ordered_json{{"title", "满"}}, &mainSession())
                           .json()["data"]["id"]
                           .get<qint64>();
    QStringList answers;
    // Sizes are posted in bytes: 500 * 1024 is 500 KB, against a quota that counts in KB. Only the
    // answer codes are collected, so a refusal doesn't end the loop.
    for (int n = 0; n < 3; ++n)
        answers << postForm(QStringLiteral("/photo/draft/create"),
                            {{"pid", QString::number(pid)},
                             {"key", QStringLiteral("draft/%1/full%2-160x107-.jpg").arg(pid).arg(n)},
                             {"name", QStringLiteral("F_%1.JPG").arg(n)},
                             {"size", QString::number(500 * 1024)}},
                            &mainSession())
                       .code();
    // The room is 1000 KB. The first two photos bring it to 500 and then exactly 1000, which is
    // still accepted; the third would need 1500 and is refused with 1001.
    EXPECT_EQ(answers, (QStringList{"0000", "0000", "1001"}));
    bus().emitEvent(Events::storageUpdated);
    ASSERT_TRUE(waitUntil([this, before] { return home->storageUsed() == before + 1000; }));
    settle();
    EXPECT_EQ(home->storage(), before + 1000);
    // Quota and use are now the same number, so the line shows one amount twice and the bar stands
    // at 100.
    EXPECT_EQ(pane->bar()->text(), StorageBar::usageText(before + 1000, before + 1000));
    EXPECT_DOUBLE_EQ(pane->bar()->value(), 100);
}

TEST_F(StoragePaneTest, ScreensAtBothSizes)
{
    signInAsMain();
    auto *page = new QWidget;
    window->setCentralWidget(page);
    // This local hides the fixture's member of the same name, which stays null in this test.
    auto *home = Registry::shared().emplace<HomeController>(page, 15);
    auto *pane = new StoragePane(page);
    // The account's own figures first, so they can't arrive over the ones shown.
    ASSERT_TRUE(waitUntil([home] { return home->storage() > 0; }));
    settle();
    // Fixed figures make the pictures independent of the demo account: 500 MB of 10 GB, a bar just
    // under 5 percent full.
    pane->bar()->setFigures(512000, 10485760);
    windowControl()->show();
    for (QSize size : {QSize(1318, 720), QSize(1920, 1080)}) {
        pane->resize(size);
        settle();
        // The size goes into the name, as in storage_pane_1318x720, so the second picture doesn't
        // replace the first.
        saveShot(pane, QStringLiteral("storage_pane_%1x%2").arg(size.width()).arg(size.height()));
    }
}

} // namespace
} // namespace vantrel::test
