#pragma once

#include "fault.h"
#include "route_table.h"

#include <QList>

#include <memory>

namespace vantrel::test {

// Makes a share of the requests to one route of the stand-in meet a fault,
// drawn from a fixed seed so that a run can be repeated. The fault answers
// in place of the route (nothing is stored or registered).
class FaultRatio
{
public:
    struct Counts
    {
        int requests = 0;
        int faults = 0;
    };

    // Replaces the route for verb and path; the counts live as long as the route.
    static std::shared_ptr<Counts> install(standin::RouteTable &routes, const QByteArray &verb, const QString &path,
                                           double ratio, quint32 seed, const QList<standin::Fault> &faults);
};

} // namespace vantrel::test
