#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

namespace vantrel {

// The computer's address in the local network, shown to a camera's operator.
class IpUtil
{
public:
    // The last private IPv4 address (10/8, 172.16/12, 192.168/16) of the
    // computer's interfaces, or none.
    static std::optional<QString> getIpAddress();
    // The same choice over a given list of addresses, in interface order.
    static std::optional<QString> pickPrivateAddress(const QList<QHostAddress> &addresses);
};

} // namespace vantrel
