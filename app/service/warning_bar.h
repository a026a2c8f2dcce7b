#pragma once

#include <QString>

#include <functional>

namespace vantrel {

// The warning info bar a write shows when the backend did nothing because
// there was nothing to do ("没有可勾选的照片"): no title, the text as content.
class WarningBar
{
public:
    // Where the bar goes: the view utilities plug in the global info bar of
    // the home page; until then (and in tests that capture it) a debug line.
    using Hook = std::function<void(const QString &content)>;
    static void setHook(Hook hook);

    static void show(const QString &content);
};

} // namespace vantrel
