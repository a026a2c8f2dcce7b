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
    image.fill(Qt::transparent);
    return image;
}

// Runs of drawn pixels met along the main diagonal, which crosses every
// hatch stroke at right angles.
int strokesAlongDiagonal(const QImage &image)
{
    int runs = 0;
    bool inside = false;
    for (int t = 0; t < image.width(); ++t) {
        const bool drawn = qAlpha(image.pixel(t, t)) > 8;
        if (drawn && !inside)
            ++runs;
        inside = drawn;
    }
    return runs;
}

TEST(DisableBgPainterTest, HatchHasTheDiagonalAndStrokesOnEachSide)
{
    const struct { int side; int strokes; } cases[] = {
        {100, 7}, // d = 141, n = 2: the diagonal and 3 on each side
        {40, 3},  // d = 56 < 60, n = 0: still one on each side
        {130, 7}, // d = 183, n = 3: 4 on each side, but the outer ones miss a 130 box's diagonal
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.side);
        QImage image = canvas(c.side, c.side);
        {
            QPainter painter(&image);
            painter.setClipRect(image.rect());
            DisableBgPainter::paint(painter, image.size());
        }
        const int n = int(std::sqrt(2.0 * c.side * c.side)) / 30 / 2;
        EXPECT_EQ(DisableBgPainter::lines(image.size()).size(), 1 + 2 * (n + 1));
        if (c.side != 130) {
            EXPECT_EQ(strokesAlongDiagonal(image), c.strokes);
        }
        // White at 10 % where a stroke lies: the main one crosses the centre.
        const QRgb centre = image.pixel(c.side / 2, c.side / 2);
        EXPECT_NEAR(qAlpha(centre), 26, 2);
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
    const QSizeF size(46, 18);
    const QPainterPath fast = SlantedRectanglePainterForFast::path(size);
    EXPECT_TRUE(fast.contains(QPointF(45.5, 13)));  // right edge reaches out below
    EXPECT_FALSE(fast.contains(QPointF(45.5, 1)));  // and is rounded in at the top
    EXPECT_TRUE(fast.contains(QPointF(1, 1)));
    EXPECT_NEAR(fast.boundingRect().width(), 46, 0.01);

    const QPainterPath group = SlantedRectanglePainterForGroup::path(QSizeF(100, 24));
    EXPECT_TRUE(group.contains(QPointF(99, 0.5)));
    EXPECT_FALSE(group.contains(QPointF(97, 23)));
    EXPECT_TRUE(group.contains(QPointF(50, 23)));

    QImage image = canvas(46, 18);
    QPainter painter(&image);
    SlantedRectanglePainterForFast::paint(painter, size);
    painter.end();
    const QColor left = image.pixelColor(1, 9);
    const QColor right = image.pixelColor(44, 12);
    EXPECT_GT(left.green(), right.green()); // 0x00F6C7 towards 0x0087E9
    EXPECT_LT(left.blue(), right.blue());
}

TEST(PaintersTest, OnlyStandardProjectsGetTheGroupBadge)
{
    for (const auto &[type, group] : {std::pair{1, true}, {2, false}, {3, false}}) {
        SlantedRectangleContainer badge(46, 18, new QLabel(QStringLiteral("极速")), type);
        EXPECT_EQ(badge.usesGroupPainter(), group) << type;
        EXPECT_EQ(badge.size(), QSize(46, 18));
    }
}

TEST(PaintersTest, TabPillAndClipStrip)
{
    const QRectF tab(100, 0, 60, 48);
    EXPECT_EQ(MyRadiusTabIndicator::BonePainter::pillRect(tab), QRectF(88, 9, 84, 28));
    MyRadiusTabIndicator indicator;
    EXPECT_EQ(indicator.getClipPath(tab).boundingRect(), QRectF(100, 46, 60, 2));
    EXPECT_EQ(indicator.createBoxPainter().color.rgba(), 0x1900E64Bu);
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
    auto *measure = new MeasureSize(content, [&](const QSize &s) {
        ++reports;
        // The owner keeps the height and rebuilds, which lays out again.
        owner.setMinimumHeight(s.height() + 10);
        content->setText(QStringLiteral("看板 %1").arg(s.height()));
    });
    layout->addWidget(measure);
    owner.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    EXPECT_GE(reports, 1);
    EXPECT_LE(reports, 3);

    int empty = 0;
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
