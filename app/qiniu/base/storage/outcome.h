#pragma once

#include "qiniu/base/storage/error/qiniu_error.h"

#include <optional>
#include <utility>

namespace vantrel {

// The answer of an asynchronous step of the upload client: a value or a failure.
template <typename T>
class Outcome
{
public:
    static Outcome success(T value)
    {
        Outcome o;
        o._value = std::move(value);
        return o;
    }
    static Outcome failure(ErrorPtr error)
    {
        Outcome o;
        o._error = std::move(error);
        return o;
    }

    bool ok() const { return _value.has_value(); }
    const T &value() const { return *_value; }
    T &value() { return *_value; }
    const ErrorPtr &error() const { return _error; }

private:
    Outcome() = default;
    std::optional<T> _value;
    ErrorPtr _error;
};

} // namespace vantrel
