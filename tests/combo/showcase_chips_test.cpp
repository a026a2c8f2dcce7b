// The tag chips of the package and portfolio lists as a person sees them
// while choosing: each chip reads its tag, and only the chosen one is drawn
// in the accent colour, also after the chips were refreshed in place.

#include "support/service_fixture.h"

#include "controller/combo/showcase_list_controller.h"
#include "page/combo/combo_pane.h"
#include "page/portfolio/portfolio_pane.h"

#include <QApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace vantrel;

namespace {

class ShowcaseChipsTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
    }

    // The chips shown, in their order.
    static QList<QPushButton *> chipsOf(QWidget *pane, const QString &name)
    {
        QList<QPushButton *> shown;
        for (QPushButton *chip : pane->findChildren<QPushButton *>(name + QStringLiteral("TagChip")))
            if (chip->isVisibleTo(pane))
                shown << chip;
        std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) {
            return a->y() != b->y() ? a->y() < b->y() : a->x() < b->x();
        });
        return shown;
    }

    // How many of the chip's pixels are drawn in the accent green.
    static int accentPixels(QWidget *chip)
    {
        const QImage image = chip->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                count += qGreen(p) - std::max(qRed(p), qBlue(p)) > 60 ? 1 : 0;
            }
        return count;
    }
};

TEST_F(ShowcaseChipsTest, OnlyTheChosenTagReadsAsChosen)
{
    for (const bool combos : {true, false}) {
        SCOPED_TRACE(combos ? "packages" : "portfolios");
        std::unique_ptr<ShowcasePane> pane(combos ? static_cast<ShowcasePane *>(new ComboPane) : new PortfolioPane);
        const QString name = combos ? QStringLiteral("combo") : QStringLiteral("portfolio");
        pane->resize(1318, 720);
        pane->show();
        ShowcaseListController *list = pane->listController();
        ASSERT_TRUE(waitFor([list] { return !list->isLoading() && !list->catList().isEmpty(); }));
        // A category with at least two tags beside "全部".
        int cat = -1;
        for (int i = 1; i < list->catList().size() && cat < 0; ++i) {
            bool done = false;
            list->changeCurrent(i, [&done] { done = true; });
            ASSERT_TRUE(waitFor([&done] { return done; }));
            if (list->tagList().size() >= 3)
                cat = i;
        }
        ASSERT_GE(cat, 0) << "no category with two tags in the demo studio";
        ASSERT_TRUE(waitFor([&] { return chipsOf(pane.get(), name).size() == list->tagList().size(); }));

        for (const int chosen : {2, 1, 0}) {
            QList<QPushButton *> chips = chipsOf(pane.get(), name);
            ASSERT_EQ(chips.size(), list->tagList().size());
            chips[chosen]->click();
            ASSERT_TRUE(waitFor([&] { return list->currentTagId() == list->tagList()[chosen].id; }));
            QApplication::processEvents();
            chips = chipsOf(pane.get(), name);
            ASSERT_EQ(chips.size(), list->tagList().size());
            for (int i = 0; i < chips.size(); ++i) {
                EXPECT_EQ(chips[i]->text(), list->tagList()[i].title) << i;
                if (i == chosen)
                    EXPECT_GT(accentPixels(chips[i]), 0) << "the chosen chip " << i << " is not drawn as chosen";
                else
                    EXPECT_EQ(accentPixels(chips[i]), 0) << "chip " << i << " is drawn as chosen, " << chosen << " is";
            }
        }
    }
}

} // namespace
