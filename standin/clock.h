#pragma once

#include <QtGlobal>

#include <optional>

namespace vantrel::standin {

// The stand-in's notion of "now" in epoch milliseconds: the system clock,
// or a fixed time that tests set and move to check expiries.
class Clock
{
public:
    qint64 nowMs() const;
    qint64 nowSeconds() const { return nowMs() / 1000; }

    void setNow(qint64 epochMs) { _fixed = epochMs; }
    void advance(qint64 ms);
    void useSystemTime() { _fixed.reset(); }

private:
    std::optional<qint64> _fixed;
};

} // namespace vantrel::standin
