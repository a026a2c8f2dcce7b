/*
 * Decides the title and content of an error bar and hands them to a process-wide hook, or to the
 * debug log while no hook is set. A call status goes through one further choice: an unknown
 * outcome becomes a warning, which has its own hook and ignores the bar's title settings.
 */
#include "service/error_bar.h"

#include "service/call_status.h"

#include <QDebug>

namespace vantrel {

namespace {

ErrorBar::Hook &currentHook()
{
    // Built on the first call, so a hook can be set at any point of start-up; until then it is
    // empty and tests false.
    static ErrorBar::Hook hook;
    return hook;
}

ErrorBar::WarningHook &currentWarningHook()
{
    static ErrorBar::WarningHook hook;
    return hook;
}

} // namespace

void ErrorBar::setHook(Hook hook)
{
    currentHook() = std::move(hook);
}

ErrorBar::Hook ErrorBar::hook()
{
    return currentHook();
}

ErrorBar ErrorBar::standard()
{
    return {};
}

ErrorBar ErrorBar::titled(const QString &title)
{
    ErrorBar bar;
    bar._title = title;
    return bar;
}

ErrorBar ErrorBar::messageAsTitle()
{
    ErrorBar bar;
    bar._messageAsTitle = true;
    return bar;
}

void ErrorBar::show(const QString &message) const
{
    // For the message "x", the standard bar gives title "失败：" and content "x"; messageAsTitle()
    // gives title "x" and empty content.
    const QString title = _messageAsTitle ? message : _title;
    const QString content = _messageAsTitle ? QString() : message;
    if (const Hook &hook = currentHook()) {
        hook(title, content);
        return;
    }
    qDebug().noquote() << "error bar:" << title << content;
}

void ErrorBar::show(const CallStatus &status) const
{
    if (status.unknown()) {
        showWarning(status.message.isEmpty() ? CallStatus::unknownMessage() : status.message);
        return;
    }
    show(status.message);
}

void ErrorBar::setWarningHook(WarningHook hook)
{
    currentWarningHook() = std::move(hook);
}

void ErrorBar::showWarning(const QString &content)
{
    if (const WarningHook &hook = currentWarningHook()) {
        hook(content);
        return;
    }
    qDebug().noquote() << "warning bar:" << content;
}

} // namespace vantrel
