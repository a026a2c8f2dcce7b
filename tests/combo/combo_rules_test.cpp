// The package rules that need no backend: the grid's columns, local moves,
// money typed as yuan, SKU regeneration and the photo selection.

#include "controller/combo/showcase_list_controller.h"
#include "controller/combo/combo_detail_controller.h"
#include "controller/combo/showcase_order.h"
#include "page/combo/combo_grid.h"
#include "page/combo/combo_share_dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSignalSpy>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace vantrel;

namespace {

// The order helpers are run on this bare record, so all they can rely on is an id and an order
// number.
struct ComboRulesOrdered
{
    qint64 id = 0;
    qint64 orderNum = 0;
};

// Every value carries its group's id in specId, while no id of its own is set.
ComboSpec comboRulesSpec(const QString &title, const QStringList &values, qint64 id = 0)
{
    ComboSpec spec;
    spec.id = id;
    spec.title = title;
    for (const QString &value : values) {
        ComboSpecVal v;
        v.specId = id;
        v.content = value;
        spec.values << v;
    }
    return spec;
}

// "大/简约" for a SKU's values in item order.
QString comboRulesValues(const ComboSku &sku)
{
    // Each value is prefixed with its group's title, giving for example 尺寸=大/风格=简约, so a change in
    // the order of the groups shows up as a different string.
    QStringList values;
    for (const ComboSpecItem &item : sku.spec)
        values << item.specTitle + QLatin1Char('=') + item.val;
    return values.join(QLatin1Char('/'));
}

// Flattens each SKU to one line, so a single comparison covers the combination, price, id, default
// flag (d) and status (s) as well as the order of the rows, and a failure prints readable text.
QStringList comboRulesRows(const QList<ComboSku> &skus)
{
    QStringList rows;
    for (const ComboSku &sku : skus)
        rows << QStringLiteral("%1 %2 id%3 d%4 s%5")
                    .arg(comboRulesValues(sku))
                    .arg(sku.price)
                    .arg(sku.id)
                    .arg(sku.isDefault)
                    .arg(sku.status);
    return rows;
}

// Prices each SKU by its position (100, 200, ...) and gives it an id.
QList<ComboSku> comboRulesPriced(QList<ComboSku> skus, int defaultAt = -1)
{
    // Ids and prices both differ by position (index 0 gets id 100 and price 100, index 1 gets id
    // 101 and price 200), so a regenerated row reveals which old SKU it was taken from. The
    // default of -1 for defaultAt matches no index and leaves every flag at 0.
    for (int i = 0; i < skus.size(); ++i) {
        skus[i].id = 100 + i;
        skus[i].price = 100 * (i + 1);
        skus[i].isDefault = i == defaultAt ? 1 : 0;
    }
    return skus;
}

} // namespace

TEST(ComboRules, GridColumnsFollowTheWindowWidth)
{
    // Neighbouring widths pin a threshold from both sides: 1246 still gives 3 columns and 1247
    // gives 4. The thresholds 1247, 1494 and 2235 lie on steps of 247, while 800 and 4000 check
    // the lower bound of 3 and the cap of 8.
    const QList<QPair<int, int>> cases = {{800, 3},  {1246, 3}, {1247, 4}, {1493, 4}, {1494, 5},
                                          {1987, 6}, {2234, 7}, {2235, 8}, {4000, 8}};
    for (const auto &[width, columns] : cases)
        EXPECT_EQ(ComboController::columnsFor(width), columns) << width;
}

TEST(ComboRules, CardsShowTheFactsOfTheirKind)
{
    struct Case
    {
        const char *name;
        ShowcaseCard card;
        QString band;
        QString facts;
        bool views;
    };
    const auto combo = [](qint64 status, qint64 price, qint64 discuss) {
        Combo c;
        c.status = status;
        c.price = price;
        c.priceDiscuss = discuss;
        // Two addresses joined by a comma, because the card must keep only the first one.
        c.cover = QStringLiteral("https://cdn/a.jpg,https://cdn/b.jpg");
        return ShowcaseCard::of(c);
    };
    const auto portfolio = [](qint64 isPublic, qint64 views) {
        Portfolio p;
        p.isPublic = isPublic;
        p.readCount = views;
        p.cover = QStringLiteral("https://cdn/a.jpg,https://cdn/b.jpg");
        return ShowcaseCard::of(p);
    };
    // Prices are in cents. The on-request flag wins over a price that is set, a zero price gives
    // empty text and not ￥0, and decimals appear only when there are cents: 12345 becomes ￥123.45
    // but 1200 becomes ￥12. A view count of zero, in contrast, is still written out.
    const QList<Case> cases = {
        {"on request whatever the price", combo(1, 12345, 1), "", "价格面议", false},
        {"no price", combo(1, 0, 0), "", "", false},
        {"cents", combo(1, 12345, 0), "", "￥123.45", false},
        {"whole yuan", combo(1, 1200, 0), "", "￥12", false},
        {"off the shelf", combo(0, 1200, 0), "已下架", "￥12", false},
        {"not public", portfolio(0, 0), "未公开", "0 次浏览", true},
        {"public", portfolio(1, 1234), "", "1234 次浏览", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.card.band, c.band) << c.name;
        EXPECT_EQ(c.card.facts, c.facts) << c.name;
        EXPECT_EQ(c.card.factsAreViews, c.views) << c.name;
        EXPECT_EQ(c.card.cover, "https://cdn/a.jpg") << c.name;
    }
}

TEST(ComboRules, LocalMovesShiftTheNumbersBetween)
{
    struct Case
    {
        int from;
        int to;
        QList<qint64> ids;     // by place after the move
        QList<qint64> numbers; // their order numbers
    };
    // Order numbers belong to the places, not to the records. Moving index 1 to 3 takes id 2 to
    // the end and shifts ids 3 and 4 forward, so id 3 now holds 9, id 4 holds 8 and id 2 holds 7.
    // A move onto its own place changes nothing.
    const QList<Case> cases = {
        {1, 3, {1, 3, 4, 2}, {10, 9, 8, 7}},
        {3, 1, {1, 4, 2, 3}, {10, 9, 8, 7}},
        {0, 2, {2, 3, 1, 4}, {10, 9, 8, 7}},
        {2, 2, {1, 2, 3, 4}, {10, 9, 8, 7}},
    };
    for (const Case &c : cases) {
        QList<ComboRulesOrdered> list{{1, 10}, {2, 9}, {3, 8}, {4, 7}};
        // Has to be taken before the move, which rewrites the list in place.
        const auto before = ShowcaseOrder::snapshot(list);
        ShowcaseOrder::move(list, c.from, c.to);
        QList<qint64> ids, numbers;
        for (const auto &r : list) {
            ids << r.id;
            numbers << r.orderNum;
        }
        EXPECT_EQ(ids, c.ids) << c.from << "->" << c.to;
        EXPECT_EQ(numbers, c.numbers) << c.from << "->" << c.to;
        // A refusal puts every record back by id, also with a page that
        // arrived meanwhile.
        list.append({5, 6});
        // The snapshot knows only ids 1 to 4, so record 5 must survive the restore and stay behind
        // them.
        ShowcaseOrder::restore(list, before);
        ids.clear();
        for (const auto &r : list)
            ids << r.id;
        EXPECT_EQ(ids, (QList<qint64>{1, 2, 3, 4, 5}));
    }
}

TEST(ComboRules, MoneyTypedAsYuanBecomesCents)
{
    // Cents must come out exact: in binary floating point 0.29 * 100 falls just below 29, and
    // plain truncation would give 28. Text that is no number, such as a lone point or 1.2.3,
    // counts as 0. The ten-digit amount gives a result that no longer fits in 32 bits.
    const QList<QPair<QString, qint64>> cases = {
        {"19.99", 1999}, {"0.29", 29}, {"12.5", 1250}, {".", 0},          {"", 0},
        {"1.2.3", 0},    {"0", 0},     {"abc", 0},     {"9999999999", 999999999900}, {"123.45", 12345},
    };
    for (const auto &[text, cents] : cases)
        EXPECT_EQ(ComboDetailController::centsOf(text), cents) << text.toStdString();
    // The flag only affects zero, which becomes empty text instead of 0; 29 cents read 0.29 even
    // with it set. Trailing zeros are dropped, so 1250 reads 12.5 and 10000 reads 100.
    const QList<std::tuple<qint64, bool, QString>> shown = {
        {0, false, "0"}, {0, true, ""}, {1999, false, "19.99"}, {1250, false, "12.5"}, {10000, false, "100"},
        {29, true, "0.29"}, {12345, false, "123.45"},
    };
    for (const auto &[cents, blank, text] : shown)
        EXPECT_EQ(ComboDetailController::priceTextOf(cents, blank), text) << cents;
}

TEST(ComboRules, SkusAreRegeneratedKeepingWhatMatches)
{
    const ComboSpec size = comboRulesSpec("尺寸", {"大", "小"}, 1);
    const ComboSpec style = comboRulesSpec("风格", {"简约"}, 2);
    const ComboSpec empty = comboRulesSpec("颜色", {}, 3);
    const ComboSpec mood = comboRulesSpec("氛围", {"暖", "冷"}, 4);
    // The old list that all cases below start from: 大/简约 with id 100 and price 100, and 小/简约 with
    // id 101, price 200 and the default flag.
    const QList<ComboSku> two = comboRulesPriced(ComboDetailController::regenerateSkus({size, style}, {}), 1);

    // With no old SKUs to match, a row starts with price 0, id 0, no default flag and status 1.
    EXPECT_EQ(comboRulesRows(ComboDetailController::regenerateSkus({size, style}, {})),
              (QStringList{"尺寸=大/风格=简约 0 id0 d0 s1", "尺寸=小/风格=简约 0 id0 d0 s1"}));
    struct Case
    {
        const char *name;
        QList<ComboSpec> specs;
        QStringList rows;
    };
    // Rows match by their values, whatever the order of the groups. When 尺寸 is removed, both old
    // rows shrink to 简约 and the first one wins: id 100, price 100, not the default. An added group
    // matches no old row, so price, id and default flag all start afresh; there the last group
    // varies fastest.
    const QList<Case> cases = {
        {"removing a value keeps the other row", {comboRulesSpec("尺寸", {"小"}, 1), style},
         {"尺寸=小/风格=简约 200 id101 d1 s1"}},
        {"an empty option group between takes no part", {size, empty, style},
         {"尺寸=大/风格=简约 100 id100 d0 s1", "尺寸=小/风格=简约 200 id101 d1 s1"}},
        {"removing the first-sorting option group keeps the prices", {size},
         {"尺寸=大 100 id100 d0 s1", "尺寸=小 200 id101 d1 s1"}},
        {"removing the last-sorting option group keeps the prices", {style},
         {"风格=简约 100 id100 d0 s1"}},
        {"reordering the cards keeps each combination", {style, size},
         {"风格=简约/尺寸=大 100 id100 d0 s1", "风格=简约/尺寸=小 200 id101 d1 s1"}},
        {"a new option group makes new rows", {size, style, mood},
         {"尺寸=大/风格=简约/氛围=暖 0 id0 d0 s1", "尺寸=大/风格=简约/氛围=冷 0 id0 d0 s1",
          "尺寸=小/风格=简约/氛围=暖 0 id0 d0 s1", "尺寸=小/风格=简约/氛围=冷 0 id0 d0 s1"}},
        {"no values, no rows", {empty}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(comboRulesRows(ComboDetailController::regenerateSkus(c.specs, two)), c.rows) << c.name;

    // Two old defaults (a stored list may hold them) give one, on sale.
    QList<ComboSku> doubled = comboRulesPriced(ComboDetailController::regenerateSkus({size, style}, {}));
    doubled[0].isDefault = 1;
    doubled[1].isDefault = 1;
    const QList<ComboSku> one = ComboDetailController::regenerateSkus({size, style}, doubled);
    // The sum checks that exactly one flag is left without fixing which row keeps it.
    EXPECT_EQ(one[0].isDefault + one[1].isDefault, 1);
    QList<ComboSku> withdrawn = doubled;
    // The only default now sits on a row with status 0, and regeneration must clear its flag.
    withdrawn[0].status = 0;
    withdrawn[1].isDefault = 0;
    EXPECT_EQ(ComboDetailController::regenerateSkus({size, style}, withdrawn)[0].isDefault, 0);
}

TEST(ComboRules, SpecsAreRebuiltFromSkus)
{
    const ComboSpec size = comboRulesSpec("尺寸", {"大", "小"}, 1);
    const ComboSpec style = comboRulesSpec("风格", {"简约", "复古"}, 2);
    // Two groups of two values give four SKUs, so each value occurs in two of them and has to be
    // collected just once.
    const QList<ComboSpec> specs =
        ComboDetailController::specsFromSkus(ComboDetailController::regenerateSkus({size, style}, {}));
    // Stops the test here on a wrong size, since the lines below index into the list.
    ASSERT_EQ(specs.size(), 2);
    EXPECT_EQ(specs[0].title, "尺寸");
    EXPECT_EQ(specs[1].values.size(), 2);
    // Values made from SKUs carry no id of their own.
    EXPECT_EQ(specs[0].values[0].id, 0);
}

TEST(ComboRules, ShiftSelectsFromTheHighestSelected)
{
    Combo combo;
    combo.id = 7;
    struct Case
    {
        QList<int> selected;
        int clicked;
        QList<qint64> ids;
    };
    // The range runs from the highest selected index to the clicked one, in either direction, and
    // replaces the old selection: with 2 and 4 selected, clicking 6 gives indexes 4 to 6 and drops
    // 2. With nothing selected it starts at index 0.
    const QList<Case> cases = {
        {{2, 4}, 6, {14, 15, 16}},
        {{2, 4}, 1, {11, 12, 13, 14}},
        {{}, 3, {10, 11, 12, 13}},
    };
    for (const Case &c : cases) {
        // A fresh controller for each case, so no selection carries over.
        ComboDetailController controller(combo);
        // Each new photo goes to the front: index i ends up holding id 10 + i.
        for (int i = 7; i >= 0; --i) {
            PhotoCombo photo;
            photo.id = 10 + i;
            // Falls as the index rises, from 8 at the front to 1 at the end, so the numbers agree
            // with the order of the list.
            photo.orderNum = 8 - i;
            controller.addPhotoItem(photo);
        }
        for (int index : c.selected)
            controller.selectMulti(index);
        controller.selectContinuously(c.clicked);
        EXPECT_EQ(controller.selectedIds(), c.ids) << c.clicked;
    }
    // A photo a reload already brought is not added twice.
    ComboDetailController controller(combo);
    PhotoCombo photo;
    photo.id = 3;
    controller.addPhotoItem(photo);
    controller.addPhotoItem(photo);
    EXPECT_EQ(controller.photos().size(), 1);
}

TEST(ComboRules, PhotosArrivingTogetherRedrawTheGridOnce)
{
    // One flush of the upload queue announces many photos in a row: the
    // list takes each at once, newest first, and the grid is rebuilt once
    // for all of them instead of once per photo.
    Combo combo;
    combo.id = 7;
    ComboDetailController controller(combo);
    // Must exist before the first photo is added, as a spy counts only signals emitted after its
    // creation.
    QSignalSpy redraws(&controller, &ShowcaseEditorController::photosChanged);
    // Id 22 comes twice, so five calls leave four photos.
    for (qint64 id : {21, 22, 23, 22, 24}) {
        PhotoCombo photo;
        photo.id = id;
        controller.addPhotoItem(photo);
    }
    QList<qint64> ids;
    for (const PhotoCombo &photo : controller.photos())
        ids << photo.id;
    EXPECT_EQ(ids, (QList<qint64>{24, 23, 22, 21}));
    // The photos are already in the list, but the signal waits for the event loop, which has not
    // run yet.
    EXPECT_EQ(redraws.count(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 1);
    // The next flush redraws again.
    PhotoCombo later;
    later.id = 25;
    controller.addPhotoItem(later);
    QCoreApplication::processEvents();
    EXPECT_EQ(redraws.count(), 2);
}

TEST(ComboRules, ShareFileNamesAndCodes)
{
    // Every part of the time is distinct and most need padding: month 3 becomes 03 and 8
    // milliseconds become 008. The explicit zone keeps the moment independent of the machine's own
    // setting.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7, 8), QTimeZone("Asia/Shanghai"));
    EXPECT_EQ(ComboShareDialogs::fileName(QStringLiteral("套系列表分享_"), at), "套系列表分享_20260304050607008.png");
    EXPECT_FALSE(ComboShareDialogs::decodeCode(QStringLiteral("no comma at all")));
    // Has the comma and the prefix, but the characters after them are outside the Base64 alphabet.
    EXPECT_FALSE(ComboShareDialogs::decodeCode(QStringLiteral("data:image/png;base64,!!!*")));
    // Well-formed Base64 this time, but it decodes to just the six signature bytes of a GIF, so
    // passing the Base64 step alone must not be enough.
    EXPECT_FALSE(ComboShareDialogs::decodeCode(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(QByteArray("GIF89a").toBase64())));
}
