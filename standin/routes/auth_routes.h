#pragma once

#include "schema_module.h"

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
};

} // namespace vantrel::standin
