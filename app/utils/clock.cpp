/*
 * Serves the time from one replaceable function. A Pin keeps the previous function and puts it
 * back, so nested pins must end in reverse order.
 */
#include "utils/clock.h"

namespace vantrel {

namespace {

std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> pinned;
    return pinned;
}

} // namespace

QDateTime Clock::now()
{
    return source() ? source()() : QDateTime::currentDateTime();
}

Clock::Pin::Pin(std::function<QDateTime()> pinned) : _previous(std::move(source()))
{
    source() = std::move(pinned);
}

Clock::Pin::~Pin()
{
    source() = std::move(_previous);
}

} // namespace vantrel
