/*
 * Checks how the running build is compared with a published one, which download addresses are
 * opened, and what the version dialog and tab show while no newer build is known. For the
 * comparison a stored value goes through StoredSettings::runningBuild into
 * HomeController::isNewer, without a widget. The other tests read their results from the fixture's
 * browser, its info bars and the labels on screen.
 */
#include "dialog_fixture.h"

#include "page/setting/setting_dialog.h"
#include "controller/home/home_controller.h"
#include "page/setting/version_check.h"
#include "page/setting/version_dialog.h"
#include "page/setting/version_setting.h"
#include "platform/stored_settings.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace vantrel {
namespace {

using VersionTest = test::DialogFixture;
using Json = nlohmann::ordered_json;

// Returns an optional so that a row can put std::nullopt in the same place for an unknown latest
// version. The build number is the one field that differs between rows.
std::optional<Version> latest(qint64 build)
{
    Version v;
    v.version = build;
    v.versionName = QStringLiteral("2.1.0");
    v.downUrl = QStringLiteral("https://example.com/vantrel.dmg");
    return v;
}

TEST_F(VersionTest, ANewerBuildIsOneAboveTheStoredRunningBuild)
{
    struct Row
    {
        const char *name;
        std::optional<Json> stored;
        std::optional<Version> latest;
        bool newer;
    };
    // The text "100", the same text with spaces and the integer 100 all count as build 100. An
    // unreadable or absent build gives false even against 101; were it taken as 0, those rows
    // would report a newer version.
    const Row rows[] = {
        {"running older", Json("100"), latest(101), true},
        {"running the latest", Json("100"), latest(100), false},
        {"running newer than published", Json("100"), latest(99), false},
        {"latest unknown", Json("100"), std::nullopt, false},
        {"stored as an integer", Json(100), latest(101), true},
        {"stored with spaces", Json(" 100 "), latest(101), true},
        {"stored text unreadable", Json("v1.0"), latest(101), false},
        {"nothing stored", std::nullopt, latest(101), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store().remove(StoredKeys::version);
        if (row.stored)
            store().setValue(StoredKeys::version, *row.stored);
        EXPECT_EQ(HomeController::isNewer(StoredSettings::runningBuild(&store()), row.latest), row.newer);
    }
}

TEST_F(VersionTest, DownloadOpensOnlyWebAddresses)
{
    struct Row
    {
        const char *address;
        bool opened;
    };
    const Row rows[] = {
        {"https://example.com/vantrel-2.1.0.dmg", true},
        {"http://example.com/vantrel.dmg", true},
        {"file:///Applications/Vantrel.app", false},
        {"javascript:alert(1)", false},
        {"smb://server/share/vantrel.dmg", false},
        {"/tmp/vantrel.dmg", false},
        {"", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.address);
        // The list of opened addresses grows over the rows, so each row is measured against the
        // count before it.
        const int before = browser->opened().size();
        EXPECT_EQ(VersionCheck::openDownload(QString::fromUtf8(row.address)), row.opened);
        EXPECT_EQ(browser->opened().size(), before + (row.opened ? 1 : 0));
        EXPECT_EQ(infoBarTitles().contains(QStringLiteral("无法打开下载地址")), !row.opened);
        // A bar left over from one refused address would satisfy the title check of the next, so
        // the bars are dismissed before the row ends.
        for (InfoBar *bar : host->infoBarLayer()->findChildren<InfoBar *>())
            bar->dismiss();
        settle();
    }
}

TEST_F(VersionTest, WithoutANewerVersionTheDialogOffersToCheckAgain)
{
    auto *dialog = new VersionDialog;
    const DialogHandle handle = ViewUtil::showMyDialog(page.get(), dialog);
    settle();
    EXPECT_FALSE(dialog->showsUpdate());
    QStringList texts;
    // Labels hidden inside the dialog are left out, so a text counts only if the user could read
    // it once the dialog is on screen.
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        if (label->isVisibleTo(dialog))
            texts.append(label->text());
    EXPECT_TRUE(texts.contains(QStringLiteral("当前版本v2.0.3")));
    EXPECT_TRUE(texts.contains(QStringLiteral("更新版本，立即体验新功能")));

    QTest::mouseClick(dialog->checkButton(), Qt::LeftButton);
    settle();
    // With no newer version known, the click on the check button ends with the dialog closed.
    EXPECT_FALSE(handle.isOpen());
}

TEST_F(VersionTest, VersionTabShowsTheRunningVersionWithoutADotWhenNothingNewerIsKnown)
{
    auto *dialog = new SettingDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    dialog->showTab(3);
    settle();
    EXPECT_FALSE(dialog->versionSetting()->showsDot());
    EXPECT_NE(dialog->versionSetting()->findChild<QLabel *>(), nullptr);
    EXPECT_EQ(dialog->versionSetting()->findChild<QLabel *>()->text(), QStringLiteral("当前版本：2.0.3"));
}

} // namespace
} // namespace vantrel
