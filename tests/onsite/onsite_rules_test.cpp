// The arithmetic of on-site picking, case by case: the tag tally and what
// blocks a submission, the title bar's counts and the confirmation, the
// masonry's columns and heights, comparison, cell sizes, zoom steps, the
// place after an unpick, the tag limit, preloading, the effects and the
// slideshow's controls.

#include "controller/onsite/onsite_rules.h"
#include "controller/onsite/project_local_select_controller.h"
#include "page/onsite/masonry_photos_view.h"
#include "page/onsite/project_local_select_page.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

// An empty count and a count of 0 are different inputs here: the first means the tag carries no
// number at all, the second a number that asks for nothing.
ProjectSettingTag rulesTag(const char *name, std::optional<qint64> count)
{
    ProjectSettingTag tag;
    tag.name = QString::fromUtf8(name);
    tag.count = count;
    return tag;
}

// Keeps a pick whose tags were never set (std::nullopt) apart from one whose tag text is empty;
// the tally test feeds both and expects neither to add an entry.
PhotoDraftHasTags rulesPick(std::optional<QString> tags)
{
    PhotoDraftHasTags pick;
    pick.tags = std::move(tags);
    return pick;
}

// Flattens each entry to "name selected/count", with "-" where there is no count, so that one list
// comparison checks names, numbers and order together. An entry of 精修 marked 3 with a count of 2
// becomes "精修 3/2".
QStringList rulesTally(const QList<SelectedProjectSettingTag> &tally)
{
    QStringList out;
    for (const SelectedProjectSettingTag &t : tally)
        out << QStringLiteral("%1 %2/%3").arg(t.name).arg(t.selectedCount).arg(t.count ? QString::number(*t.count) : "-");
    return out;
}

// The marked number comes before the required one, the same order in which rulesTally prints them.
SelectedProjectSettingTag rulesEntry(const char *name, qint64 marked, std::optional<qint64> count)
{
    return SelectedProjectSettingTag(rulesTag(name, count), marked);
}

// Only tags with a count above 0 are listed up front, in the order of the settings. Others join
// when a pick names them. In the second row 精修 is on picks one and three, giving 2/10, and 人像 is
// on one and five, giving 2. 人像 precedes 黑白 because it turns up on the first pick, although 黑白 is
// in the settings and 人像 is not.
TEST(OnsiteRulesTest, TallyPutsRequiredTagsFirstThenTagsInOrderOfFirstAppearance)
{
    // Covers the kinds of count: positive, absent and 0. 黑白 and 调色 must stay out of the tally
    // until a pick carries them, so the first row expects just the other two.
    const QList<ProjectSettingTag> tagsNew{rulesTag("放大", 5), rulesTag("黑白", std::nullopt), rulesTag("精修", 10),
                                           rulesTag("调色", 0)};
    struct Row
    {
        const char *name;
        QList<PhotoDraftHasTags> picks;
        QStringList expected;
    } rows[] = {
        {"no picks: the required tags at 0", {}, {"放大 0/5", "精修 0/10"}},
        {"picks counted, new tags after in first appearance",
         {rulesPick(QStringLiteral("精修,人像")), rulesPick(std::nullopt), rulesPick(QStringLiteral("黑白,精修")),
          rulesPick(QStringLiteral("")), rulesPick(QStringLiteral("人像"))},
         {"放大 0/5", "精修 2/10", "人像 2/-", "黑白 1/-"}},
        {"a tag named twice on one pick counts twice", {rulesPick(QStringLiteral("放大,放大"))}, {"放大 2/5", "精修 0/10"}},
    };
    // EXPECT rather than ASSERT lets the later rows run after a failure, and the row's name in the
    // message tells which one broke.
    for (const Row &row : rows)
        EXPECT_EQ(rulesTally(ProjectLocalSelectController::groupTags(tagsNew, row.picks)), row.expected) << row.name;
}

// An entry is unmet when its selected count differs from its required count in either direction,
// so 3 of 2 blocks just as 1 of 2 does. Entries without a count are skipped: 人像 marked 7 times
// does not block.
TEST(OnsiteRulesTest, UnmetTagsBlockTheSubmissionWhetherFewerOrMore)
{
    struct Row
    {
        const char *name;
        QList<SelectedProjectSettingTag> tally;
        QStringList unmet;
    } rows[] = {
        {"required 2, marked 3 blocks", {rulesEntry("精修", 3, 2)}, {"精修 3/2"}},
        {"required 2, marked 1 blocks", {rulesEntry("精修", 1, 2)}, {"精修 1/2"}},
        {"required met", {rulesEntry("精修", 2, 2), rulesEntry("人像", 7, std::nullopt)}, {}},
        {"no tally (statusTags 0) never blocks", {}, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(rulesTally(ProjectLocalSelectController::getTagsLimit(row.tally)), row.unmet) << row.name;

    const QList<SelectedProjectSettingTag> tally{rulesEntry("人像", 1, std::nullopt), rulesEntry("精修", 3, 2)};
    EXPECT_EQ(ProjectLocalSelectController::necessaryOf(tally, QStringLiteral("精修"))->selectedCount, 3);
    // The two empty results have different causes: 人像 is in the tally but has no required count,
    // while 全部 is not in the tally at all.
    EXPECT_FALSE(ProjectLocalSelectController::necessaryOf(tally, QStringLiteral("人像")));
    EXPECT_FALSE(ProjectLocalSelectController::necessaryOf(tally, QStringLiteral("全部")));
}

// The title bar leaves a text blank where it has nothing to say, but keeps its place, so the list
// has three entries in each row. The confirmation's second line depends on the difference: 23
// against 20 gives 3 extra, 18 leaves 2 to pick, and equal numbers give the prompt. A missing free
// count blanks the bar's first and third texts, yet the confirmation reads it as 0, so 4 picks are
// 4 extra.
TEST(OnsiteRulesTest, TitleBarCountsAndTheConfirmationFollowTheFreeCount)
{
    struct Row
    {
        std::optional<qint64> basic;
        qint64 selected;
        QStringList bar;
        QStringList confirm;
    } rows[] = {
        {20, 23, {"可选 20 张", "已选 23 张", "加片 3 张"}, {"项目可选照片 20 张，当前已选 23 张；", "加片 3 张"}},
        {20, 18, {"可选 20 张", "已选 18 张", ""}, {"项目可选照片 20 张，当前已选 18 张；", "还可继续选 2 张"}},
        {20, 20, {"可选 20 张", "已选 20 张", ""}, {"项目可选照片 20 张，当前已选 20 张；", "需要加片请点击继续选片"}},
        {std::nullopt, 4, {"", "已选 4 张", ""}, {"项目可选照片 0 张，当前已选 4 张；", "加片 4 张"}},
        {std::nullopt, 0, {"", "已选 0 张", ""}, {"项目可选照片 0 张，当前已选 0 张；", "需要加片请点击继续选片"}},
    };
    for (const Row &row : rows) {
        Project project;
        project.basicServiceNum = row.basic;
        project.draftPhotoSelectCount = row.selected;
        EXPECT_EQ(ProjectLocalSelectPage::countTexts(project), row.bar) << row.selected;
        EXPECT_EQ(ProjectLocalSelectPage::confirmLines(row.basic, row.selected), row.confirm) << row.selected;
    }
}

// The gap is 15 between columns and at both sides, so n columns lose 15 × (n + 1) of the width:
// 1318 with 4 columns gives (1318 - 75) / 4 = 310.75. Heights follow the "-WxH-" part of each
// address, so the layout needs no loaded image.
TEST(OnsiteRulesTest, MasonryColumnsAndHeightsComeFromTheWidthAndTheAddresses)
{
    const QStringList urls{QStringLiteral("http://x/a-1600x1067-.jpg"), QStringLiteral("http://x/b-1067x1600-.jpg"),
                           QStringLiteral("http://x/c-1200x1200-.jpg"), QStringLiteral("http://x/d-nosize.jpg")};
    struct Row
    {
        int width;
        bool top;
        int columns;
        qreal tile;
    } rows[] = {{1318, true, 4, (1318 - 75) / 4.0}, {1920, false, 6, (1920 - 105) / 6.0}, {299, true, 1, 299 - 30}};
    for (const Row &row : rows) {
        const auto layout = MasonryPhotosView::layout(row.width, urls, row.top);
        EXPECT_EQ(layout.columns, row.columns) << row.width;
        EXPECT_DOUBLE_EQ(layout.tileWidth, row.tile) << row.width;
        // An ASSERT, because the at() calls below need the four tiles to exist.
        ASSERT_EQ(layout.tiles.size(), 4);
        // The flag controls the gap above the first row alone; the left margin checked next is 15
        // either way.
        EXPECT_DOUBLE_EQ(layout.tiles.at(0).top(), row.top ? 15 : 0);
        EXPECT_DOUBLE_EQ(layout.tiles.at(0).left(), 15);
        EXPECT_NEAR(layout.tiles.at(0).height(), row.tile * 1067 / 1600, 1e-9);
        EXPECT_NEAR(layout.tiles.at(1).height(), row.tile * 1600 / 1067, 1e-9);
        EXPECT_DOUBLE_EQ(layout.tiles.at(3).height(), row.tile) << "no size in the address: square";
    }
    // One column: each tile under the one before, 15 apart.
    const auto single = MasonryPhotosView::layout(299, urls, true);
    // These are floating-point rectangles, so bottom() is top plus height, without the one-pixel
    // offset of the integer QRect.
    EXPECT_DOUBLE_EQ(single.tiles.at(1).top(), single.tiles.at(0).bottom() + 15);
    // Several: the shortest column takes the next photo.
    const auto four = MasonryPhotosView::layout(700, urls, true);
    // At 700 a tile is (700 - 45) / 2 = 327.5 wide. The first photo ends near 233 and the second
    // near 506, so the third goes under the first. Being square, it ends near 576, which leaves
    // column 1 shorter for the fourth.
    ASSERT_EQ(four.columns, 2);
    EXPECT_DOUBLE_EQ(four.tiles.at(2).left(), four.tiles.at(0).left());
    EXPECT_DOUBLE_EQ(four.tiles.at(2).top(), four.tiles.at(0).bottom() + 15);
    EXPECT_DOUBLE_EQ(four.tiles.at(3).left(), four.tiles.at(1).left()) << "now column 1 is the shorter";
    EXPECT_DOUBLE_EQ(four.tiles.at(3).top(), four.tiles.at(1).bottom() + 15);
}

// A click toggles a photo in the comparison. An empty list is first seeded with the current photo,
// 1 in these rows, ahead of the clicked one. A comparison needs at least two photos: when a
// removal leaves one, the list is emptied and singleOn names the survivor. A refused fifth leaves
// the list as it was. The current photo has no special hold and can be removed like the others.
TEST(OnsiteRulesTest, ComparisonStartsWithTheCurrentPhotoHoldsFourAndEndsOnThePhotoLeft)
{
    struct Row
    {
        const char *name;
        QList<qint64> list;
        qint64 clicked;
        QList<qint64> expected;
        bool refused;
        std::optional<qint64> single;
    } rows[] = {
        {"start: current and clicked", {}, 7, {1, 7}, false, std::nullopt},
        {"add a third", {1, 7}, 9, {1, 7, 9}, false, std::nullopt},
        {"a fifth is refused", {1, 7, 9, 4}, 5, {1, 7, 9, 4}, true, std::nullopt},
        {"remove one of three", {1, 7, 9}, 1, {7, 9}, false, std::nullopt},
        {"remove one of two: single view on the other", {1, 7}, 1, {}, false, 7},
        {"the current photo's own box compares nothing", {}, 1, {}, false, 1},
    };
    for (const Row &row : rows) {
        const auto step = OnsiteRules::checkToCompare(row.list, 1, row.clicked);
        EXPECT_EQ(step.list, row.expected) << row.name;
        EXPECT_EQ(step.refused, row.refused) << row.name;
        EXPECT_EQ(step.singleOn, row.single) << row.name;
    }
}

// Width loses 40 plus 20 for each gap between cells, then is divided: two cells get (1318 - 60) /
// 2 = 629, four get (1318 - 100) / 4 = 304.5. The last argument takes a further 86 off the height,
// 490 against 576.
TEST(OnsiteRulesTest, CompareCellsShareTheWidthAndLoseTheStripHeight)
{
    const QSizeF window(1318, 720);
    EXPECT_EQ(OnsiteRules::compareCellSize(window, 2, true), QSizeF((1318 - 40 - 20) / 2.0, 720 - 44 - 40 - 86 - 60));
    EXPECT_EQ(OnsiteRules::compareCellSize(window, 4, false), QSizeF((1318 - 40 - 60) / 4.0, 720 - 44 - 40 - 60));
    // With no cells the result is a default QSizeF, which is invalid, instead of a division by
    // zero.
    EXPECT_EQ(OnsiteRules::compareCellSize(window, 0, false), QSizeF());
}

// A step adds or takes exactly 1, and the limits are tested on the scale before the step, not on
// the result. So 4.5 still goes to 5.5 and 1.2 to 0.2, while 5.0 inwards and 1.0 or less outwards
// give no step.
TEST(OnsiteRulesTest, ZoomStepsKeepTheFractionAndStopAtOneAndFive)
{
    struct Row
    {
        qreal scale;
        bool in;
        std::optional<qreal> expected;
    } rows[] = {{1.0, true, 2.0}, {1.7, true, 2.7}, {4.5, true, 5.5}, {5.0, true, std::nullopt},
                {1.0, false, std::nullopt}, {0.8, false, std::nullopt}, {2.7, false, 1.7}, {1.2, false, 0.2}};
    for (const Row &row : rows) {
        const auto step = OnsiteRules::zoomStep(row.scale, row.in);
        // Once both are known to agree on having a value, testing step alone is enough to guard
        // both dereferences below.
        ASSERT_EQ(step.has_value(), row.expected.has_value()) << row.scale << row.in;
        if (step) {
            EXPECT_NEAR(*step, *row.expected, 1e-9) << row.scale << row.in;
        }
    }
    // Scaling by 3 about the centre of a 1000 × 600 window needs a shift of 500 × (1 - 3) = -1000
    // across and -600 down.
    const QTransform t = OnsiteRules::zoomTarget(3, QSizeF(1000, 600));
    EXPECT_NEAR(t.map(QPointF(500, 300)).x(), 500, 1e-9) << "the window's centre stays";
    EXPECT_NEAR(t.map(QPointF(500, 300)).y(), 300, 1e-9);
    EXPECT_DOUBLE_EQ(t.m11(), 3);
}

// Removing a photo at or before the current index moves the index back by one, but not below 0;
// removing a later one leaves it alone. The function is not given the number of photos left, so 0
// also comes back when the only photo is removed.
TEST(OnsiteRulesTest, AfterAnUnpickTheIndexKeepsToThePhotoItShowed)
{
    struct Row
    {
        const char *name;
        int current;
        int removed;
        int expected;
    } rows[] = {
        {"the first, shown: the next comes to the same place", 0, 0, 0},
        {"a later one, shown: the one before", 5, 5, 4},
        {"the last, shown: the one before", 9, 9, 8},
        {"a compared photo before the current", 5, 2, 4},
        {"a compared photo after the current", 5, 7, 5},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OnsiteRules::indexAfterRemoval(row.current, row.removed), row.expected) << row.name;
}

// A value in the result means refusal. That takes a limit above 0 that is already reached and a
// photo that does not yet carry the tag, since saving it again would not raise the count. A limit
// of 0 counts as no limit, which is why 黑白 at 9 passes.
TEST(OnsiteRulesTest, TheTagLimitCountsOnlyWhatTheBackendHoldsForPicks)
{
    const QList<SelectedProjectSettingTag> tally{rulesEntry("精修", 3, 3), rulesEntry("放大", 1, 3),
                                                 rulesEntry("黑白", 9, 0), rulesEntry("人像", 4, std::nullopt)};
    struct Row
    {
        const char *name;
        const char *tag;
        QStringList saved;
        bool refused;
    } rows[] = {
        {"limit 3 reached, a fourth photo", "精修", {}, true},
        {"limit 3 reached, a photo already carrying it", "精修", {QStringLiteral("精修")}, false},
        {"below the limit", "放大", {}, false},
        {"limit 0: none", "黑白", {}, false},
        {"no limit", "人像", {}, false},
        {"not in the tally", "调色", {}, false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(OnsiteRules::verifyTagLimit(tally, QString::fromUtf8(row.tag), row.saved).has_value(), row.refused)
            << row.name;
}

// The window runs from three before to three after the current index, wrapped by the number of
// photos. In a short list it overlaps itself and the first occurrence is kept: for 0 of 5 the run
// 2, 3, 4, 0, 1, 2, 3 becomes 2, 3, 4, 0, 1.
TEST(OnsiteRulesTest, PreloadingWrapsRoundAndAsksForEachPhotoOnce)
{
    // The parentheses round the braced list are needed: the preprocessor would otherwise split the
    // macro's arguments at its commas.
    EXPECT_EQ(OnsiteRules::preloadIndices(0, 5), (QList<int>{2, 3, 4, 0, 1}));
    EXPECT_EQ(OnsiteRules::preloadIndices(0, 1), (QList<int>{0}));
    EXPECT_EQ(OnsiteRules::preloadIndices(10, 20), (QList<int>{7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(OnsiteRules::preloadIndices(19, 20), (QList<int>{16, 17, 18, 19, 0, 1, 2}));
    EXPECT_TRUE(OnsiteRules::preloadIndices(0, 0).isEmpty());
}

// The distance is in pages and signed: positive for a page coming in, negative for one going out.
// A slide at 0.25 on a 1000 wide screen is therefore shifted by 250.
TEST(OnsiteRulesTest, EffectsFollowTheirOrderAndDrawEachPageFromItsDistance)
{
    EXPECT_EQ(OnsiteRules::effects(), (QStringList{"cube", "fade", "slide", "zoom", "flip"}));
    const QSizeF screen(1000, 600);
    const auto fade = OnsiteRules::effectFrame(QStringLiteral("fade"), -0.5, screen);
    EXPECT_DOUBLE_EQ(fade.opacity, 0.5);
    EXPECT_NEAR(fade.transform.m11(), 0.75, 1e-9);
    EXPECT_TRUE(OnsiteRules::effectFrame(QStringLiteral("fade"), 1.2, screen).hidden);
    EXPECT_DOUBLE_EQ(OnsiteRules::effectFrame(QStringLiteral("slide"), 0.25, screen).transform.dx(), 250);
    const auto zoom = OnsiteRules::effectFrame(QStringLiteral("zoom"), 0.25, screen);
    EXPECT_DOUBLE_EQ(zoom.opacity, 0.75);
    EXPECT_NEAR(zoom.transform.map(QPointF(500, 300)).x(), 500, 1e-9) << "turned and scaled about the centre";
    EXPECT_NEAR(zoom.transform.map(QPointF(500, 300)).y(), 300, 1e-9);
    // The back shows only past the halfway point, in both directions; at exactly 0.5 the front
    // still does.
    struct Row
    {
        qreal d;
        bool back;
    } flips[] = {{0.25, false}, {0.5, false}, {0.75, true}, {-0.75, true}};
    for (const Row &row : flips)
        EXPECT_EQ(OnsiteRules::effectFrame(QStringLiteral("flip"), row.d, screen).back, row.back) << row.d;
    // Flip hinges on the left edge coming in and on the right edge going out.
    EXPECT_NEAR(OnsiteRules::effectFrame(QStringLiteral("flip"), 0.4, screen).transform.map(QPointF(0, 300)).x(), 0, 1e-9);
    EXPECT_NEAR(OnsiteRules::effectFrame(QStringLiteral("flip"), -0.4, screen).transform.map(QPointF(1000, 300)).x(),
                1000, 1e-9);
    // The cube turns about the vertical centre line with perspective.
    const QTransform cube = OnsiteRules::effectFrame(QStringLiteral("cube"), 0.3, screen).transform;
    EXPECT_NEAR(cube.map(QPointF(500, 300)).x(), 500, 1e-9);
    // m13 is 0 in any affine transform, so a nonzero value proves real perspective and not just a
    // horizontal squeeze.
    EXPECT_NE(cube.m13(), 0);
    // An unknown effect name falls back to an untouched page.
    EXPECT_TRUE(OnsiteRules::effectFrame(QStringLiteral("other"), 0.3, screen).transform.isIdentity());
}

// The eight rows are the full truth table of touched && (shown || !playing). Without a touch the
// controls stay hidden even when paused.
TEST(OnsiteRulesTest, SlideshowControlsShowOnceTouchedWhileAskedForOrPaused)
{
    struct Row
    {
        bool touched, shown, playing, visible;
    } rows[] = {{false, false, true, false}, {false, true, true, false}, {false, false, false, false},
                {true, false, true, false},  {true, true, true, true},   {true, false, false, true},
                {true, true, false, true},   {false, true, false, false}};
    for (const Row &row : rows)
        EXPECT_EQ(OnsiteRules::controlsVisible(row.touched, row.shown, row.playing), row.visible)
            << row.touched << row.shown << row.playing;
}

TEST(OnsiteRulesTest, FilterAndTopUp)
{
    // A null argument leaves tags unset, which differs from an empty text.
    auto photo = [](const char *tags) {
        auto p = std::make_shared<PhotoDraft>();
        if (tags)
            p->tags = QString::fromUtf8(tags);
        return p;
    };
    // The third photo's single tag contains 放大 as a substring, so a plain text search would
    // wrongly let it through.
    const OnsitePhotos photos{photo("精修,放大"), photo(nullptr), photo("精修放大"), photo("放大")};
    EXPECT_EQ(ProjectLocalSelectController::filter(photos, QStringLiteral("全部")).size(), 4);
    const OnsitePhotos enlarged = ProjectLocalSelectController::filter(photos, QStringLiteral("放大"));
    ASSERT_EQ(enlarged.size(), 2);
    // Compares shared pointers, so the filter must hand back the same photo objects, in their
    // original order, and not copies.
    EXPECT_EQ(enlarged.at(0), photos.at(0));
    EXPECT_EQ(enlarged.at(1), photos.at(3)) << "names match whole";
    // A top-up needs fewer photos shown than a page holds and a loaded number that is a nonzero
    // multiple of the page size. 49 of 50 means the last page came back short, so there is nothing
    // more to ask for; 0 divides evenly too but is excluded.
    struct Row
    {
        int shown, loaded, page;
        bool topUp;
    } rows[] = {{10, 50, 50, true}, {50, 50, 50, false}, {10, 49, 50, false}, {10, 100, 50, true},
                {10, 83, 83, true}, {0, 0, 50, false}};
    for (const Row &row : rows)
        EXPECT_EQ(ProjectLocalSelectController::needsTopUp(row.shown, row.loaded, row.page), row.topUp)
            << row.shown << " " << row.loaded;
}

} // namespace
} // namespace vantrel
