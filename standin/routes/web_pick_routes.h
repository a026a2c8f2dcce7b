#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The customer's side of picking, in a browser: the page that a project's
// code and web link lead to ("/mp/pick?id=…"), a group's page
// ("/mp/group?id=…") and the calls those pages make under "/mp/api/".
//
// A customer first enters: with the picking password when the project has
// one, and with the member's name when the project belongs to a group that
// picks privately. Entering gives a ticket (kept in memory, random, for one
// project and one customer) that every later call carries. Picks follow the
// project's rules: the free count is a cap unless the project sells extra
// photos, must-picks cannot be dropped, tags and remarks only where the
// project offers them, nothing after the submission, after the deadline or
// while the project is locked. The submission needs every tag with a
// required count marked on exactly that many picks; it moves the project to
// "picked" and tells the studio's clients (live notice 1/1).
class WebPickRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
