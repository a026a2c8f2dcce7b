/*
 * Checks an icon set from two ends: the SVG text behind each icon, taken apart path by path, and
 * the pixels that come out when it is drawn. The text tests compare paths against a fixed table
 * and against their tinted form; the drawing tests go through one render helper and look at single
 * pixels, bounds or whole images. Two tables, one for the art and one for the icons that ignore a
 * tint, must be kept in step with the set. The last test checks no look, but writes a picture
 * sheet for the eye.
 */
#include "iconfont/icon_font.h"

#include "look.h"

#include "widget/theme.h"

#include <QPainter>
#include <QImage>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace vantrel {
namespace {

// Converts to plain ARGB32 so that pixel() gives colours not multiplied by alpha: a red at alpha
// 77 still reads as red 255. The shared format also matters for comparing two results, because
// QImage holds images of different formats as unequal.
QImage render(IconNames name, qreal size, const QString &colour, qreal ratio = 1.0)
{
    return IconFont::pixmap(name, size, colour, ratio).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Bounds of the pixels that are drawn at all.
QRect drawnBounds(const QImage &image)
{
    // Starts as a null rectangle, which uniting with the first drawn pixel replaces. An image
    // without a drawn pixel therefore answers an empty rectangle, which the callers test with
    // isEmpty().
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                r |= QRect(x, y, 1, 1);
    return r;
}

// One expected icon. Empty lists leave that property unchecked for the row; a list that is filled
// is indexed by path, so it must not be longer than the number of paths.
struct ArtRow
{
    const char *name;
    int width;
    QStringList fills;    // own colours, in path order; empty: any
    QStringList tones;    // per path: "" or "opacity=.345" / "fill-opacity=.488"
    int paths;
};

// What the art must carry: view box, number of paths, own colours and tones.
const ArtRow kArt[] = {
    {"ostrand_1", 4512, {"#FFFFFF", "#FFFFFF", "#00E64B", "#FFFFFF"}, {}, 4},
    {"kouhao", 3056, {"#FFFFFF", "#00E64B", "#FFFFFF"}, {}, 3},
    {"zuopin", 1136, {}, {}, 1},
    {"fenpian_tool", 1024, {}, {"opacity=.345", ""}, 2},
    {"yasuo_tool", 1387, {}, {"opacity=.345", ""}, 2},
    {"shuiyin_1", 1024, {}, {"", "fill-opacity=.488", ""}, 3},
    {"function_tool", 1117, {}, {"opacity=.504", ""}, 2},
    {"zhaopianzhengli", 1121, {}, {"", "opacity=.603", "opacity=.301"}, 3},
    {"baocunkuaizhao", 1228, {}, {}, 1},
    {"sousuofangda", 1024, {}, {}, 2},
    {"sousuobianxiao", 1024, {}, {}, 2},
    {"icon_question", 1024, {}, {}, 3},
    {"luanxu", 1280, {"#FFFFFF"}, {}, 1},
    {"xuanzeduozhang", 1024, {"#757575", "#D8D8D8", "#FFFFFF"}, {"opacity=.302", "opacity=.302", "opacity=.302"}, 3},
    {"zhaopian", 1024, {"#4FC275", "#FFFFFF", "#8AE8A8", "#FFFFFF"}, {}, 4},
    {"dakaiwenjianjia", 1304, {"#00E64B", "#00E64B", "#232325", "#232325"}, {"opacity=.481", "", "", ""}, 4},
    {"xiangmuwenjianjiabeifen", 1260, {"#00E64B", "#00E64B"}, {"opacity=.481", ""}, 2},
    {"zhifubao", 1024, {"#06B4FD"}, {}, 1},
    {"weixin", 1024, {"#28C445", "#28C445"}, {}, 2},
    {"guanbi", 1024, {}, {}, 1},
    {"lightningbshandian", 1024, {}, {}, 1},
};

TEST(IconFontTest, EveryIconHasValidArtWithItsViewBoxPathsColoursAndTones)
{
    // Counts from 0 up to weixin, as the other loops over the set do. An enumerator placed after
    // weixin would not be visited by any of them.
    for (int i = 0; i <= int(IconNames::weixin); ++i) {
        const auto name = IconNames(i);
        const QString text = IconFont::nameOf(name);
        // Prints the number, since an icon without a name has nothing else to be told by.
        ASSERT_FALSE(text.isEmpty()) << i;
        // The name must lead back to the same enumerator, so two icons sharing one name would fail
        // here for at least one of them.
        EXPECT_EQ(IconFont::getIconNames(text), name) << text.toStdString();
        QSvgRenderer renderer(IconFont::svgFor(name));
        EXPECT_TRUE(renderer.isValid()) << text.toStdString();
        // The height is 1024 for each icon and only the width differs, which is why the table
        // holds widths alone.
        EXPECT_EQ(renderer.viewBoxF().height(), 1024) << text.toStdString();
        EXPECT_EQ(renderer.viewBoxF().topLeft(), QPointF(0, 0)) << text.toStdString();
    }
    for (const ArtRow &row : kArt) {
        SCOPED_TRACE(row.name);
        const auto name = IconFont::getIconNames(QString::fromLatin1(row.name));
        // Must stop the test here, because the name is dereferenced just below.
        ASSERT_TRUE(name);
        const QString svg = QString::fromUtf8(IconFont::svgFor(*name));
        EXPECT_EQ(QSvgRenderer(svg.toUtf8()).viewBoxF().width(), row.width);
        // Takes each path's opening tag up to its first closing bracket, so the attributes can be
        // searched for one path at a time.
        static const QRegularExpression pathRe(QStringLiteral("<path\\b[^>]*>"));
        QStringList paths;
        for (auto it = pathRe.globalMatch(svg); it.hasNext();)
            paths << it.next().captured();
        // Has to be an assertion that stops: the loops below index the paths by the positions in
        // the row.
        ASSERT_EQ(paths.size(), row.paths);
        // The colour may sit in the fill or in the stroke, since some art is drawn with lines
        // rather than filled shapes.
        for (int p = 0; p < row.fills.size(); ++p)
            EXPECT_TRUE(paths[p].contains(QStringLiteral("fill=\"%1\"").arg(row.fills[p]))
                        || paths[p].contains(QStringLiteral("stroke=\"%1\"").arg(row.fills[p])))
                << p;
        for (int p = 0; p < row.tones.size(); ++p) {
            if (row.tones[p].isEmpty()) {
                // This search also hits "fill-opacity=", so an empty tone rules out both forms.
                EXPECT_FALSE(paths[p].contains(QStringLiteral("opacity="))) << p;
            } else {
                const QStringList kv = row.tones[p].split(QLatin1Char('='));
                // The leading space keeps the two forms apart: a wanted "opacity=.345" becomes a
                // search for ' opacity=".345"', which does not match inside "fill-opacity". The
                // value is compared as text, so "0.345" in the art would fail.
                EXPECT_TRUE(paths[p].contains(QStringLiteral(" %1=\"%2\"").arg(kv[0], kv[1]))) << p;
            }
        }
    }
}

TEST(IconFontTest, NamesAreExactAndColoursFallBackToTheirOwn)
{
    // Lookup takes neither another case nor a trailing space.
    EXPECT_FALSE(IconFont::getIconNames(QStringLiteral("Guanbi")));
    EXPECT_FALSE(IconFont::getIconNames(QStringLiteral("guanbi ")));
    EXPECT_EQ(IconFont::getIconNames(IconNames::kefu), IconNames::kefu);
    EXPECT_EQ(IconFont::getColor(QString(), QStringLiteral("#123456")), QStringLiteral("#123456"));
    // A given colour comes back as the text it was, not turned into a hex form.
    EXPECT_EQ(IconFont::getColor(QStringLiteral("white"), QStringLiteral("#123456")), QStringLiteral("white"));
}

TEST(IconFontTest, GivenColourFillsEveryPathAndKeepsTheirTones)
{
    // The three paths of this icon lie side by side: sample the middle of each.
    const qreal size = 112.1; // 0.1 px per unit of the 1121 wide view box
    const QImage image = render(IconNames::zhaopianzhengli, size, QStringLiteral("#FF0000"));
    // The art is 1024 units high, so 102.4 px at this scale, and is centred in the image; top is
    // the empty strip above it.
    const qreal top = (image.height() - 102.4) / 2;
    // The y values count from the top of the art, not of the image. The alphas are the paths'
    // tones times 255: an untoned path gives 255, .603 gives 154 and .301 gives 77.
    const struct { qreal x, y; int alpha; } spots[] = {{29, 58, 255}, {70.5, 53, 154}, {98, 48, 77}};
    for (const auto &spot : spots) {
        const QRgb px = image.pixel(int(spot.x), int(top + spot.y));
        EXPECT_NEAR(qAlpha(px), spot.alpha, 3) << spot.x;
        EXPECT_EQ(qRed(px), 255) << spot.x;
        EXPECT_EQ(qGreen(px), 0) << spot.x;
        EXPECT_EQ(qBlue(px), 0) << spot.x;
    }
}

TEST(IconFontTest, ColourTextsOfEveryFormDrawAlike)
{
    // A null text asks for the icon's own colours and is the yardstick for the empty one.
    const QImage own = render(IconNames::zhaopian, 40, QString());
    // An empty text is no colour: the icon's own colours.
    EXPECT_EQ(render(IconNames::zhaopian, 40, QStringLiteral("")), own);
    // The first path keeps its own green where nothing lies over it.
    const QRgb corner = own.pixel(6, 20);
    // The first path is #4FC275, whose green part is C2 and red part 4F.
    EXPECT_EQ(qGreen(corner), 0xC2);
    EXPECT_EQ(qRed(corner), 0x4F);

    const QImage hexLong = render(IconNames::sousuo, 40, QStringLiteral("#FFFFFF"));
    for (const char *same : {"#FFF", "white", "rgba(255,255,255,1)", "rgb(255, 255, 255)"})
        EXPECT_EQ(render(IconNames::sousuo, 40, QString::fromLatin1(same)), hexLong) << same;

    // Fully transparent: nothing at all is drawn.
    EXPECT_TRUE(drawnBounds(render(IconNames::guanbi, 24, QStringLiteral("rgba(0,0,0,0.0)"))).isEmpty());
    // Half transparent halves every pixel.
    const QImage half = render(IconNames::lightningbshandian, 40, QStringLiteral("rgba(255,255,255,0.5)"));
    // 0.5 of 255 is 127.5, so about 128; the hex form below says the same with its leading 80,
    // which is 128.
    EXPECT_NEAR(qAlpha(half.pixel(20, 20)), 128, 2);
    // The alpha-first hex form of Qt's colour names draws the same.
    const QImage argb = render(IconNames::lightningbshandian, 40, QStringLiteral("#80FFFFFF"));
    EXPECT_NEAR(qAlpha(argb.pixel(20, 20)), 128, 2);
    EXPECT_EQ(qRed(argb.pixel(20, 20)), 255);
}

TEST(IconFontTest, WideArtFitsTheBoxWidthAndIsCentredVertically)
{
    // At size 18 the wordmark is 18 wide and about 4.1 high; drawn at 4x.
    const QImage image = render(IconNames::ostrand_1, 18, QString(), 4.0);
    // A box of 18 at ratio 4 gives 72 real pixels each way, and the image's coordinates count
    // those.
    ASSERT_EQ(image.size(), QSize(72, 72));
    const QRect drawn = drawnBounds(image);
    ASSERT_FALSE(drawn.isEmpty());
    // 72 * 1024 / 4512 is about 16.3, which puts the top at about 27.8 and the lower edge at about
    // 44.2.
    const qreal artHeight = 72.0 * 1024 / 4512;
    const qreal artTop = (72 - artHeight) / 2;
    // Rounding down to 27 admits the pixel row that the art covers just in part; the extra 1 below
    // does the same for the lower edge.
    EXPECT_GE(drawn.top(), int(artTop));
    EXPECT_LE(drawn.bottom(), int(artTop + artHeight) + 1);
    EXPECT_NEAR((drawn.top() + drawn.bottom()) / 2.0, 36, 3);
    // Guards against art that is centred but shrunk: it has to use most of the 72 pixels.
    EXPECT_GT(drawn.width(), 60);

    IconFont view(IconNames::ostrand_1, 18);
    // The widget stays a square box of the given size, however wide the art is.
    EXPECT_EQ(view.size(), QSize(18, 18));
}

// Compared in both directions below: an icon that ignores a tint but is missing here fails, and so
// does one listed here that takes a tint.
constexpr IconNames kOwnColours[] = {
    IconNames::ostrand_1, IconNames::kouhao,          IconNames::luanxu,
    IconNames::xuanzeduozhang, IconNames::zhaopian,   IconNames::dakaiwenjianjia,
    IconNames::xiangmuwenjianjiabeifen, IconNames::zhifubao, IconNames::weixin,
};

TEST(IconFontTest, IconsInTheirOwnColoursIgnoreATint)
{
    for (int i = 0; i <= int(IconNames::weixin); ++i) {
        const auto name = IconNames(i);
        const bool own = std::find(std::begin(kOwnColours), std::end(kOwnColours), name) != std::end(kOwnColours);
        SCOPED_TRACE(IconFont::nameOf(name).toStdString());
        EXPECT_EQ(IconFont::showsOwnColours(name), own);
        const QImage plain = render(name, 40, QString());
        for (const char *tint : {"#101012", "#00E64B", "rgba(255,255,255,0.5)"}) {
            const QImage tinted = render(name, 40, QString::fromLatin1(tint));
            if (own)
                EXPECT_EQ(tinted, plain) << tint;
            else {
                // Relies on none of these tints matching how the icon looks untinted.
                EXPECT_NE(tinted, plain) << tint;
            }
        }
    }
    // The banner's photo mark stays a green picture, not a dark square.
    const QImage photo = render(IconNames::zhaopian, 40, QStringLiteral("#101012"));
    EXPECT_EQ(qGreen(photo.pixel(6, 20)), 0xC2);
}

TEST(IconFontTest, AFlatIconPaintsAMarkOfItsOwnColoursInTheOneColour)
{
    // The WeChat mark is green; on an accent button it must be drawn flat
    // in the button's text colour to be seen at all.
    const QImage own = render(IconNames::weixin, 32, QStringLiteral("#000000"));
    const QImage flat = IconFont::flatIcon(IconNames::weixin, 32, QStringLiteral("#000000"))
                            .pixmap(32, 32)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    // The loops read both images at the same coordinates, so unequal sizes must stop the test.
    ASSERT_EQ(flat.size(), own.size());
    int drawn = 0;
    int otherOutline = 0;
    int notBlack = 0;
    int ownNotGreen = 0;
    for (int y = 0; y < flat.height(); ++y)
        for (int x = 0; x < flat.width(); ++x) {
            const QRgb pixel = flat.pixel(x, y);
            // Counts pixels drawn in one image but not in the other. Only drawn or not matters
            // here, not how strong the alpha is.
            otherOutline += (qAlpha(pixel) > 0) != (qAlpha(own.pixel(x, y)) > 0);
            // Leaves out faint edge pixels, whose colour is too coarse to judge once the alpha is
            // divided out.
            if (qAlpha(pixel) < 200)
                continue;
            ++drawn;
            notBlack += qGreen(pixel) >= 40;
            ownNotGreen += qGreen(own.pixel(x, y)) <= 150;
        }
    EXPECT_EQ(otherOutline, 0) << "the same outline";
    EXPECT_EQ(notBlack, 0) << "the flat mark is black";
    EXPECT_EQ(ownNotGreen, 0) << "the plain picture keeps its green";
    // Without a least number of solid pixels, the zero counts above would also hold for an empty
    // picture.
    EXPECT_GT(drawn, 100);
}

TEST(IconFontTest, ATintPaintsOnlyWhatThePathPaints)
{
    static const QRegularExpression pathRe(QStringLiteral("<path\\b[^>]*>"));
    const auto paths = [](const QByteArray &svg) {
        QStringList list;
        for (auto it = pathRe.globalMatch(QString::fromUtf8(svg)); it.hasNext();)
            list << it.next().captured();
        return list;
    };
    for (int i = 0; i <= int(IconNames::weixin); ++i) {
        const auto name = IconNames(i);
        SCOPED_TRACE(IconFont::nameOf(name).toStdString());
        const QStringList own = paths(IconFont::svgFor(name));
        // The fully transparent tint is included because it, too, must leave "none" as it stands
        // instead of writing its colour there.
        for (const char *tint : {"#00E64B", "white", "rgba(0,0,0,0.0)"}) {
            const QStringList tinted = paths(IconFont::svgFor(name, QString::fromLatin1(tint)));
            ASSERT_EQ(tinted.size(), own.size());
            for (int p = 0; p < own.size(); ++p) {
                // A line drawing keeps its unfilled shapes unfilled; a path
                // without a stroke gets none.
                EXPECT_EQ(own[p].contains(QStringLiteral("fill=\"none\"")),
                          tinted[p].contains(QStringLiteral("fill=\"none\"")))
                    << tint << " " << p;
                EXPECT_EQ(own[p].contains(QStringLiteral(" stroke=")), tinted[p].contains(QStringLiteral(" stroke=")))
                    << tint << " " << p;
            }
        }
    }
    // The slogan is drawn with lines: the middle of its first "O" stays clear.
    const QImage slogan = render(IconNames::kouhao, 305.6, QStringLiteral("#FFFFFF"));
    const qreal top = (slogan.height() - 102.4) / 2;
    // 51 is about half of the 102.4 px art height; the second sample lies 17 px higher, on the
    // line itself.
    EXPECT_EQ(qAlpha(slogan.pixel(75, int(top + 51))), 0);
    EXPECT_GT(qAlpha(slogan.pixel(75, int(top + 34))), 0) << "the top of the O is drawn";
}

// Every icon of the set in its own colours, tinted light on the dark page
// and tinted dark on a light ground, with its name: <output>/widget/icon_font_sheet.png.
TEST(IconFontTest, SheetOfTheWholeSetTintedAndUntinted)
{
    test::applyDarkTheme();
    const int cell = 56, label = 14, columns = 8;
    const int count = int(IconNames::weixin) + 1;
    // Rounds up, so a last row that is not full still gets its space: 9 icons in 8 columns make 2
    // rows.
    const int rows = (count + columns - 1) / columns;
    // Three looks stacked under one label, plus a gap of 10: 3 * 56 + 14 + 10 = 192.
    const int blockHeight = 3 * cell + label + 10;
    QImage sheet(columns * (cell + 8) + 8, rows * blockHeight + 8, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Theme::pageBackground());
    QPainter painter(&sheet);
    painter.setFont(Theme::font(9));
    for (int i = 0; i < count; ++i) {
        const auto name = IconNames(i);
        // For example, icon 9 falls in column 1 of row 1, at x = 8 + 64 = 72 and y = 8 + 192 =
        // 200.
        const int x = 8 + (i % columns) * (cell + 8);
        const int y = 8 + (i / columns) * blockHeight;
        painter.setPen(Theme::secondaryText());
        painter.drawText(QRect(x, y, cell, label), Qt::AlignCenter, IconFont::nameOf(name));
        const struct { QColor ground; const char *tint; } looks[] = {
            {Theme::pageBackground(), ""}, {QColor(0x2A, 0x2A, 0x2E), "#00E64B"}, {QColor(0xF2, 0xF2, 0xF2), "#101012"}};
        for (int l = 0; l < 3; ++l) {
            const QRect box(x, y + label + l * cell, cell, cell);
            // Leaves a pixel free on each side, so the page colour shows as a thin line between
            // grounds.
            painter.fillRect(box.adjusted(1, 1, -1, -1), looks[l].ground);
            // A 40 px icon set in by 8 is centred in the 56 px cell.
            painter.drawPixmap(box.topLeft() + QPoint(8, 8), IconFont::pixmap(name, 40, QString::fromLatin1(looks[l].tint)));
        }
    }
    // Ends the drawing before the image is read for saving.
    painter.end();
    EXPECT_TRUE(sheet.save(test::outputDir() + QStringLiteral("/icon_font_sheet.png")));
}

} // namespace
} // namespace vantrel
