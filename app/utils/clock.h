#pragma once

#include <QDateTime>

#include <functional>

namespace vantrel {

// The local time the screens take as "now". Tests pin it with a Pin, which
// puts the system clock back when it goes.
class Clock
{
public:
    static QDateTime now();

    class Pin
    {
    public:
        explicit Pin(std::function<QDateTime()> source);
        explicit Pin(const QDateTime &fixed) : Pin([fixed] { return fixed; }) {}
        ~Pin();
        Pin(const Pin &) = delete;
        Pin &operator=(const Pin &) = delete;

    private:
        std::function<QDateTime()> _previous;
    };
};

} // namespace vantrel
