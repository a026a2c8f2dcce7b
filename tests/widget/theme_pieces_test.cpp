// The look's chips, links and coloured spans as a person sees them: the
// text in its colour and size on the chip's fill, the link underlined, the
// span's colour in the rich text.

#include "widget/look.h"

#include "widget/theme.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextFragment>

#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

class ThemePiecesTest : public ::testing::Test
{
protected:
    void SetUp() override { test::applyDarkTheme(); }
};

// A pixel counts as the fill when it is within a few steps of it.
bool near(QRgb pixel, const QColor &fill)
{
    return std::abs(qRed(pixel) - fill.red()) < 6 && std::abs(qGreen(pixel) - fill.green()) < 6
           && std::abs(qBlue(pixel) - fill.blue()) < 6;
}

TEST_F(ThemePiecesTest, ChipShowsItsTextOnItsFillInsideItsPadding)
{
    const QColor fill(0xFF, 0xE9, 0x76);
    std::unique_ptr<QLabel> chip(Theme::chip(QStringLiteral("已拍摄"), 11, Qt::black, fill, 8, QStringLiteral("1px 6px")));
    chip->adjustSize();
    const QImage shot = test::saveShot(chip.get(), QStringLiteral("theme_chip"));
    ASSERT_FALSE(shot.isNull());

    EXPECT_EQ(chip->text(), QStringLiteral("已拍摄"));
    EXPECT_EQ(chip->font().pixelSize(), 11);
    // The padding and the text: wider than the text alone by the padding on
    // both sides, the middle of the left padding filled, text pixels dark.
    const int textWidth = chip->fontMetrics().horizontalAdvance(chip->text());
    EXPECT_GE(chip->width(), textWidth + 12);
    const qreal ratio = shot.devicePixelRatio();
    EXPECT_TRUE(near(shot.pixel(int(3 * ratio), int(shot.height() / 2)), fill)) << "the padding is not filled";
    int dark = 0;
    for (int x = 0; x < shot.width(); ++x)
        for (int y = 0; y < shot.height(); ++y)
            if (qGray(shot.pixel(x, y)) < 60)
                ++dark;
    EXPECT_GT(dark, 10) << "no black text on the chip";
}

// An accent button that waits for its answer must not look pressable.
TEST_F(ThemePiecesTest, AccentButtonTurnsGreyWhileDisabled)
{
    for (const QString &extra : {QString(), QStringLiteral("QPushButton { padding: 0 16px; font-weight: bold; }")}) {
        SCOPED_TRACE(extra.toStdString());
        QPushButton button(QStringLiteral("保存"));
        button.setStyleSheet(Theme::accentButtonStyle() + extra);
        button.resize(88, 34);
        const auto middleLeft = [&] {
            const QImage shot = button.grab().toImage();
            return shot.pixel(int(6 * shot.devicePixelRatio()), shot.height() / 2);
        };
        EXPECT_TRUE(near(middleLeft(), Theme::accent()));
        button.setEnabled(false);
        EXPECT_TRUE(near(middleLeft(), Theme::disabledFill()));
        button.setEnabled(true);
        EXPECT_TRUE(near(middleLeft(), Theme::accent()));
    }
}

TEST_F(ThemePiecesTest, LinkLabelIsUnderlinedInItsColourAndSize)
{
    std::unique_ptr<QLabel> link(Theme::linkLabel(QStringLiteral("详情"), 13));
    link->ensurePolished();
    EXPECT_TRUE(link->font().underline());
    EXPECT_EQ(link->font().pixelSize(), 13);
    EXPECT_EQ(link->palette().color(QPalette::WindowText), Theme::accent());
}

TEST_F(ThemePiecesTest, SpanColoursItsPartOfTheRichText)
{
    struct Case
    {
        const char *name;
        QColor colour;
    };
    const Case cases[] = {{"the accent", Theme::accent()}, {"a tint of white", Theme::whiteAt(0.5)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        document.setHtml(QStringLiteral("搜索到 ") + Theme::span(QStringLiteral("12"), c.colour) + QStringLiteral(" 个"));
        EXPECT_EQ(document.toPlainText(), QStringLiteral("搜索到 12 个"));
        bool found = false;
        for (QTextBlock::iterator it = document.begin().begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text() == QStringLiteral("12")) {
                found = true;
                EXPECT_EQ(fragment.charFormat().foreground().color().rgba(), c.colour.rgba());
            }
        }
        EXPECT_TRUE(found) << "the coloured part is not a fragment of its own";
    }
}

} // namespace
} // namespace vantrel
