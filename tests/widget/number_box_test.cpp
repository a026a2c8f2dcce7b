/*
 * Checks four kinds of number box through their common base: what a step shows, what it reports to
 * the owner's callback, and when nothing may happen. The bounded boxes step from the value they
 * were given and expect the owner to hand the reported number back with setValue, while the text
 * box steps on from the text it shows. Each test collects the callback's numbers and compares them
 * with the text.
 */
#include "widget/number_box/my_num_text_box.h"
#include "widget/number_box/my_number_box.h"
#include "widget/number_box/photo_number_box.h"
#include "widget/number_box/photo_size_box.h"

#include "look.h"

#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace vantrel {
namespace {

enum class Kind { Number, Photo, Size, Text };

// Hides the differing constructors, so a test can run through the kinds in a loop. The text box
// takes its callback before the bounds, and just the plain number box gets a suffix.
std::unique_ptr<NumberBoxBase> make(Kind kind, int value, int min, int max, NumberBoxBase::OnChanged cb)
{
    switch (kind) {
    case Kind::Number: return std::make_unique<MyNumberBox>(value, min, max, cb, QStringLiteral("°"));
    case Kind::Photo: return std::make_unique<PhotoNumberBox>(value, min, max, cb);
    case Kind::Size: return std::make_unique<PhotoSizeBox>(value, min, max, cb);
    case Kind::Text: return std::make_unique<MyNumTextBox>(value, cb, min, max);
    }
    // Each Kind returns above; this is reached only by a value outside the enum.
    return nullptr;
}

// One single step on a fresh box. An empty list of reports means the callback must not run at all.
struct StepCase
{
    const char *name;
    Kind kind;
    int value, min, max;
    bool up;
    QString shown;
    std::vector<int> reported;
};

TEST(NumberBoxTest, StepsAtAndWithinTheBounds)
{
    // Bounded boxes clamp the result and report it even if nothing changed: 1950 + 100 is 2050, so
    // 2000 is shown and reported. The text box differs: at its bound it stays silent, and from 120
    // it goes to 119, which is still outside the range.
    const StepCase cases[] = {
        {"size up to the bound", Kind::Size, 1900, 100, 2000, true, "2000万像素", {2000}},
        {"size up past the bound", Kind::Size, 1950, 100, 2000, true, "2000万像素", {2000}},
        {"size down by a million", Kind::Size, 1900, 100, 2000, false, "1800万像素", {1800}},
        {"number down at its bound", Kind::Number, 0, 0, 360, false, "0°", {0}},
        {"photos up at 10", Kind::Photo, 10, 1, 10, true, "10张", {10}},
        {"photos down at 1", Kind::Photo, 1, 1, 10, false, "1张", {1}},
        {"value outside moves to the bound", Kind::Number, 500, 0, 360, true, "360°", {360}},
        {"text box up at 100 does nothing", Kind::Text, 100, 0, 100, true, "100", {}},
        {"text box down at 0 does nothing", Kind::Text, 0, 0, 100, false, "0", {}},
        {"text box towards the range", Kind::Text, 120, 0, 100, false, "119", {119}},
    };
    for (const StepCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> reported;
        auto box = make(c.kind, c.value, c.min, c.max, [&](int v) { reported.push_back(v); });
        c.up ? box->up() : box->down();
        EXPECT_EQ(box->text(), c.shown);
        EXPECT_EQ(reported, c.reported);
    }
}

TEST(NumberBoxTest, BoundedBoxesStepFromTheValueAndTheTextBoxFromItsText)
{
    std::vector<int> reported;
    PhotoSizeBox size(1900, 100, 2000, [&](int v) { reported.push_back(v); });
    size.up();
    // Makes 2000 the value to step from, so the next step is clamped and reports 2000 again.
    size.setValue(reported.back()); // the owner's rebuild
    size.up();
    EXPECT_EQ(size.text(), QStringLiteral("2000万像素"));
    EXPECT_EQ(reported, (std::vector<int>{2000, 2000}));

    reported.clear();
    MyNumberBox number(5, 0, 10, [&](int v) { reported.push_back(v); });
    number.up();
    number.up(); // no rebuild in between: the same number twice
    EXPECT_EQ(reported, (std::vector<int>{6, 6}));

    reported.clear();
    MyNumTextBox text(1, [&](int v) { reported.push_back(v); }, 1, 50);
    // Already at its minimum of 1, so nothing is reported.
    text.down();
    EXPECT_TRUE(reported.empty());
    text.up();
    text.up();
    EXPECT_EQ(text.text(), QStringLiteral("3"));
    EXPECT_EQ(reported, (std::vector<int>{2, 3}));
    text.setValue(1);
    EXPECT_EQ(text.text(), QStringLiteral("1"));
}

// The stepped boxes take no typing (the plain number box does: see the
// control guards' tests).
TEST(NumberBoxTest, ArrowsDriveTheStepsAndTypingChangesNothing)
{
    // Outside the range 0 to 100, so a callback that did not run would show.
    int last = -1;
    MyNumberBox box(40, 0, 100, [&](int v) { last = v; });
    box.show();
    QTest::mouseClick(box.upButton(), Qt::LeftButton);
    EXPECT_EQ(last, 41);
    // Without this the box would still step from 40, and the down click would report 39.
    box.setValue(41);
    QTest::mouseClick(box.downButton(), Qt::LeftButton);
    EXPECT_EQ(last, 40);
    box.setValue(40);
    box.lineEdit()->setFocus();
    QTest::keyClicks(box.lineEdit(), QStringLiteral("99"));
    EXPECT_EQ(box.text(), QStringLiteral("40"));
    EXPECT_EQ(last, 40);
}

TEST(NumberBoxTest, WithoutAHandlerEverythingIsDisabled)
{
    for (Kind kind : {Kind::Number, Kind::Photo, Kind::Size, Kind::Text}) {
        // 5 lies well inside 1 to 10, so a step that does nothing cannot be put down to a bound.
        auto box = make(kind, 5, 1, 10, nullptr);
        EXPECT_FALSE(box->lineEdit()->isEnabled());
        EXPECT_FALSE(box->upButton()->isEnabled());
        EXPECT_FALSE(box->downButton()->isEnabled());
        const QString before = box->text();
        // Calls the step directly, past the disabled button.
        box->up();
        EXPECT_EQ(box->text(), before);
    }
}

TEST(NumberBoxTest, LookOfTheFamily)
{
    test::applyDarkTheme();
    QWidget sheet;
    sheet.setFixedWidth(200);
    auto *column = new QVBoxLayout(&sheet);
    // The layout gives each box to the sheet as its child, so the sheet frees them at the end of
    // the test.
    column->addWidget(new MyNumberBox(45, 0, 360, [](int) {}, QStringLiteral("°")));
    column->addWidget(new PhotoNumberBox(3, 1, 10, [](int) {}));
    column->addWidget(new PhotoSizeBox(1900, 100, 2000, [](int) {}));
    column->addWidget(new MyNumTextBox(80, [](int) {}));
    // Has no callback, to show the disabled look beside the enabled one.
    column->addWidget(new MyNumTextBox(80, nullptr));
    sheet.resize(200, sheet.sizeHint().height());
    test::saveShot(&sheet, QStringLiteral("number_boxes"));
}

} // namespace
} // namespace vantrel
