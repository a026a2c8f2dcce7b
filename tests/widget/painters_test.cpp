/*
 * Draws the painters and badges into small transparent images and checks single pixels, edges and
 * bounds. A pixel counts as drawn above one shared alpha threshold, on which the bounds, edge and
 * run helpers rest. The MeasureSize tests run the event loop instead and count the reports that a
 * callback receives. The last test asserts nothing: it lays the painted widgets out on a dark
 * sheet and saves a shot to look at.
 */
#include "widget/measure_size.h"
#include "widget/painters/disable_bg_painter.h"
#include "widget/painters/my_radius_tab_indicator.h"
#include "widget/painters/slanted_rectangle_container.h"
#include "widget/painters/slanted_rectangle_painter_for_fast.h"
#include "widget/painters/slanted_rectangle_painter_for_group.h"
#include "widget/painters/triangle_painter.h"

#include "look.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace vantrel {
namespace {

QImage canvas(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, so without this fill the alpha checks would read
    // garbage as paint.
    image.fill(Qt::transparent);
    return image;
}

bool painted(const QImage &image, int x, int y)
{
    // Alpha runs to 255, so faint antialiasing counts as bare. In a hatch whose strokes have alpha
    // 26, a pixel needs about a third of its area covered to pass 8.
    return qAlpha(image.pixel(x, y)) > 8;
}

// The smallest rectangle that holds every painted pixel.
QRect paintedBounds(const QImage &image)
{
    // Starts null, and uniting a null rectangle with a pixel gives that pixel. An image with no
    // paint therefore returns a null rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (painted(image, x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

// The last painted column of a row; -1 when the row is empty.
int rightEdge(const QImage &image, int y)
{
    for (int x = image.width() - 1; x >= 0; --x)
        if (painted(image, x, y))
            return x;
    return -1;
}

// Runs of painted pixels met along the main diagonal, which crosses every
// hatch stroke at right angles: where each starts and ends.
QList<QPair<int, int>> runsAlongDiagonal(const QImage &image)
{
    QList<QPair<int, int>> runs;
    // Uses t as both column and row, so the image must be at least as high as it is wide.
    for (int t = 0; t < image.width(); ++t) {
        if (!painted(image, t, t))
            continue;
        // A pixel next to the last run lengthens it. Painted pixels 3, 4, 5 and 18 give the runs
        // (3, 5) and (18, 18).
        if (!runs.isEmpty() && runs.last().second == t - 1)
            runs.last().second = t;
        else
            runs.append({t, t});
    }
    return runs;
}

QImage hatch(int side)
{
    QImage image = canvas(side, side);
    QPainter painter(&image);
    painter.setClipRect(image.rect());
    DisableBgPainter::paint(painter, image.size());
    return image;
}

TEST(DisableBgPainterTest, HatchCoversTheBoxWithEvenStrokes)
{
    for (const int side : {40, 100, 130}) {
        SCOPED_TRACE(side);
        const QImage image = hatch(side);
        // Strokes 30 apart along an edge lie 30/√2, about 21.2, apart across the stroke, which is
        // 15 columns on the diagonal. Side 100 must then show at least 100 / 15 - 1 = 5 runs and
        // side 40 at least one, so first() and last() below have an entry.
        const auto runs = runsAlongDiagonal(image);
        // Strokes 30 apart across a 45° hatch meet the diagonal every 15.
        ASSERT_GE(runs.size(), side / 15 - 1);
        for (qsizetype i = 1; i < runs.size(); ++i) {
            EXPECT_NEAR(runs[i].first - runs[i - 1].first, 15, 1) << i;
            EXPECT_GT(runs[i].first, runs[i - 1].second + 1) << "strokes run together at " << i;
        }
        // No bare corner: the strokes reach both ends of the box.
        EXPECT_LT(runs.first().first, 15);
        EXPECT_GT(runs.last().second, side - 16);
        // White at 10 % where a stroke lies, the same wherever strokes meet
        // the edges; the main one crosses the centre.
        EXPECT_NEAR(qAlpha(image.pixel(side / 2, side / 2)), 26, 2);
        // Two overlapping layers of 10 % white would give about 19 %, alpha 48, so a ceiling of 28
        // shows that no pixel is painted twice.
        int strongest = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                strongest = qMax(strongest, qAlpha(image.pixel(x, y)));
        EXPECT_LE(strongest, 28);
    }
}

TEST(PaintersTest, TrianglePointsDownFromTheTopEdge)
{
    QImage image = canvas(30, 12);
    QPainter painter(&image);
    TrianglePainter::paint(painter, image.size());
    painter.end();
    EXPECT_EQ(image.pixel(15, 1), QColor::fromRgba(0xFF00F55F).rgba());
    EXPECT_EQ(qAlpha(image.pixel(1, 10)), 0);
    EXPECT_EQ(qAlpha(image.pixel(28, 10)), 0);
    EXPECT_GT(qAlpha(image.pixel(15, 10)), 0);
}

TEST(PaintersTest, FastBadgeWidensDownwardsAndGroupBadgeUpwards)
{
    QImage fast = canvas(46, 18);
    {
        QPainter painter(&fast);
        SlantedRectanglePainterForFast::paint(painter, fast.size());
    }
    // Bounds equal to the canvas mean that paint reaches each of the four sides, even though a
    // corner may stay bare.
    EXPECT_EQ(paintedBounds(fast), fast.rect());
    // The right edge leans out below and is rounded in at the top.
    EXPECT_FALSE(painted(fast, 45, 0));
    EXPECT_GE(rightEdge(fast, 13) - rightEdge(fast, 2), 3);
    for (int y = 0; y < 18; ++y)
        EXPECT_TRUE(painted(fast, 0, y)) << y;
    // Green on the left towards blue on the right (0x00F6C7 to 0x0087E9).
    const QColor left = fast.pixelColor(1, 9);
    const QColor right = fast.pixelColor(42, 9);
    // Between the two named colours green falls from 246 to 135 and blue rises from 199 to 233, so
    // comparing the direction is enough.
    EXPECT_GT(left.green(), right.green());
    EXPECT_LT(left.blue(), right.blue());

    QImage group = canvas(100, 24);
    {
        QPainter painter(&group);
        SlantedRectanglePainterForGroup::paint(painter, group.size());
    }
    EXPECT_EQ(paintedBounds(group), group.rect());
    EXPECT_TRUE(painted(group, 99, 0));
    EXPECT_GE(rightEdge(group, 1) - rightEdge(group, 22), 4);
    // Black at 70 %.
    const QColor shade = group.pixelColor(50, 12);
    EXPECT_EQ(shade.red() + shade.green() + shade.blue(), 0);
    EXPECT_NEAR(shade.alpha(), 179, 1);
}

TEST(PaintersTest, OnlyStandardProjectsGetTheGroupBadge)
{
    // The group look is a dark shade, the fast look a green-blue gradient.
    for (const auto &[type, group] : {std::pair{1, true}, {2, false}, {3, false}}) {
        SCOPED_TRACE(type);
        SlantedRectangleContainer badge(46, 18, new QLabel, type);
        EXPECT_EQ(badge.size(), QSize(46, 18));
        QImage image = canvas(46, 18);
        // DrawChildren without DrawWindowBackground leaves the image transparent wherever the
        // badge paints nothing. With a background filled in, rightEdge() would return 45 for each
        // row and the slant could not be seen.
        badge.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const QColor inside = image.pixelColor(4, 9);
        // Guards the colour test below: an unpainted pixel also has green and blue at 0 and would
        // pass for the group look.
        EXPECT_GT(inside.alpha(), 150);
        EXPECT_EQ(inside.green() < 40 && inside.blue() < 40, group) << inside.name(QColor::HexArgb).toStdString();
        // Only the fast badge leans out at its lower right.
        EXPECT_EQ(rightEdge(image, 15) > rightEdge(image, 2), !group);
    }
}

TEST(PaintersTest, TabPillReachesBeyondTheTabAndTheClipIsTheBottomStrip)
{
    const QRectF tab(100, 0, 60, 48);
    QImage pill = canvas(260, 48);
    {
        QPainter painter(&pill);
        MyRadiusTabIndicator().paint(painter, tab);
    }
    // 12 beyond each side, 9 below the top and 11 above the bottom.
    const QRect bounds = paintedBounds(pill);
    // The tab spans columns 100 to 159, so the pill runs from 100 - 12 = 88 to 159 + 12 = 171.
    // Vertically it runs from row 9 to row 47 - 11 = 36.
    EXPECT_NEAR(bounds.left(), 88, 1);
    EXPECT_NEAR(bounds.right(), 171, 1);
    EXPECT_NEAR(bounds.top(), 9, 1);
    EXPECT_NEAR(bounds.bottom(), 36, 1);
    // Round ends: the box's corners stay bare.
    EXPECT_FALSE(painted(pill, 88, 9));
    EXPECT_FALSE(painted(pill, 171, 36));
    // Accent green at about 10 %.
    const QColor middle = pill.pixelColor(130, 23);
    EXPECT_NEAR(middle.alpha(), 0x19, 1);
    EXPECT_EQ(middle.red(), 0);
    // At alpha 25 a premultiplied channel has just 26 possible values, so the colour read back is
    // coarse; green gets a lower bound instead of an exact value.
    EXPECT_GT(middle.green(), 200);

    QImage strip = canvas(260, 48);
    {
        QPainter painter(&strip);
        // Filling the whole canvas through the clip makes the path itself measurable: two rows at
        // the bottom, as wide as the tab and without the pill's overhang.
        painter.setClipPath(MyRadiusTabIndicator().getClipPath(tab));
        painter.fillRect(strip.rect(), Qt::white);
    }
    EXPECT_EQ(paintedBounds(strip), QRect(100, 46, 60, 2));
}

TEST(MeasureSizeTest, ReportsOnlyWhenTheSizeChanged)
{
    auto *content = new QWidget;
    content->setMinimumSize(120, 40);
    QList<QSize> reports;
    MeasureSize measure(content, [&](const QSize &s) { reports << s; });
    measure.resize(200, 50);
    measure.show();
    EXPECT_TRUE(test::waitUntil([&] { return reports.size() == 1; }));
    EXPECT_EQ(reports.last(), QSize(200, 50));

    // A new layout pass with the same size reports nothing.
    content->updateGeometry();
    measure.resize(200, 50);
    // Gives a late or repeated report the chance to arrive before the count is read.
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(reports.size(), 1);

    measure.resize(260, 80);
    EXPECT_TRUE(test::waitUntil([&] { return reports.size() == 2; }));
    EXPECT_EQ(reports.last(), QSize(260, 80));
}

TEST(MeasureSizeTest, OwnerThatRebuildsOnTheReportDoesNotLoop)
{
    auto *content = new QLabel(QStringLiteral("看板"));
    int reports = 0;
    QWidget owner;
    auto *layout = new QVBoxLayout(&owner);
    // The callback changes the owner's minimum height and the content's text, and both ask for a
    // new layout in answer to a report. A widget that reported each layout pass could keep itself
    // going without end.
    auto *measure = new MeasureSize(content, [&](const QSize &s) {
        ++reports;
        // The owner keeps the height and rebuilds, which lays out again.
        owner.setMinimumHeight(s.height() + 10);
        content->setText(QStringLiteral("看板 %1").arg(s.height()));
    });
    layout->addWidget(measure);
    owner.show();
    // Enough rounds for a loop to push the count past 3, while a layout that needs a pass or two
    // to settle stays within it.
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, 3);

    int empty = 0;
    // An invalid size to start with, so that a reported (0, 0) cannot be mistaken for the initial
    // value.
    QSize emptySize(-1, -1);
    MeasureSize nothing(nullptr, [&](const QSize &s) { ++empty; emptySize = s; });
    nothing.show();
    EXPECT_TRUE(test::waitUntil([&] { return empty == 1; }));
    EXPECT_EQ(emptySize, QSize(0, 0));
}

TEST(PaintersTest, LookOfTheBadgesAndHatch)
{
    test::applyDarkTheme();
    QWidget sheet;
    auto *row = new QHBoxLayout(&sheet);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto *fastContent = new QLabel(QStringLiteral("⚡极速"));
    fastContent->setAlignment(Qt::AlignCenter);
    fastContent->setStyleSheet(QStringLiteral("color: white; font-size: 11px;"));
    row->addWidget(new SlantedRectangleContainer(46, 18, fastContent, 3));
    auto *groupContent = new QLabel(QStringLiteral("  婚纱团拍"));
    groupContent->setStyleSheet(QStringLiteral("color: white; font-size: 12px;"));
    // Four characters of 12 px plus 30 give a width of 78.
    row->addWidget(new SlantedRectangleContainer(4 * 12 + 30, 24, groupContent, 1));

    class Hatch : public QWidget
    {
    public:
        Hatch() { setFixedSize(100, 100); }
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.fillRect(rect(), QColor(0x23, 0x23, 0x26));
            painter.setClipRect(rect());
            DisableBgPainter::paint(painter, size());
        }
    };
    row->addWidget(new Hatch);
    class Pointer : public QWidget
    {
    public:
        Pointer() { setFixedSize(15, 6); }
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            TrianglePainter::paint(painter, size());
        }
    };
    row->addWidget(new Pointer);
    class Tabs : public QWidget
    {
    public:
        Tabs() { setFixedSize(160, 48); }
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            // The pill reaches 12 beyond the tab, from 18 to 98, so a tab starting at 30 keeps it
            // within the widget. The label is drawn afterwards to lie on top.
            MyRadiusTabIndicator().paint(painter, QRectF(30, 0, 56, 48));
            painter.setPen(Qt::white);
            painter.drawText(QRectF(30, 0, 56, 48), Qt::AlignCenter, QStringLiteral("基础设置"));
        }
    };
    row->addWidget(new Tabs);
    sheet.resize(sheet.sizeHint());
    test::saveShot(&sheet, QStringLiteral("painters"));
}

} // namespace
} // namespace vantrel
