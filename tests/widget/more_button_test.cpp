#include "widget/more_button.h"

#include "page_fixture.h"

#include <QHBoxLayout>
#include <QLabel>

namespace vantrel {
namespace {

using test::PageFixture;
using MoreButtonTest = PageFixture;

// With the application's style sheet (whose buttons carry a wide padding),
// the "more" button keeps its whole box, hovered or not, in a card's row.
TEST_F(MoreButtonTest, KeepsItsWholeBoxUnderTheApplicationsStyleWhenHovered)
{
    auto *card = new QWidget(page.get());
    card->setGeometry(100, 100, 300, 60);
    auto *row = new QHBoxLayout(card);
    row->addWidget(new QLabel(QStringLiteral("待处理档期")), 1);
    auto *more = new MoreButton(card);
    row->addWidget(more);
    card->show();
    settle();
    EXPECT_EQ(more->text(), QStringLiteral("\u22EF"));
    EXPECT_EQ(more->size(), QSize(MoreButton::kSide, MoreButton::kSide));
    const QImage plain = page->grab(QRect(more->mapTo(page.get(), QPoint(0, 0)), more->size())).toImage();

    // The pointer over it, as the style sees it.
    more->setAttribute(Qt::WA_UnderMouse, true);
    more->update();
    settle();
    EXPECT_EQ(more->size(), QSize(MoreButton::kSide, MoreButton::kSide));
    const QImage hovered = page->grab(QRect(more->mapTo(page.get(), QPoint(0, 0)), more->size())).toImage();
    // The box is painted edge to edge, and brighter while hovered.
    const int background = page->grab(QRect(50, 50, 1, 1)).toImage().pixelColor(0, 0).lightness();
    for (const QImage *image : {&plain, &hovered}) {
        const int y = image->height() / 2;
        EXPECT_GT(image->pixelColor(2, y).lightness(), background + 10);
        EXPECT_GT(image->pixelColor(image->width() - 3, y).lightness(), background + 10);
    }
    EXPECT_GT(hovered.pixelColor(2, 2 + hovered.height() / 3).lightness(),
              plain.pixelColor(2, 2 + plain.height() / 3).lightness());
    test::saveShot(page.get(), QStringLiteral("more_button_hovered"));
}

} // namespace
} // namespace vantrel
