// The pure rules of the settings: money boxes, the add-on price list, share
// links, the limit and days boxes, passwords and watermark keys.
#include "controller/setting/setting_state_controller.h"
#include "model/setting_text.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

TEST(SettingText, MoneyBoxesAreReadAsDecimalCents)
{
    // Text that can't be read and an empty box both give 0, so the result alone can't tell them
    // from a typed zero.
    struct Case
    {
        const char *typed;
        qint64 cents;
    };
    // One decimal digit counts tens of cents: "0.1" is 10, not 1. "19.99" guards against binary
    // rounding, since 19.99 * 100 in a double falls just below 1999 and would truncate to 1998. A
    // second point, as in "1.2.3", voids the whole text instead of keeping "1.2".
    for (const Case &c : {Case{"19.99", 1999}, Case{"12.5", 1250}, Case{"0.09", 9}, Case{"1.2.3", 0}, Case{"", 0},
                          Case{"00012", 1200}, Case{" 3 ", 300}, Case{"abc", 0}, Case{"0.1", 10}, Case{".5", 50}}) {
        // The rows share the same expectation line, so the trace is what tells which one failed.
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SettingText::cents(QString::fromUtf8(c.typed)), c.cents);
    }
    struct Shown
    {
        qint64 cents;
        const char *yuan;
    };
    // Trailing zeros are dropped, so 1250 shows as "12.5" and 10000 as "100". Negative amounts
    // show as "0".
    for (const Shown &c : {Shown{1999, "19.99"}, Shown{1250, "12.5"}, Shown{9, "0.09"}, Shown{0, "0"}, Shown{-5, "0"},
                           Shown{10000, "100"}, Shown{150, "1.5"}}) {
        SCOPED_TRACE(c.yuan);
        EXPECT_EQ(SettingText::yuan(c.cents), QString::fromUtf8(c.yuan));
        // What a box shows reads back as the same amount.
        if (c.cents > 0) {
            // Amounts below zero can't make the round trip: -5 shows as "0", which reads back as
            // 0.
            EXPECT_EQ(SettingText::cents(SettingText::yuan(c.cents)), c.cents);
        }
    }
}

TEST(SettingText, AddServicePriceIsReadByTypeAndSkipsMalformedItems)
{
    struct Case
    {
        const char *name;
        qint64 type;
        const char *text;
        // No value means the text held no extra price. That differs from 0, which type 1 gives for
        // unreadable text.
        std::optional<qint64> extra;
        QStringList titles;
        QList<qint64> counts;
        QList<qint64> prices;
    };
    // Prices in this text are already in cents, so "150.0" reads as 150. The three-part item
    // "3-1-500" has no title of its own: one is built from its first two numbers, and the count is
    // their sum, 3 + 1 = 4. In the mixed row "7-1" has too few parts, while "x-0-100" and "2-0-y"
    // have a part that isn't a number; each is dropped without losing its neighbours or their
    // order.
    const QList<Case> cases = {
        {"per-photo price only", 1, "150.0", 150, {}, {}, {}},
        {"type 1 unreadable", 1, "x", 0, {}, {}, {}},
        {"older short form", 2, "3-1-500", std::nullopt, {"买3赠1"}, {4}, {500}},
        {"full form with price", 3, "150.0,10-0-9900-精修十张-12000-1-#送相册#", 150, {"精修十张"}, {10}, {9900}},
        {"short item of type 3", 3, "5-0-800", std::nullopt, {"买5赠0"}, {5}, {800}},
        {"short and bad items skipped", 3, "1500.0,10-0-9900-甲-0-0-##,7-1,x-0-100,2-0-y,20-0-16800-乙-0-0-##", 1500,
         {"甲", "乙"}, {10, 20}, {9900, 16800}},
        {"empty text", 3, "", std::nullopt, {}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SettingText::AddServicePrice read = SettingText::readAddServicePrice(c.type, QString::fromUtf8(c.text));
        EXPECT_EQ(read.extraPhotoCents, c.extra);
        // Collecting the packs into parallel lists lets one comparison per field check number,
        // order and values together.
        QStringList titles;
        QList<qint64> counts;
        QList<qint64> prices;
        for (const PhotosPack &pack : read.packs) {
            titles << pack.title;
            counts << pack.count;
            prices << pack.price;
        }
        EXPECT_EQ(titles, c.titles);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(prices, c.prices);
    }
    const SettingText::AddServicePrice full = SettingText::readAddServicePrice(3, "10-0-9900-精修十张-12000-1-#送相册#摆台#");
    // This has to stop the test on failure, because the lines below index the first pack.
    ASSERT_EQ(full.packs.size(), 1);
    EXPECT_EQ(full.packs[0].linePrice, 12000);
    EXPECT_EQ(full.packs[0].isRecommend, 1);
    // The outer # marks yield no empty entries: "#送相册#摆台#" gives two services.
    EXPECT_EQ(full.packs[0].services, (QStringList{"送相册", "摆台"}));
}

TEST(SettingText, AddServicePriceIsWrittenWithTheExtraPriceInCents)
{
    PhotosPack pack;
    pack.title = QStringLiteral("精修十张");
    pack.count = 10;
    pack.price = 9900;
    // The typed price is in yuan and the written one in cents, so "1.5" becomes "150.0". A pack
    // without services still writes "##".
    EXPECT_EQ(SettingText::writeAddServicePrice("1.5", {pack}), QStringLiteral("150.0,10-0-9900-精修十张-0-0-##"));
    EXPECT_EQ(SettingText::writeAddServicePrice("19.99", {}), QStringLiteral("1999.0"));
    // A blank box leaves out the price and its comma, so reading the text back gives no extra
    // price instead of 0.
    EXPECT_EQ(SettingText::writeAddServicePrice("  ", {pack}), QStringLiteral("10-0-9900-精修十张-0-0-##"));
    pack.services = {QStringLiteral("送相册")};
    pack.linePrice = 12000;
    pack.isRecommend = 1;
    EXPECT_EQ(SettingText::writeAddServicePrice({}, {pack}), QStringLiteral("10-0-9900-精修十张-12000-1-#送相册#"));
    // Written and read again, the pack and the price are the same.
    const SettingText::AddServicePrice back =
        SettingText::readAddServicePrice(3, SettingText::writeAddServicePrice("0.09", {pack}));
    EXPECT_EQ(back.extraPhotoCents, 9);
    ASSERT_EQ(back.packs.size(), 1);
    // The packs are compared through toStr, so a field it leaves out would not be checked here.
    EXPECT_EQ(back.packs[0].toStr(), pack.toStr());
}

TEST(SettingText, ShareLinksAreFoundInPastedMessages)
{
    struct Case
    {
        const char *name;
        const char *text;
        const char *url; // nullptr: none found
        const char *code;
        // 1 is expected for pan.baidu.com and 2 for another host; 0 only fills rows where no link
        // is found.
        int vendor;
    };
    // The address ends at the first space. The code follows 提取码 and either a full-width or an
    // ASCII colon, with spaces before it skipped. A code without an address gives no link at all.
    for (const Case &c : {
             Case{"net disk with code", "链接：https://pan.baidu.com/s/1aB_c-d 提取码：x9Y2 复制这段内容", "https://pan.baidu.com/s/1aB_c-d", "x9Y2", 1},
             Case{"ascii colon, spaces, long code", "https://pan.baidu.com/s/abc 提取码:   abcdefgh", "https://pan.baidu.com/s/abc", "abcdefgh", 1},
             Case{"other disk, no code", "看这里 http://disk.example.com/share/x.y#z 谢谢", "http://disk.example.com/share/x.y#z", "", 2},
             Case{"no address", "提取码：1234", nullptr, "", 0},
             Case{"other scheme", "ftp://pan.baidu.com/s/1", nullptr, "", 0},
         }) {
        SCOPED_TRACE(c.name);
        const auto link = SettingText::recogniseShareLink(QString::fromUtf8(c.text));
        if (!c.url) {
            EXPECT_FALSE(link);
            // Without a link there is nothing to dereference, and the expected url is null.
            continue;
        }
        ASSERT_TRUE(link);
        EXPECT_EQ(link->url, QString::fromUtf8(c.url));
        EXPECT_EQ(link->code, QString::fromUtf8(c.code));
        EXPECT_EQ(SettingText::vendorOfLink(link->url), c.vendor);
    }
    // An empty saved link counts as vendor 1, not as another disk.
    EXPECT_EQ(SettingText::vendorOfSavedLink({}), 1);
    EXPECT_EQ(SettingText::vendorOfSavedLink("https://pan.baidu.com/s/1x"), 1);
    // The Baidu host name inside the path of another host must not count as a match.
    EXPECT_EQ(SettingText::vendorOfSavedLink("https://other.example.com/pan.baidu.com/s/1x"), 2);
}

TEST(SettingText, LimitAndDaysBoxesKeepOnlyWholeNumbersFromOne)
{
    struct Case
    {
        const char *typed;
        const char *limit;
        const char *days;
    };
    // The two filters differ on bad input: the limit keeps the leading digits, so "12a3" gives
    // "12", while days rejects the whole text. Days also refuses the four digits of "1234". A
    // leading zero empties both, so "05" does not become "5".
    for (const Case &c : {Case{"15", "15", "15"}, Case{"0", "", ""}, Case{"05", "", ""}, Case{"12a3", "12", ""},
                          Case{"a12", "", ""}, Case{"1234", "1234", ""}, Case{"", "", ""}, Case{"999", "999", "999"},
                          Case{"-3", "", ""}}) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(SettingText::limitFilter(QString::fromUtf8(c.typed)), QString::fromUtf8(c.limit));
        EXPECT_EQ(SettingText::daysFilter(QString::fromUtf8(c.typed)), QString::fromUtf8(c.days));
    }
}

TEST(SettingStateRules, PasswordsAreFourDigitsAndWatermarkKeysKeepASafeSuffix)
{
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i) {
        const QString password = SettingStateController::genDnPwd();
        // Small numbers need their leading zeros to pass this, as in "0007".
        ASSERT_EQ(password.size(), 4);
        for (const QChar c : password)
            ASSERT_TRUE(c >= u'0' && c <= u'9') << password.toStdString();
        seen.insert(password);
    }
    // Repeats are allowed, so the bound is loose: 200 even draws from 10000 values give about 198
    // different ones. A constant or very narrow generator would fail.
    EXPECT_GT(seen.size(), 100);

    struct Case
    {
        const char *file;
        const char *key;
    };
    // Only the suffix of the file name reaches the key, with its case kept. It starts after the
    // last dot, so "logo.final.png" gives "png", and dots in folder names don't count. Characters
    // such as $ and _ are removed, turning "p$n_g" into "png". Without a suffix the key still ends
    // in a dot.
    for (const Case &c : {Case{"/tmp/a.b/logo.final.png", "image/watermark/7-1700000000000-800x600-.png"},
                          Case{"C:/水印.v2/mark.PNG", "image/watermark/7-1700000000000-800x600-.PNG"},
                          Case{"/tmp/dir.png/noext", "image/watermark/7-1700000000000-800x600-."},
                          Case{"/tmp/x.p/n?g", "image/watermark/7-1700000000000-800x600-."},
                          Case{"/tmp/odd.p$n_g", "image/watermark/7-1700000000000-800x600-.png"}}) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(SettingStateController::watermarkKey(QString::fromUtf8(c.file), 7, 1700000000000, 800, 600),
                  QString::fromUtf8(c.key));
    }
}

} // namespace
} // namespace vantrel
