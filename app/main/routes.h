#pragma once

#include <QString>

#include <optional>

namespace vantrel {

class Router;

// The route table of the whole run: "/" (the splash page), "/home" and
// "/login", and the redirect to "/login" while no account is signed in.
class Routes
{
public:
    static void install(Router *router);
    // "/login" for any other target while no account is stored.
    static std::optional<QString> redirect(const QString &path);
};

} // namespace vantrel
