/*
 * Answers the time, system or fixed; advancing a running clock also freezes it.
 */
#include "clock.h"

#include <QDateTime>

namespace vantrel::standin {

qint64 Clock::nowMs() const
{
    return _fixed ? *_fixed : QDateTime::currentMSecsSinceEpoch();
}

void Clock::advance(qint64 ms)
{
    _fixed = nowMs() + ms;
}

} // namespace vantrel::standin
