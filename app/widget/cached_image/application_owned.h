#pragma once

#include <QCoreApplication>
#include <QPointer>

namespace vantrel {

// A cache the whole application shares: made by `make` on first use and
// deleted with the application, before its teardown reaches the platform's
// graphics (the pixmaps it holds go first), so that nothing it holds
// outlives the program's exit. Each caller passes a lambda of its own, and
// so holds an object of its own even where two hold the same type.
template <class T, class Make> T &applicationOwned(Make make)
{
    static QPointer<T> held;
    if (!held) {
        held = make();
        qAddPostRoutine([] { delete held.data(); });
    }
    return *held;
}

} // namespace vantrel
