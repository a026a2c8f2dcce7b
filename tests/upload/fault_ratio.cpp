/*
 * Swaps a route's handler for one that draws from a seeded generator on each request and answers
 * either with a fault or through the handler it wraps.
 */
#include "fault_ratio.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace vantrel::test {

std::shared_ptr<FaultRatio::Counts> FaultRatio::install(standin::RouteTable &routes, const QByteArray &verb,
                                                       const QString &path, double ratio, quint32 seed,
                                                       const QList<standin::Fault> &faults)
{
    auto counts = std::make_shared<Counts>();
    standin::RouteTable::Match match = standin::RouteTable::Match::NoPath;
    const standin::Route *existing = routes.find(verb, path, &match);
    EXPECT_TRUE(existing) << path.toStdString();
    // With an empty fault list there would be nothing to pick from, so the route stays untouched
    // and both counts stay at 0.
    if (!existing || faults.isEmpty())
        return counts;
    standin::Route wrapped = *existing;
    auto random = std::make_shared<QRandomGenerator>(seed);
    wrapped.handler = [inner = existing->handler, random, ratio, faults, counts](const standin::RouteRequest &request) {
        ++counts->requests;
        // The draw lies in [0, 1), so ratio 0 never faults and ratio 1 always does.
        if (random->generateDouble() < ratio) {
            ++counts->faults;
            return faults.at(int(random->bounded(quint32(faults.size())))).reply();
        }
        return inner(request);
    };
    routes.add(wrapped);
    return counts;
}

} // namespace vantrel::test
