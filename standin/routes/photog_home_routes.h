#pragma once

namespace vantrel::standin {

class RouteTable;
struct StandInContext;

// The studio's mini-program home page: its settings ("/photog/home/"),
// banners and team members ("/home/swiper/", "/home/member/"), the
// templates and example cases the backend offers ("/home/temp/",
// "/home/case/"), all behind "viewShowcase" for staff; and the official
// account's message reminders ("/mp/"), which any signed-in member reaches.
class PhotogHomeRoutes
{
public:
    static void install(RouteTable &routes, StandInContext &context);
};

} // namespace vantrel::standin
