#include "route_test.h"

#include "model/combo.h"
#include "model/combo_sku.h"
#include "model/home_swiper.h"
#include "model/photog_home.h"
#include "model/portfolio.h"

#include "api_code.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

using Json = nlohmann::ordered_json;

class ShowcaseRoutesTest : public RouteTest
{
};

// The demo staff member holds none of the showcase's keys; the main account
// holds them all. The official account's reminders need no key.
TEST_F(ShowcaseRoutesTest, StaffNeedTheShowcaseKeys)
{
    struct Row
    {
        const char *path;
        bool post;
        bool guarded;
    };
    const Row rows[] = {
        {"/combo/list?catId=0&tagId=0&offset=0&limit=20", false, true},
        {"/combo/create", true, true},
        {"/combo/spec/list", false, true},
        {"/photo/combo/remove", true, true},
        {"/portfolio/info/v2?id=5", false, true},
        {"/portfolio/setting/save/v2", true, true},
        {"/photo/port/list?pid=5&offset=0&limit=50", false, true},
        {"/photog/home/info", false, true},
        {"/home/member/save", true, true},
        {"/home/temp/cat/list", false, true},
        {"/mp/info", false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.path);
        const QString path = QLatin1String(row.path);
        const HttpAnswer staff = row.post ? postForm(path, {}, &staffSession()) : get(path, &staffSession());
        EXPECT_EQ(staff.code() == QLatin1String(ApiCode::noPermission), row.guarded);
        const HttpAnswer main = row.post ? postForm(path, {}, &mainSession()) : get(path, &mainSession());
        EXPECT_NE(main.code(), QLatin1String(ApiCode::noPermission));
    }
}

// A new user sees a living showcase, in the records' own kinds.
TEST_F(ShowcaseRoutesTest, SeededShowcaseReadsAsRecords)
{
    const Json combos = okData(get("/combo/list?catId=0&tagId=0&offset=0&limit=20", &mainSession()));
    ASSERT_GE(combos.size(), 4u);
    for (const Json &combo : combos)
        EXPECT_NO_THROW(Combo::fromJson(combo)) << combo.dump();
    EXPECT_EQ(Combo::fromJson(combos[0]).cats.size(), 1);
    const Json portfolios = okData(get("/portfolio/list?catId=0&tagId=0&offset=0&limit=20", &mainSession()));
    ASSERT_GE(portfolios.size(), 4u);
    // The newest work leads, with its photos counted.
    const Portfolio first = Portfolio::fromJson(portfolios[0]);
    EXPECT_GT(first.photoCount, 0);
    // The cover is served by the stand-in's CDN.
    const QUrl cover(first.firstCover());
    EXPECT_EQ(get(cover.path()).status, 200);
    const PhotogHome home = PhotogHome::fromJson(okData(get("/photog/home/info", &mainSession())));
    EXPECT_EQ(home.combos.size(), 2);
    EXPECT_EQ(home.portfolios.size(), 2);
    EXPECT_EQ(home.tabs.size(), 4);
    const Json skus = okData(get("/combo/sku/list?cid=2", &mainSession()));
    ASSERT_EQ(skus.size(), 4u);
    EXPECT_EQ(ComboSku::fromJson(skus[0]).specsStr(), QStringLiteral("底片30张|精修9张，1套"));
    const Json code = okData(postForm("/combo/mini/code", {{"width", "375"}, {"pid", "1"}}, &mainSession()));
    ASSERT_TRUE(code.is_string());
    EXPECT_TRUE(QString::fromStdString(code.get<std::string>()).startsWith("data:image/png;base64,"));
}

// The variants travel as the JSON text of [{id, specs, ...}] with "specs"
// itself a JSON text; they come back as "spec" arrays, stored ones keeping
// their ids and the ones left out removed.
TEST_F(ShowcaseRoutesTest, SettingsSaveReplacesTheVariants)
{
    const QList<ComboSku> stored = [&] {
        QList<ComboSku> out;
        for (const Json &sku : okData(get("/combo/sku/list?cid=2", &mainSession())))
            out << ComboSku::fromJson(sku);
        return out;
    }();
    ASSERT_EQ(stored.size(), 4);
    ComboSku fresh = stored[3];
    fresh.id = 0;
    fresh.price = 500000;
    fresh.isDefault = 0;
    Json sent = Json::array({stored[0].toJson(), fresh.toJson()});
    const FormItems form = {{"id", "2"},         {"title", "Retro"},      {"watermarkCheck", "0"}, {"captureCheck", "0"},
                            {"isPublic", "1"},   {"downEnable", "0"},    {"displayMode", "1"},    {"price", "129900"},
                            {"priceDiscuss", "0"}, {"cats", "2"},         {"tags", "3,1"},         {"isMultiple", "1"},
                            {"skus", QString::fromStdString(sent.dump())}, {"needPay", "2"},        {"deposit", "5000"}};
    const Combo saved = Combo::fromJson(okData(postForm("/combo/setting/save/v2", form, &mainSession())));
    EXPECT_EQ(saved.deposit, 5000);
    EXPECT_FALSE(saved.payRate.has_value());
    // Tag 1 belongs to a category that was not chosen.
    ASSERT_EQ(saved.tags.size(), 1);
    EXPECT_EQ(saved.tags[0].id, 3);
    const Json skus = okData(get("/combo/sku/list?cid=2", &mainSession()));
    ASSERT_EQ(skus.size(), 2u);
    EXPECT_EQ(ComboSku::fromJson(skus[0]).id, stored[0].id);
    EXPECT_EQ(ComboSku::fromJson(skus[1]), stored[3]);
    EXPECT_EQ(ComboSku::fromJson(skus[1]).price, 500000);
}

// Removing a package takes it off the home page and out of its banner.
TEST_F(ShowcaseRoutesTest, RemovedPackageLeavesTheHomePage)
{
    EXPECT_EQ(okData(postForm("/combo/remove/forever", {{"id", "1"}}, &mainSession())), Json(true));
    const PhotogHome home = PhotogHome::fromJson(okData(get("/photog/home/info", &mainSession())));
    ASSERT_EQ(home.combos.size(), 1);
    EXPECT_EQ(home.combos[0].id, 2);
    const Json swipers = okData(get("/home/swiper/list", &mainSession()));
    const HomeSwiper banner = HomeSwiper::fromJson(swipers[0]);
    EXPECT_EQ(banner.targetType, 0);
    EXPECT_FALSE(banner.combo.has_value());
    EXPECT_NE(get("/combo/info?id=1", &mainSession()).code(), QLatin1String("0000"));
}

} // namespace
