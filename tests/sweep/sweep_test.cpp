// The screenshot sweep: every pane of the home page, every page pushed from
// it and the dialogs they open, with the stand-in's demo studio, in the
// smallest window (1318 x 720). Each case is one group of screens on one
// signed-in application; a screen that does not open fails its case, and
// every dialog opened is checked to fit the window with one close control.
// The pictures land in build/sweep/, named in the order they were taken.
#include "sweep_fixture.h"

#include "controller/combo/showcase_list_controller.h"
#include "controller/dashboard/dashboard_controller.h"
#include "controller/main/main_controller.h"
#include "controller/project_group/project_group_controller.h"
#include "page/combo/combo_page.h"
#include "page/customer/customer_search_pane.h"
#include "page/home/home_navigation.h"
#include "page/home/home_page.h"
#include "page/portfolio/portfolio_page.h"
#include "page/project/project_page.h"
#include "page/project_group/project_group_page.h"
#include "page/tools/delete_tool_page.h"
#include "page/tools/photo_splitter_tool_page.h"
#include "page/tools/pick/select_page.h"
#include "widget/pane/my_navigation_pane.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/crop/crop_image_dialog.h"

#include <QAbstractButton>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vantrel::test {
namespace {

// One screen reached by clicking a text the user reads.
struct TextStep
{
    const char *name;
    const char *text;
};

class Sweep : public SweepFixture
{
protected:
    // Opens each step's dialog by its text on the screen now on top, one
    // after another, each closed before the next.
    void dialogsByText(const QList<TextStep> &steps)
    {
        for (const TextStep &step : steps) {
            const QString text = QString::fromUtf8(step.text);
            EXPECT_TRUE(dialogShot(QString::fromUtf8(step.name), [&] {
                EXPECT_TRUE(clickText(text)) << "nothing shows " << step.text;
            }));
            closeDialogs();
        }
    }

    // A pane's welcome on its first visit: checked as any dialog, then
    // closed, as the user closes it before going on.
    void closeWelcome(const QString &pane)
    {
        if (QWidget *dialog = topDialog()) {
            checkDialog(dialog, pane + QStringLiteral(" welcome"));
            closeDialogs();
            shoot(pane + QStringLiteral("-closed-welcome"));
        }
    }

    // Chooses every entry of a page's side pane in turn and shoots it.
    void everyEntry(MyNavigationPane *pane, const QString &prefix)
    {
        ASSERT_NE(pane, nullptr);
        for (const int index : pane->indexes()) {
            QWidget *view = pane->viewAt(index);
            auto *button = qobject_cast<QAbstractButton *>(view);
            if (!button && view)
                button = view->findChild<QAbstractButton *>();
            if (!button || !button->isVisible())
                continue;
            clickAt(button, button->rect().center());
            settleScreen();
            shoot(prefix + QString::number(index));
            dumpTexts(prefix + QString::number(index));
        }
    }
};

TEST_F(Sweep, HomePanes)
{
    startSignedIn(Account::owner, QStringLiteral("00home"));
    ASSERT_FALSE(HasFatalFailure());
    shoot(QStringLiteral("dashboard"));
    dumpTexts(QStringLiteral("dashboard"));
    const QStringList labels = MainController::find()->menuLabels();
    for (const QString &label : labels) {
        if (HomeNavigation::isGroupHeader(label) || label == HomeNavigation::dashboard)
            continue;
        SCOPED_TRACE(label.toStdString());
        EXPECT_TRUE(showPane(label)) << "the pane did not open: " << label.toStdString();
        shoot(label);
        dumpTexts(label);
        closeWelcome(label);
    }
}

TEST_F(Sweep, ViewOnlyMemberPanes)
{
    startSignedIn(Account::viewer, QStringLiteral("02viewer"));
    ASSERT_FALSE(HasFatalFailure());
    shoot(QStringLiteral("dashboard"));
    for (const QString &label : MainController::find()->menuLabels()) {
        if (HomeNavigation::isGroupHeader(label) || label == HomeNavigation::dashboard)
            continue;
        SCOPED_TRACE(label.toStdString());
        EXPECT_TRUE(showPane(label)) << "the pane did not open: " << label.toStdString();
        shoot(label);
        closeWelcome(label);
    }
}

TEST_F(Sweep, DashboardTools)
{
    startSignedIn(Account::owner, QStringLiteral("03tools"));
    ASSERT_FALSE(HasFatalFailure());
    dialogsByText({{"filter-tool", "本地分片"}, {"compress-tool", "批量压缩"}, {"watermark-tool", "批量水印"},
                   {"ftp-tool", "FTP工具"}});
    for (const auto &[name, text] : {std::pair{"select-tool", "本地选片"}, std::pair{"delete-tool", "删废片"},
                                     std::pair{"splitter-tool", "照片整理"}}) {
        EXPECT_TRUE(pageShot(QString::fromUtf8(name), [&] { EXPECT_TRUE(clickText(QString::fromUtf8(text))); }));
        dumpTexts(QString::fromUtf8(name));
        EXPECT_TRUE(popPage());
    }
}

TEST_F(Sweep, ProjectPage)
{
    startSignedIn(Account::owner, QStringLiteral("10project"));
    ASSERT_FALSE(HasFatalFailure());
    const DashboardController *dashboard = DashboardController::find();
    ASSERT_TRUE(dashboard && !dashboard->recentProjects().isEmpty());
    ASSERT_TRUE(pageShot(QStringLiteral("page"), [&] { ProjectPage::open(dashboard->recentProjects().first()); }));
    auto *page = qobject_cast<ProjectPage *>(topPage());
    ASSERT_NE(page, nullptr);
    dumpTexts(QStringLiteral("project"));
    everyEntry(page->pane(), QStringLiteral("entry"));
}

TEST_F(Sweep, GroupPage)
{
    startSignedIn(Account::owner, QStringLiteral("20group"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(showPane(QStringLiteral("团体选片")));
    auto *groups = Registry::shared().find<ProjectGroupController>();
    ASSERT_TRUE(groups && !groups->projectGroupList().isEmpty());
    ASSERT_TRUE(pageShot(QStringLiteral("page"), [&] { ProjectGroupPage::open(groups->projectGroupList().first()); }));
    dumpTexts(QStringLiteral("group"));
}

TEST_F(Sweep, ShowcaseEditors)
{
    startSignedIn(Account::owner, QStringLiteral("30showcase"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(showPane(QStringLiteral("套系管理")));
    auto *combos = Registry::shared().find<ComboController>();
    ASSERT_TRUE(combos && !combos->comboList().isEmpty());
    ASSERT_TRUE(pageShot(QStringLiteral("combo-page"), [&] { ComboPage::open(combos->comboList().first()); }));
    dumpTexts(QStringLiteral("combo"));
    EXPECT_TRUE(popPage());
    ASSERT_TRUE(showPane(QStringLiteral("作品管理")));
    auto *portfolios = Registry::shared().find<PortfolioController>();
    ASSERT_TRUE(portfolios && !portfolios->portfolioList().isEmpty());
    ASSERT_TRUE(pageShot(QStringLiteral("portfolio-page"),
                         [&] { PortfolioPage::open(portfolios->portfolioList().first()); }));
    dumpTexts(QStringLiteral("portfolio"));
    EXPECT_TRUE(popPage());
}

TEST_F(Sweep, CustomerPages)
{
    startSignedIn(Account::owner, QStringLiteral("40customer"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(showPane(QStringLiteral("客资管理")));
    dumpTexts(QStringLiteral("customers"));
    ASSERT_TRUE(pageShot(QStringLiteral("search"), [] { CustomerSearchPane::open({}); }));
    dumpTexts(QStringLiteral("customer-search"));
    EXPECT_TRUE(popPage());
}

TEST_F(Sweep, CropPage)
{
    startSignedIn(Account::owner, QStringLiteral("50crop"));
    ASSERT_FALSE(HasFatalFailure());
    QTemporaryDir dir;
    const QString picture = dir.filePath(QStringLiteral("cover.jpg"));
    QImage image(1600, 1000, QImage::Format_RGB32);
    image.fill(QColor(0x4A, 0x7D, 0xB8));
    ASSERT_TRUE(image.save(picture, "JPG"));
    CropImageDialog::Options options;
    options.file = picture;
    options.aspectRatio = 0.75;
    options.ratioChoices = {{QStringLiteral("竖图"), 0.75}, {QStringLiteral("横图"), 1.67}};
    EXPECT_TRUE(dialogShot(QStringLiteral("crop"), [&] { CropImageDialog::open(home(), options, {}); }));
}

} // namespace
} // namespace vantrel::test
