/*
 * Gathers the addresses of all network interfaces and picks one private IPv4 address as text. The
 * choice is kept apart in pickPrivateAddress, which works on a plain list and so does not depend
 * on the machine's interfaces.
 */
#include "utils/ip_util.h"

#include <QNetworkInterface>

namespace vantrel {

std::optional<QString> IpUtil::getIpAddress()
{
    QList<QHostAddress> addresses;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries())
            addresses << entry.ip();
    }
    return pickPrivateAddress(addresses);
}

std::optional<QString> IpUtil::pickPrivateAddress(const QList<QHostAddress> &addresses)
{
    static const QList<QPair<QHostAddress, int>> privateNets{
        QHostAddress::parseSubnet(QStringLiteral("192.168.0.0/16")),
        QHostAddress::parseSubnet(QStringLiteral("172.16.0.0/12")),
        QHostAddress::parseSubnet(QStringLiteral("10.0.0.0/8")),
    };
    std::optional<QString> chosen;
    for (const QHostAddress &address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback()
            || address.isLinkLocal())
            continue;
        for (const auto &net : privateNets) {
            if (address.isInSubnet(net)) {
                chosen = address.toString();
                break;
            }
        }
    }
    return chosen;
}

} // namespace vantrel
