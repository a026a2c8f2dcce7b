/*
 * Checks in both directions that the upload tab and the stored number agree. One test stores raw
 * values, opens a tab and expects a bounded number with the store left as it was. The other picks
 * numbers in the drop-down and expects them in the store and in its file. A tab is built after the
 * value is stored, since it takes its number from there.
 */
#include "dialog_fixture.h"

#include "page/setting/upload_setting.h"
#include "platform/key_value_store.h"
#include "widget/my_drop_down_button.h"

#include <QLabel>

namespace vantrel {
namespace {

using UploadSettingTest = test::DialogFixture;
using Json = nlohmann::ordered_json;

QString shownNumber(const UploadSetting &tab)
{
    const QLabel *title = tab.chooser()->findChild<QLabel *>();
    return title ? title->text() : QString();
}

TEST_F(UploadSettingTest, ShowsTheStoredNumberAndWritesNothingWhenOpened)
{
    struct Row
    {
        const char *name;
        // No value leaves the key absent, which is a different case from Json(nullptr), where the
        // key exists and holds null.
        std::optional<Json> stored;
        int shown;
    };
    const Row rows[] = {
        {"absent", std::nullopt, 5},
        {"one", Json(1), 1},
        {"ten", Json(10), 10},
        {"text", Json("abc"), 5},
        {"digits as text", Json("7"), 5},
        {"zero", Json(0), 1},
        {"above ten", Json(11), 10},
        {"fraction", Json(3.5), 5},
        {"null", Json(nullptr), 5},
    };
    const StoredKey key = StoredKeys::taskNumSaveTime;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        store().remove(key);
        if (row.stored)
            store().setValue(key, *row.stored);
        // For an absent key this is whatever value() answers for it, so the comparison below
        // cannot prove that the key was not created; the contains() check does that.
        const Json before = store().value(key);

        UploadSetting tab(page.get());
        tab.show();
        settle();
        EXPECT_EQ(tab.current(), row.shown);
        EXPECT_EQ(shownNumber(tab), QString::number(row.shown));
        EXPECT_EQ(store().value(key), before);
        EXPECT_EQ(store().contains(key), row.stored.has_value());
    }
}

TEST_F(UploadSettingTest, ChoosingANumberStoresItAtOnce)
{
    UploadSetting tab(page.get());
    tab.show();
    settle();

    // Both ends of the range and one number between them. None is the default 5, so a choice that
    // was ignored cannot look right.
    const QList<int> choices = {1, 10, 3};
    for (const int number : choices) {
        SCOPED_TRACE(number);
        tab.chooser()->open();
        settle();
        ASSERT_NE(tab.chooser()->menu(), nullptr);
        // Menu entries count from 0 and the numbers from 1, so 10 is entry 9.
        tab.chooser()->menu()->choose(number - 1);
        settle();
        EXPECT_EQ(tab.current(), number);
        EXPECT_EQ(shownNumber(tab), QString::number(number));
        // Saved to the file, not only kept in memory.
        KeyValueStore reread(store().filePath());
        ASSERT_TRUE(reread.load());
        EXPECT_EQ(reread.value(StoredKeys::taskNumSaveTime), Json(number));
    }

    // An empty choice counts as the default.
    tab.setCurrent(std::nullopt);
    EXPECT_EQ(tab.current(), 5);
    EXPECT_EQ(store().value(StoredKeys::taskNumSaveTime), Json(5));
    // And the tab shows the stored choice when it is opened again.
    UploadSetting again(page.get());
    again.show();
    settle();
    EXPECT_EQ(again.current(), 5);
}

} // namespace
} // namespace vantrel
