#pragma once

#include <QString>

#include <functional>

namespace vantrel {

// How a call ended: the answer's code and message ("0000" is success).
struct CallStatus
{
    QString code;
    QString message;
    // The answer was no envelope, or its data was of the wrong kind.
    bool malformed = false;

    bool ok() const { return code == QLatin1String("0000"); }
};

template <class V> using Done = std::function<void(V value, const CallStatus &status)>;

} // namespace vantrel
