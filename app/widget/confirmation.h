#pragma once

#include <QString>

#include <functional>

namespace vantrel {

// A question a controller puts before a write that cannot be undone. The
// controller hands it to its page, which asks it (ViewUtil::ask); `yes` runs
// when the user confirms.
struct Confirmation
{
    QString title;
    QString content;
    std::function<void()> yes;
};

} // namespace vantrel
