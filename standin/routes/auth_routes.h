#pragma once

#include "schema_module.h"

#include <QString>
#include <QtGlobal>

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The studio's merchant application ("/auth/…"): the latest application,
// saving the form (the first save of a studio without one starts it),
// submitting a draft for review, a new draft after a rejection or
// withdrawal, and the recognition of identity cards and business licences
// from stored photos. Only the main account files it; staff are turned
// away, except from reading the state the dashboard shows.
class AuthRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
    // The demo studio's approved application.
    static SchemaModule schema();
    // Tests and demos: sets the studio's latest application's status and
    // payment-platform state (JSON text, empty for none) as of now.
    static bool setState(StandInContext &context, qint64 gid, qint64 status, const QString &wxInfo);
};

} // namespace vantrel::standin
