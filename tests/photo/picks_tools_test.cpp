// The floating tools of the picks tab, as a person sees them in the
// smallest window, with the drawer open and closed.
#include "project/project_page_fixture.h"

#include "page/photo/selected_pane.h"
#include "support/shown_bars.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

class PicksToolsTest : public ProjectPageFixture
{
};

TEST_F(PicksToolsTest, EveryToolShowsItsWholeTextInTheSmallestWindow)
{
    ProjectPage *page = openAllowedPage(seededProject(QStringLiteral("周小姐 婚纱照（120张已选）")));
    ASSERT_TRUE(page);
    page->controller()->changeIndex(1);
    settle();
    auto *pane = page->findChild<SelectedPane *>();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitFor([pane] { return pane->state() == QStringLiteral("grid"); }, 10000)) << pane->state().toStdString();
    ASSERT_EQ(window->size(), QSize(1318, 720));
    QWidget *tools = pane->tools();
    ASSERT_TRUE(test::seenByUser(tools));
    const QRect inWindow(tools->mapTo(window.get(), QPoint()), tools->size());
    EXPECT_TRUE(window->rect().contains(inWindow));
    const QList<QPushButton *> buttons = tools->findChildren<QPushButton *>();
    ASSERT_EQ(buttons.size(), 3);
    for (QPushButton *button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(test::seenByUser(button));
        // The text with room on both sides, inside the box.
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 16);
        EXPECT_TRUE(tools->rect().contains(button->geometry()));
    }
    savePng(window.get(), QStringLiteral("picks_tools_1318"));
}

} // namespace
} // namespace vantrel::standin
