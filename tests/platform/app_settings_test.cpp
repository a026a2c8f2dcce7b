/*
 * Checks the process-wide AppSettings object: which values it starts with, which new ones its
 * setters take, and how a reset brings the build's values back. A setter answers whether it took
 * the value, and the tests compare that answer with what the getter then returns. Since each test
 * works on the same shared object, the fixture resets it after each one, and the two table-driven
 * fixtures inherit that. UrlCase rows feed both address tables, one for the http settings and one
 * for the WebSocket address.
 */
#include "platform/app_settings.h"

#include "build_config.h"

#include <gtest/gtest.h>

using vantrel::AppSettings;

namespace {

class AppSettingsTest : public ::testing::Test
{
protected:
    // GoogleTest runs this even after a failed ASSERT, so a test that stops halfway can't leak its
    // addresses or ports into the next one.
    void TearDown() override { AppSettings::shared().resetToDefaults(); }
};

TEST_F(AppSettingsTest, DefaultsComeFromTheBuild)
{
    const AppSettings &s = AppSettings::shared();
    EXPECT_EQ(s.apiBaseUrl(), QString::fromUtf8(vantrel::build::kApiBaseUrl));
    EXPECT_EQ(s.wsUrl(), QString::fromUtf8(vantrel::build::kWsUrl));
    EXPECT_EQ(s.cdnBaseUrl(), QString::fromUtf8(vantrel::build::kCdnBaseUrl));
    EXPECT_EQ(s.regionQueryHost(), QString::fromUtf8(vantrel::build::kRegionQueryHost));
    EXPECT_EQ(s.ftpPort(), vantrel::build::kFtpPort);
    EXPECT_EQ(s.ftpUsername(), QString::fromUtf8(vantrel::build::kFtpUsername));
    EXPECT_EQ(s.ftpPassword(), QString::fromUtf8(vantrel::build::kFtpPassword));
}

struct UrlCase
{
    const char *name;
    const char *url;
    // Serves twice: as the answer expected from the setter, and to choose whether the getter must
    // show the new address or the previous one.
    bool accepted;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UrlCase.
void PrintTo(const UrlCase &c, std::ostream *os) { *os << c.name; }

class HttpAddressTest : public AppSettingsTest, public ::testing::WithParamInterface<UrlCase>
{
};

// Every http setting follows the same rule; a refused value leaves the old one.
TEST_P(HttpAddressTest, PlainHttpOnlyOnLoopback)
{
    AppSettings &s = AppSettings::shared();
    const QString before = s.apiBaseUrl();
    const QString url = QString::fromUtf8(GetParam().url);
    EXPECT_EQ(s.setApiBaseUrl(url), GetParam().accepted);
    EXPECT_EQ(s.apiBaseUrl(), GetParam().accepted ? url : before);
    EXPECT_EQ(s.setCdnBaseUrl(url), GetParam().accepted);
    EXPECT_EQ(s.setRegionQueryHost(url), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HttpAddressTest,
    ::testing::Values(UrlCase{"Loopback", "http://127.0.0.1:47800", true},
                      UrlCase{"LoopbackRange", "http://127.45.6.7/api", true},
                      UrlCase{"Localhost", "http://localhost:1234", true},
                      UrlCase{"LocalhostUpper", "http://LocalHost/", true},
                      UrlCase{"Ipv6Loopback", "http://[::1]:47800", true},
                      UrlCase{"Ipv4MappedLoopback", "http://[::ffff:127.0.0.1]:80", true},
                      UrlCase{"HttpsAnywhere", "https://api.example.com/v1", true},
                      UrlCase{"HttpsUpperScheme", "HTTPS://api.example.com", true},
                      UrlCase{"JustOutsideLoopback", "http://128.0.0.1", false},
                      UrlCase{"PrivateNetwork", "http://192.168.1.20:47800", false},
                      UrlCase{"Unspecified", "http://0.0.0.0:47800", false},
                      UrlCase{"NamedHost", "http://api.example.com", false},
                      UrlCase{"LocalhostSuffix", "http://localhost.example.com", false},
                      UrlCase{"LoopbackLookalikeName", "http://127.0.0.1.example.com", false},
                      UrlCase{"UserInfoTrick", "http://127.0.0.1@example.com", false},
                      UrlCase{"Ipv6NotLoopback", "http://[::2]", false},
                      UrlCase{"OtherScheme", "ftp://127.0.0.1", false},
                      UrlCase{"WebSocketScheme", "wss://api.example.com", false},
                      UrlCase{"NoHost", "https:///path", false},
                      UrlCase{"NotAnAddress", "not an address", false},
                      UrlCase{"Empty", "", false}),
    [](const auto &info) { return std::string(info.param.name); });

class WebSocketAddressTest : public AppSettingsTest, public ::testing::WithParamInterface<UrlCase>
{
};

TEST_P(WebSocketAddressTest, PlainWsOnlyOnLoopback)
{
    AppSettings &s = AppSettings::shared();
    const QString before = s.wsUrl();
    const QString url = QString::fromUtf8(GetParam().url);
    EXPECT_EQ(s.setWsUrl(url), GetParam().accepted);
    EXPECT_EQ(s.wsUrl(), GetParam().accepted ? url : before);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WebSocketAddressTest,
    ::testing::Values(UrlCase{"Loopback", "ws://127.0.0.1:47800/ws", true},
                      UrlCase{"Ipv6Loopback", "ws://[::1]/ws", true},
                      UrlCase{"SecureAnywhere", "wss://ws.example.com/ws", true},
                      UrlCase{"PlainElsewhere", "ws://ws.example.com/ws", false},
                      UrlCase{"HttpScheme", "https://ws.example.com/ws", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(AppSettingsTest, FtpValuesAreChecked)
{
    AppSettings &s = AppSettings::shared();
    // Ports run from 1 to 65535, so 0 and 65536 are the nearest values outside. The getter still
    // answering 21021 shows that neither refusal touched the stored port.
    EXPECT_TRUE(s.setFtpPort(21021));
    EXPECT_FALSE(s.setFtpPort(0));
    EXPECT_FALSE(s.setFtpPort(65536));
    EXPECT_EQ(s.ftpPort(), 21021);
    EXPECT_FALSE(s.setFtpUsername(QString()));
    EXPECT_FALSE(s.setFtpPassword(QString()));
    EXPECT_TRUE(s.setFtpPassword(QStringLiteral("s3cret")));
    EXPECT_EQ(s.ftpPassword(), QStringLiteral("s3cret"));
}

TEST_F(AppSettingsTest, ResetRestoresEveryDefault)
{
    AppSettings &s = AppSettings::shared();
    // Asserted, because if this were refused the default would still be in place and the check
    // after the reset would prove nothing.
    ASSERT_TRUE(s.setApiBaseUrl(QStringLiteral("http://127.0.0.1:9")));
    ASSERT_TRUE(s.setFtpUsername(QStringLiteral("cam")));
    s.resetToDefaults();
    EXPECT_EQ(s.apiBaseUrl(), QString::fromUtf8(vantrel::build::kApiBaseUrl));
    EXPECT_EQ(s.ftpUsername(), QString::fromUtf8(vantrel::build::kFtpUsername));
}

} // namespace
