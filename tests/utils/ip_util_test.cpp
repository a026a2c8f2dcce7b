/*
 * Checks which address is picked from a list of a machine's addresses: the last private IPv4 one,
 * or none.
 */
#include "utils/ip_util.h"

#include <gtest/gtest.h>

#include <optional>

using namespace vantrel;

TEST(IpUtil, PicksTheLastPrivateIpv4Address)
{
    const struct
    {
        const char *name;
        QStringList addresses;
        std::optional<QString> answer;
    } cases[] = {
        {"later interface wins", {"192.168.1.5", "10.0.0.2"}, "10.0.0.2"},
        {"public and IPv6 only", {"8.8.8.8", "fe80::1", "2001:db8::5"}, std::nullopt},
        {"loopback and link-local", {"127.0.0.1", "169.254.3.4"}, std::nullopt},
        {"172.16/12 lower edge", {"172.16.0.1"}, "172.16.0.1"},
        {"172.16/12 upper edge", {"172.31.255.254"}, "172.31.255.254"},
        {"172 outside /12", {"172.32.0.1", "172.15.9.9"}, std::nullopt},
        {"private before public", {"10.1.2.3", "203.0.113.9"}, "10.1.2.3"},
        {"none", {}, std::nullopt},
    };
    for (const auto &c : cases) {
        QList<QHostAddress> addresses;
        for (const QString &a : c.addresses)
            addresses << QHostAddress(a);
        EXPECT_EQ(IpUtil::pickPrivateAddress(addresses), c.answer) << c.name;
    }
}
