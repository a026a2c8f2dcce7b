// The visitors' footprint list as a person meets it with the pointer: a
// sharer's name is a link, underlined while the pointer is on it, with the
// hand over every card.

#include "support/service_fixture.h"

#include "controller/photog_home/footprint_list.h"
#include "page/photog_home/footprint_dialogs.h"

#include <QApplication>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace vantrel;

namespace {

class FootprintLinksTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        signInAsMain();
        dialog = std::make_unique<UserFootprintDialog>();
        dialog->show();
        ASSERT_TRUE(waitFor([this] { return !dialog->list()->prints().isEmpty(); })) << "no footprints arrived";
        ASSERT_TRUE(waitFor([this] { return dialog->view()->model()->rowCount() > 0; }));
    }

    void TearDown() override
    {
        dialog.reset();
        ServiceFixture::TearDown();
    }

    QWidget *viewport() const { return dialog->view()->viewport(); }

    void moveTo(const QPoint &pos)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(pos), viewport()->mapToGlobal(QPointF(pos)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(viewport(), &move);
    }

    QImage shot() const { return viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // A pixel drawn (mostly) in the accent green over the dark cards.
    static bool accentish(QRgb pixel)
    {
        return qGreen(pixel) - std::max(qRed(pixel), qBlue(pixel)) > 60;
    }

    // The box of the accent pixels of the first card row that has any: the
    // first sharer's name on screen (the only accent text of the cards).
    static std::optional<QRect> accentBox(const QImage &image)
    {
        QRect box;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (accentish(image.pixel(x, y))) {
                    // Only the first name: stop at the first card row that has one.
                    if (!box.isNull() && y > box.bottom() + 30)
                        return box;
                    box = box.isNull() ? QRect(x, y, 1, 1) : box.united(QRect(x, y, 1, 1));
                }
        return box.isNull() ? std::nullopt : std::optional<QRect>(box);
    }

    // Whether a row of `image` within `box` (and just below it) is a line
    // of accent pixels across most of the box: the underline.
    static bool underlined(const QImage &image, const QRect &box)
    {
        for (int y = box.top(); y <= std::min(image.height() - 1, box.bottom() + 3); ++y) {
            int run = 0;
            for (int x = box.left(); x <= box.right(); ++x)
                run += accentish(image.pixel(x, y)) ? 1 : 0;
            if (run >= box.width() * 8 / 10)
                return true;
        }
        return false;
    }

    std::unique_ptr<UserFootprintDialog> dialog;
};

TEST_F(FootprintLinksTest, TheSharersNameIsUnderlinedOnlyWhileThePointerIsOnIt)
{
    const QImage resting = shot();
    const std::optional<QRect> name = accentBox(resting);
    ASSERT_TRUE(name) << "no sharer's name is shown on the first cards";
    EXPECT_FALSE(underlined(resting, *name)) << "the name is underlined before the pointer reaches it";

    moveTo(name->center());
    const QImage hovered = shot();
    EXPECT_TRUE(underlined(hovered, *name)) << "the name under the pointer is not underlined";
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);

    // Onto the card beside the name: the card keeps the hand, the name its plain look.
    moveTo(QPoint(name->left() - 60, name->center().y()));
    EXPECT_FALSE(underlined(shot(), *name)) << "the underline stays after the pointer left the name";
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);

    // Out of the list: nothing stays underlined.
    moveTo(name->center());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(viewport(), &leave);
    EXPECT_FALSE(underlined(shot(), *name)) << "the underline stays after the pointer left the list";
}

TEST_F(FootprintLinksTest, OnlyTheCardsShowTheHand)
{
    const QRect first = dialog->view()->visualRect(dialog->view()->model()->index(0, 0));
    // The first row is a day label: no card, no hand.
    ASSERT_FALSE(dialog->view()->model()->index(0, 0).data(FootprintRowsModel::LabelRole).toString().isEmpty());
    moveTo(first.center());
    EXPECT_EQ(viewport()->cursor().shape(), Qt::ArrowCursor);
    const std::optional<QRect> name = accentBox(shot());
    ASSERT_TRUE(name);
    moveTo(QPoint(name->left() - 60, name->top() - 20));
    EXPECT_EQ(viewport()->cursor().shape(), Qt::PointingHandCursor);
}

} // namespace
