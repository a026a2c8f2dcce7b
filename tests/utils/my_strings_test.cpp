/*
 * Pins the fixed tables, the name patterns and the CDN addresses that MyStrings hands out. The
 * tables and patterns stand by themselves, while the addresses are built from the base URL held in
 * the shared AppSettings. Tests that change that base set it first, read the addresses and then
 * put the defaults back.
 */
#include "constants/my_strings.h"
#include "platform/app_settings.h"

#include <gtest/gtest.h>

using namespace vantrel;

// The order is part of the promise: qualities rise from 70 to 90, and the catch-all bank stands
// last.
TEST(MyStrings, Tables)
{
    const auto &quality = MyStrings::imageQuality();
    ASSERT_EQ(quality.size(), 3);
    EXPECT_EQ(quality[0], qMakePair(QStringLiteral("低"), 70));
    EXPECT_EQ(quality[1], qMakePair(QStringLiteral("中"), 80));
    EXPECT_EQ(quality[2], qMakePair(QStringLiteral("高"), 90));
    EXPECT_EQ(MyStrings::defaultImageQuality(), "中");

    const QStringList &banks = MyStrings::bankList();
    EXPECT_EQ(banks.size(), 18);
    EXPECT_EQ(banks.first(), "中国银行");
    EXPECT_EQ(banks.at(15), "邮政储蓄银行");
    EXPECT_EQ(banks.last(), "其他银行");
}

TEST(MyStrings, NamePatterns)
{
    QString title = QStringLiteral("婚纱 照/2024:春?季-a_b.C（一）");
    // Takes out the space, the slash, the colon, the question mark and the full-width brackets;
    // the hyphen, underscore and dot stay.
    title.remove(MyStrings::nameReplacePattern());
    EXPECT_EQ(title, "婚纱照2024春季-a_b.C一");

    // A match means that the name is refused. This pattern is milder than the one above: a space
    // passes here.
    for (const char *bad : {"a&b", "a=b", "a/b", "a\\b", "a?b"})
        EXPECT_TRUE(MyStrings::namePattern().match(bad).hasMatch()) << bad;
    for (const char *good : {"a b", "a-b", "中文", "a.b", "a#b"})
        EXPECT_FALSE(MyStrings::namePattern().match(good).hasMatch()) << good;
}

TEST(MyStrings, CdnAddressesFollowTheSetting)
{
    // This base ends in a slash and the one set further down does not; both must give one slash
    // before the path.
    ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl("https://cdn.example.com/"));
    EXPECT_EQ(MyStrings::defaultWatermark(), "https://cdn.example.com/image/default_watermark.png");
    EXPECT_EQ(MyStrings::loginCover(), "https://cdn.example.com/image/login.jpg");
    EXPECT_EQ(MyStrings::customerBatchEnterTemplateFile(),
              "https://cdn.example.com/"
              "%E6%89%B9%E9%87%8F%E4%B8%8A%E4%BC%A0%E5%AE%A2%E6%88%B7%E6%A8%A1%E6%9D%BF.xlsx");
    ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl("https://files.example.com"));
    EXPECT_EQ(MyStrings::filterExampleTxt(),
              "https://files.example.com/%E5%88%86%E7%89%87%E7%A4%BA%E4%BE%8B%E6%96%87%E4%BB%B6.zip");
    // The settings are shared by the whole process, so a base left behind would reach later tests.
    AppSettings::shared().resetToDefaults();
}

TEST(MyStrings, CdnAddressesJoinBaseAndPathWithOneSlash)
{
    const struct
    {
        const char *base;
        const char *path;
        const char *address;
    } cases[] = {
        {"http://127.0.0.1:47800/cdn/", "image/login.jpg", "http://127.0.0.1:47800/cdn/image/login.jpg"},
        {"http://127.0.0.1:47800/cdn/", "/image/login.jpg", "http://127.0.0.1:47800/cdn/image/login.jpg"},
        {"http://127.0.0.1:47800/cdn", "/image/login.jpg", "http://127.0.0.1:47800/cdn/image/login.jpg"},
        {"http://127.0.0.1:47800/cdn", "image/login.jpg", "http://127.0.0.1:47800/cdn/image/login.jpg"},
        {"https://cdn.example.com//", "//image/a.jpg", "https://cdn.example.com/image/a.jpg"},
        {"https://cdn.example.com", "", "https://cdn.example.com/"},
        // Only the join is tidied; the path's own slashes stay.
        {"https://cdn.example.com/", "image//a.jpg", "https://cdn.example.com/image//a.jpg"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(AppSettings::shared().setCdnBaseUrl(QString::fromLatin1(c.base))) << c.base;
        EXPECT_EQ(MyStrings::cdnAddress(QString::fromLatin1(c.path)), QString::fromLatin1(c.address))
            << c.base << " + " << c.path;
    }
    AppSettings::shared().resetToDefaults();
}
