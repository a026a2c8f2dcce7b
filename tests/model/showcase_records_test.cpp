// Packages, their variants and option groups, portfolios, and the records
// of the mini-program home page.
#include "fixtures.h"

#include "model/combo.h"
#include "model/combo_setting.h"
#include "model/combo_simple.h"
#include "model/combo_sku.h"
#include "model/combo_spec.h"
#include "model/home_case.h"
#include "model/home_swiper.h"
#include "model/home_template.h"
#include "model/json_reader.h"
#include "model/photog_home.h"
#include "model/photog_mp.h"
#include "model/portfolio.h"
#include "model/portfolio_setting.h"
#include "model/record_error.h"

#include <QSet>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

// Builds one option value for the tests below. Fields not set here keep the defaults of
// ComboSpecItem, and isCount stays 0 unless a test needs the text read as photo counts.
ComboSpecItem item(const char *title, const char *val, qint64 isCount = 0)
{
    ComboSpecItem i;
    i.specTitle = QString::fromUtf8(title);
    i.val = QString::fromUtf8(val);
    i.isCount = isCount;
    return i;
}

// The id and price default to 0 so that a test can give two variants the same options and
// different other fields.
ComboSku sku(QList<ComboSpecItem> items, qint64 id = 0, qint64 price = 0)
{
    ComboSku s;
    s.spec = std::move(items);
    s.id = id;
    s.price = price;
    return s;
}

TEST(ComboSimple, StatusDefaultsToOnOffer)
{
    const Json answer = Json::parse(R"({"id": 1, "title": "t", "cover": "c", "price": 100, "priceDiscuss": 0})");
    EXPECT_EQ(ComboSimple::fromJson(answer).status, 1);
    // An explicit null counts as a missing status, and the writer then gives 1 instead of handing
    // the null back.
    EXPECT_EQ(ComboSimple::fromJson(with(answer, "status", nullptr)).toJson().dump(),
              R"({"id":1,"title":"t","cover":"c","status":1,"price":100,"priceDiscuss":0})");
    // A sent 0 must survive: the default stands in for a missing or null value, not for a zero.
    EXPECT_EQ(ComboSimple::fromJson(with(answer, "status", 0)).status, 0);
}

TEST(ComboSku, EqualByOptionValuesInAnyOrder)
{
    // The first two differ in id (5 and 0), price (9900 and 0) and item order, so their equality
    // shows that none of the three takes part.
    const ComboSku ab = sku({item("A", "1"), item("B", "2")}, 5, 9900);
    const ComboSku ba = sku({item("B", "2"), item("A", "1")});
    const ComboSku a = sku({item("A", "1")});
    const ComboSku other = sku({item("A", "1"), item("B", "3")});
    EXPECT_EQ(ab, ba);
    // QSet finds duplicates by hash first, so the hash must not depend on item order either, or
    // equal variants would be stored twice.
    EXPECT_EQ(qHash(ab), qHash(ba));
    // Tried from both sides, because a check that one list's items all occur in the other would
    // call the shorter one equal in one direction.
    EXPECT_NE(ab, a);
    EXPECT_NE(a, ab);
    EXPECT_NE(ab, other);
    EXPECT_EQ(sku({}), sku({}));
    // Four go in and three remain, as ab and ba are one key.
    EXPECT_EQ(QSet<ComboSku>({ab, ba, a, other}).size(), 3);
}

TEST(ComboSku, WritesItsItemsAsJsonText)
{
    const ComboSku read = ComboSku::fromJson(test::comboSkuJson());
    const Json written = read.toJson();
    // The items are read from "spec" but written under "specs", as a string that itself holds
    // JSON, hence the escaped quotes. The dump is compared as text, so key order counts too.
    EXPECT_EQ(written.dump(),
              R"({"id":5,"specs":"[{\"specId\":1,\"specTitle\":\"服装\",\"isCount\":0,\"isSystem\":0,\"val\":\"A\",)"
              R"(\"cover\":\"https://cdn/a\"},{\"specId\":2,\"specTitle\":\"张数\",\"isCount\":1,\"isSystem\":1,)"
              R"(\"val\":\"20,5\",\"cover\":null}]","price":99900,"isDefault":1,"status":1})");
    // No items still gives the text of an empty array, so a reader can parse the field without a
    // special case.
    EXPECT_EQ(sku({}).toJson().at("specs"), "[]");

    // The items come back out of the text as they went in.
    const Json items = Json::parse(written.at("specs").get<std::string>());
    EXPECT_EQ(JsonReader::listOf<ComboSpecItem>(items).size(), 2);
    // The cid is required on reading although the writer leaves it out, whereas a missing "spec"
    // is just an empty list. Written output therefore can't be fed straight back to fromJson.
    EXPECT_THROW(ComboSku::fromJson(without(test::comboSkuJson(), "cid")), RecordError);
    EXPECT_TRUE(ComboSku::fromJson(without(test::comboSkuJson(), "spec")).spec.isEmpty());
}

TEST(ComboSku, SpecsText)
{
    // With isCount 1, two numbers are negatives and retouched photos: "20,5" gives 20 and 5. Items
    // are joined in list order, and their titles are not printed.
    EXPECT_EQ(sku({item("张数", "20,5", 1), item("服装", "A")}).specsStr(), "底片20张|精修5张，A");
    // With isCount 2 and three numbers the first and last are shown; the 8 in the middle of
    // "20,8,5" is left out.
    EXPECT_EQ(sku({item("张数", "20,8,5", 2)}).specsStr(), "底片20张|精修5张");
    // A single number is taken as the retouched count, not as the negatives.
    EXPECT_EQ(sku({item("张数", "10", 1)}).specsStr(), "精修10张");
    // With isCount 0 the value is plain text, even when it looks like a pair of counts.
    EXPECT_EQ(sku({item("张数", "10,3", 0)}).specsStr(), "10,3");
    EXPECT_EQ(sku({}).specsStr(), "");
}

TEST(ComboSpec, EqualByTitleAndValuesByContent)
{
    const ComboSpec spec = ComboSpec::fromJson(test::comboSpecJson());
    ASSERT_EQ(spec.values.size(), 2);
    EXPECT_EQ(spec.values[1].content, "30,10");
    // The copy gets another id and loses its values yet stays equal and hashes alike, until its
    // title changes.
    ComboSpec renamed = spec;
    renamed.id = 99;
    renamed.values.clear();
    EXPECT_EQ(renamed, spec);
    EXPECT_EQ(qHash(renamed), qHash(spec));
    renamed.title = QStringLiteral("服装");
    EXPECT_NE(renamed, spec);

    // Values follow a similar rule: a different id leaves them equal, different content does not.
    ComboSpecVal other = spec.values[0];
    other.id = 7;
    EXPECT_EQ(other, spec.values[0]);
    EXPECT_NE(spec.values[0], spec.values[1]);
    EXPECT_THROW(ComboSpec::fromJson(without(test::comboSpecJson(), "isMust")), RecordError);
}

TEST(Combo, ReadsAndSummarises)
{
    const Combo c = Combo::fromJson(test::comboJson());
    EXPECT_EQ(c.firstCover(), "https://cdn/c1.png");
    ASSERT_EQ(c.cats.size(), 1);
    EXPECT_TRUE(c.cats[0].tags.isEmpty());
    EXPECT_EQ(c.tags[0].categoryId, 1);
    EXPECT_EQ(c.intro(), "拍摄时长：半天、底片数量：60张、精修数量：20张、提供服装、提供化妆、不提供相册");

    // The shooting time is chosen in steps: duration if present, else time (here 2小时), else 待定.
    // Removing the fields one after the other walks through all three.
    Combo hours = c;
    hours.duration.reset();
    EXPECT_TRUE(hours.intro().startsWith("拍摄时长：2小时、")) << hours.intro().toStdString();
    hours.time.reset();
    EXPECT_TRUE(hours.intro().startsWith("拍摄时长：待定、")) << hours.intro().toStdString();
    // Both fields are gone by now, and neither may leak into the text as the word null.
    EXPECT_FALSE(hours.intro().contains("null"));

    const Combo bare = Combo::fromJson(without(without(without(test::comboJson(), "cats"), "tags"), "downEnable"));
    EXPECT_TRUE(bare.cats.isEmpty());
    EXPECT_TRUE(bare.tags.isEmpty());
    // These four have no default, so leaving out any one of them refuses the whole package.
    for (const char *key : {"readCount", "displayMode", "statusCapture", "lastUpdateTime"})
        EXPECT_THROW(Combo::fromJson(without(test::comboJson(), key)), RecordError) << key;
    // An optional field may be absent, but the string "1" is not converted to a number.
    EXPECT_THROW(Combo::fromJson(with(test::comboJson(), "downEnable", "1")), RecordError);
    EXPECT_THROW(Combo::fromJson(with(test::comboJson(), "lastUpdateTime", "later")), RecordError);
}

TEST(ShowcaseCategories, MadeInCodeOrReadWithEmptyTags)
{
    // The first argument is the count, not the id: 12 lands in count while id stays 0.
    const ComboCategory all(12, 0, 0, QStringLiteral("全部套系"));
    EXPECT_EQ(all.id, 0);
    EXPECT_EQ(all.count, 12);
    EXPECT_FALSE(all.cover.has_value());
    const PortfolioCategory works(3, 0, 0, QStringLiteral("全部作品"), QStringLiteral("https://cdn/x"));
    EXPECT_EQ(works.cover, "https://cdn/x");

    const Portfolio p = Portfolio::fromJson(test::portfolioJson());
    ASSERT_EQ(p.cats.size(), 1);
    EXPECT_TRUE(p.cats[0].tags.isEmpty());
    EXPECT_FALSE(p.cats[0].cover.has_value());
    Json badTag = test::portfolioJson();
    // One bad tag refuses the whole portfolio; it is not skipped.
    badTag["tags"][0].erase("categoryId");
    EXPECT_THROW(Portfolio::fromJson(badTag), RecordError);
}

TEST(Portfolio, KeepsWhatAPackageDrops)
{
    const Portfolio p = Portfolio::fromJson(test::portfolioJson());
    EXPECT_EQ(p.firstCover(), "https://cdn/p1.png");
    EXPECT_EQ(p.downEnable, 1);
    EXPECT_EQ(p.readCount, 120);
    EXPECT_EQ(p.displayMode, 2);
    // The milliseconds exceed 32 bits, so a narrower field would cut the value.
    EXPECT_EQ(p.createTime, 1600000000000);
    EXPECT_EQ(Portfolio::fromJson(without(test::portfolioJson(), "downEnable")).downEnable, 0);
    EXPECT_THROW(Portfolio::fromJson(with(test::portfolioJson(), "lastUpdateTime", "x")), RecordError);
}

TEST(ShowcaseSettings, ReadTheirOwnPresets)
{
    const ComboSetting combo = ComboSetting::fromJson(
        Json::parse(R"({"photogId": 1, "statusCapture": 1, "needPay": 3})"));
    // Absent settings stay unset, so callers can tell them from a sent 0.
    EXPECT_FALSE(combo.watermark.has_value());
    EXPECT_FALSE(combo.payRate.has_value());
    EXPECT_EQ(combo.needPay, 3);

    const PortfolioSetting hidden = PortfolioSetting::fromJson(
        Json::parse(R"({"photogId": 1, "statusCapture": 0, "hiddenDisplay": 1})"));
    EXPECT_EQ(hidden.hiddenDisplay, 1);
    EXPECT_FALSE(hidden.hiddenPassword.has_value());
    EXPECT_THROW(PortfolioSetting::fromJson(Json::parse(R"({"statusCapture": 0, "hiddenDisplay": 1})")), RecordError);
}

TEST(PhotogHome, ListsAndTheirWriters)
{
    const PhotogHome home = PhotogHome::fromJson(test::photogHomeJson());
    EXPECT_EQ(home.template_, 2);
    ASSERT_EQ(home.tabs.size(), 2);
    EXPECT_EQ(home.tabs[1].toJson().dump(), R"({"title":"关于","action":4})");
    ASSERT_EQ(home.portfolios.size(), 1);
    EXPECT_EQ(home.portfolios[0].toJson().dump(), R"({"id":31,"title":"夏日","cover":"https://cdn/p.png"})");
    // Compared as text with the source, so the writer must keep the key order as well as the
    // values.
    EXPECT_EQ(home.combos[0].toJson().dump(), test::photogHomeJson()["combos"][0].dump());

    const PhotogHome empty = PhotogHome::fromJson(
        without(without(without(test::photogHomeJson(), "combos"), "portfolios"), "tabs"));
    EXPECT_TRUE(empty.combos.isEmpty() && empty.portfolios.isEmpty() && empty.tabs.isEmpty());
    Json badTab = test::photogHomeJson();
    // A number sent as a string in one tab fails the whole home page.
    badTab["tabs"][0]["action"] = "1";
    EXPECT_THROW(PhotogHome::fromJson(badTab), RecordError);
}

TEST(HomeSwiper, TargetText)
{
    EXPECT_EQ(HomeSwiper::fromJson(test::homeSwiperJson()).targetDesc(), "作品 / 夏日");
    HomeSwiper banner = HomeSwiper::fromJson(test::homeSwiperJson());
    // The type decides first: with 0 the text is empty although the portfolio is still set.
    banner.targetType = 0;
    EXPECT_EQ(banner.targetDesc(), "");
    banner.targetType = 1;
    EXPECT_EQ(banner.targetDesc(), "套系") << "a package that is gone: the type word alone";
    banner.combo = ComboSimple::fromJson(test::photogHomeJson()["combos"][0]);
    EXPECT_EQ(banner.targetDesc(), "套系 / 婚纱套系");

    Json broken = test::homeSwiperJson();
    broken["portfolio"].erase("cover");
    EXPECT_THROW(HomeSwiper::fromJson(broken), RecordError);
}

TEST(HomeTemplate, CategoryIsCheckedThoughNotKept)
{
    EXPECT_EQ(HomeTemplate::fromJson(test::homeTemplateJson()).orderIndex, 2);
    // The category may be missing, but one that is present must be complete.
    EXPECT_NO_THROW(HomeTemplate::fromJson(without(test::homeTemplateJson(), "cat")));
    Json json = test::homeTemplateJson();
    json["cat"].erase("title");
    EXPECT_THROW(HomeTemplate::fromJson(json), RecordError);
    EXPECT_THROW(HomeCase::fromJson(Json::parse(R"({"id": 1, "title": "t", "cover": "c", "code": "q"})")),
                 RecordError);
    EXPECT_THROW(PhotogMp::fromJson(Json::parse(R"({"photogId": 1, "msgOpen": 1})")), RecordError);
}

} // namespace
} // namespace vantrel
