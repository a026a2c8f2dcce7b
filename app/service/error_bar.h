#pragma once

#include <QString>

#include <functional>

namespace vantrel {

// The error info bar a failed write shows: titled "失败：" by default, or the
// method's own title, or the backend's message as the title without content.
// Also the warning bar a write shows when the backend did nothing because
// there was nothing to do ("没有可勾选的照片"): no title, the text as content.
class ErrorBar
{
public:
    // Where the bar goes: the application object plugs in the global info
    // bar at start-up (tests may capture it instead); without a hook, a
    // debug line.
    using Hook = std::function<void(const QString &title, const QString &content)>;
    static void setHook(Hook hook);
    static Hook hook();

    static ErrorBar standard();
    static ErrorBar titled(const QString &title);
    static ErrorBar messageAsTitle();

    // Shows the bar for a failed call with the given message.
    void show(const QString &message) const;
    // The bar a call's ending deserves: for an unknown outcome the warning
    // "网络异常，结果未知，已重新读取" (the caller reads again), never a
    // failure; otherwise the failure bar with the status's message (a
    // refusal saying the thing was done already included: this request was
    // refused, and the caller reads again to show what is there).
    void show(const struct CallStatus &status) const;

    // The warning bar, with a hook of its own (a debug line without one).
    using WarningHook = std::function<void(const QString &content)>;
    static void setWarningHook(WarningHook hook);
    static void showWarning(const QString &content);

    ErrorBar() = default;

private:
    QString _title = QStringLiteral("失败：");
    bool _messageAsTitle = false;
};

} // namespace vantrel
