// The photo tabs of a project (drafts, picks, finals) tell a failed or
// unreadable read of their photos from an empty tab: the failed state with
// its reason in place of the import tile or "客户还没有完成选片~", no export
// on offer, "重新加载" that reads again; and a failed refresh keeps the
// photos shown, with a strip that says so. What counts is what a person
// sees: shown, inside the window.
#include "project/project_page_fixture.h"

#include "controller/photo/photo_tab_controller.h"
#include "controller/photo/selected_controller.h"
#include "page/photo/photo_tab_pane.h"
#include "page/photo/selected_pane.h"
#include "page/photo/wait_select_pane.h"
#include "widget/read_failed_view.h"

#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

namespace vantrel::standin {
namespace {

bool tabSeen(const QWidget *widget)
{
    if (!widget || !widget->isVisible() || widget->width() <= 0 || widget->height() <= 0)
        return false;
    const QWidget *top = widget->window();
    return top->rect().contains(widget->mapTo(top, widget->rect().center()));
}

ReadFailedView *tabSeenFailure(QWidget *pane, const QString &name = QStringLiteral("readFailedView"))
{
    for (ReadFailedView *view : pane->findChildren<ReadFailedView *>(name))
        if (tabSeen(view))
            return view;
    return nullptr;
}

// A widget of that object name, or a label of that text, that a person sees.
bool tabSeesEmpty(QWidget *pane, const QString &nameOrText)
{
    for (QWidget *w : pane->findChildren<QWidget *>(nameOrText))
        if (tabSeen(w))
            return true;
    for (QLabel *label : pane->findChildren<QLabel *>())
        if (tabSeen(label) && label->text() == nameOrText)
            return true;
    return false;
}

struct TabCase
{
    const char *name;
    QString project;
    int index;
    // The read of the tab's photos.
    QString path;
    // What the tab's empty state shows, which a failed read must not.
    QString empty;
    std::function<QWidget *(ProjectPage *)> pane;
    std::function<PhotoTabController *(QWidget *)> tab;
    std::function<QString(QWidget *)> state;
};

QList<TabCase> tabCases()
{
    return {
        {"drafts", QStringLiteral("周小姐 婚纱照（120张已选）"), 0, QStringLiteral("/photo/draft/list/all"),
         QStringLiteral("draftsAddTile"), [](ProjectPage *p) -> QWidget * { return p->findChild<WaitSelectPane *>(); },
         [](QWidget *w) -> PhotoTabController * { return static_cast<WaitSelectPane *>(w)->controller(); },
         [](QWidget *w) { return static_cast<WaitSelectPane *>(w)->state(); }},
        {"picks", QStringLiteral("周小姐 婚纱照（120张已选）"), 1, QStringLiteral("/photo/draft/list/select"),
         QStringLiteral("客户还没有完成选片~"), [](ProjectPage *p) -> QWidget * { return p->findChild<SelectedPane *>(); },
         [](QWidget *w) -> PhotoTabController * { return static_cast<SelectedPane *>(w)->controller(); },
         [](QWidget *w) { return static_cast<SelectedPane *>(w)->state(); }},
        {"finals", QStringLiteral("郑小姐 写真（精修中）"), 2, QStringLiteral("/photo/final/list"),
         QStringLiteral("finalsEmpty"), [](ProjectPage *p) -> QWidget * { return p->findChild<FinalPane *>(); },
         [](QWidget *w) -> PhotoTabController * { return static_cast<FinalPane *>(w)->controller(); },
         [](QWidget *w) { return static_cast<FinalPane *>(w)->state(); }},
    };
}

void PrintTo(const TabCase &c, std::ostream *out)
{
    *out << c.name;
}

class PhotoTabReadsTest : public ProjectPageFixture, public testing::WithParamInterface<TabCase>
{
protected:
    QWidget *openTab(const TabCase &c, const Project &project)
    {
        ProjectPage *page = openAllowedPage(project);
        if (!page)
            return nullptr;
        page->controller()->changeIndex(c.index);
        QWidget *pane = nullptr;
        EXPECT_TRUE(waitFor([&] { return (pane = c.pane(page)) && c.state(pane) != QStringLiteral("loading"); }, 10000));
        return pane;
    }
};

TEST_P(PhotoTabReadsTest, AFailedOrUnreadableReadShowsTheFailureNeverTheEmptyTab)
{
    const TabCase &c = GetParam();
    const Project project = seededProject(c.project);
    const struct
    {
        const char *how;
        Fault fault;
        QString reason;
    } faultsTried[] = {{"503", Fault::httpStatus(503), QStringLiteral("系统繁忙")},
                       // One photo the record cannot read fails the whole read.
                       {"one bad photo", Fault::successWith(R"([{"id": 7, "originalName": "a.jpg"}, {"id": "x"}])"),
                        CallStatus::malformedMessage()}};
    for (const auto &f : faultsTried) {
        SCOPED_TRACE(f.how);
        faults().add(c.path, f.fault);
        QWidget *pane = openTab(c, project);
        ASSERT_TRUE(pane);
        ASSERT_EQ(c.state(pane), QStringLiteral("failed"));
        ReadFailedView *failed = tabSeenFailure(pane);
        ASSERT_TRUE(failed);
        EXPECT_EQ(failed->reason(), f.reason);
        EXPECT_FALSE(tabSeesEmpty(pane, c.empty)) << c.empty.toStdString();
        // No tool of the tab is on offer: an export would write what was not read.
        EXPECT_FALSE(tabSeen(pane->findChild<QWidget *>(QStringLiteral("photoTabTools"))));
        savePng(pane->window(), QStringLiteral("photo_tab_failed_%1_%2").arg(QString::fromLatin1(c.name), QString::fromLatin1(f.how).replace(' ', '_')));

        // "重新加载" reads again; the photos take the failure's place.
        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(tabSeen(again));
        again->click();
        ASSERT_TRUE(waitFor([&] { return c.state(pane) == QStringLiteral("grid"); }, 10000)) << c.state(pane).toStdString();
        EXPECT_FALSE(tabSeenFailure(pane));
        closePage();
        settle();
    }
}

TEST_P(PhotoTabReadsTest, AFailedRefreshKeepsThePhotosShownAndSaysSo)
{
    const TabCase &c = GetParam();
    QWidget *pane = openTab(c, seededProject(c.project));
    ASSERT_TRUE(pane);
    ASSERT_EQ(c.state(pane), QStringLiteral("grid"));
    PhotoTabController *tab = c.tab(pane);
    const int shown = tab->count();
    ASSERT_GT(shown, 0);

    faults().add(c.path, Fault::notJson());
    tab->refreshPhotos();
    ASSERT_TRUE(waitFor([&] { return tab->failure().has_value(); }));
    EXPECT_EQ(c.state(pane), QStringLiteral("grid"));
    EXPECT_EQ(tab->count(), shown);
    ReadFailedView *strip = tabSeenFailure(pane, QStringLiteral("photoReadFailedStrip"));
    ASSERT_TRUE(strip) << "the failed refresh is not told";
    EXPECT_EQ(strip->reason(), CallStatus::malformedMessage());

    strip->findChild<QPushButton *>(QStringLiteral("readFailedRetry"))->click();
    ASSERT_TRUE(waitFor([&] { return !tab->failure().has_value(); }));
    EXPECT_FALSE(tabSeenFailure(pane, QStringLiteral("photoReadFailedStrip")));
    EXPECT_EQ(tab->count(), shown);
}

std::string tabCaseName(const testing::TestParamInfo<TabCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Tabs, PhotoTabReadsTest, testing::ValuesIn(tabCases()), tabCaseName);

// The picks' tools refuse while the picks could not be read.
TEST_F(ProjectPageFixture, PicksToolsRefuseAfterAFailedRead)
{
    faults().add(QStringLiteral("/photo/draft/list/select"), Fault::httpStatus(503));
    ProjectPage *page = openAllowedPage(seededProject(QStringLiteral("周小姐 婚纱照（120张已选）")));
    ASSERT_TRUE(page);
    page->controller()->changeIndex(1);
    SelectedPane *pane = nullptr;
    ASSERT_TRUE(waitFor([&] { return (pane = page->findChild<SelectedPane *>()) && pane->state() == QStringLiteral("failed"); }));
    pane->controller()->setPermissionTest([](PermissionKey) { return true; });
    takeInfoBars();
    EXPECT_FALSE(pane->controller()->checkTool(SelectedController::Tool::exportExcel));
    EXPECT_EQ(takeInfoBars(), QStringList{QStringLiteral("失败：|已选照片未能读取，请重新加载")});
}

} // namespace
} // namespace vantrel::standin
