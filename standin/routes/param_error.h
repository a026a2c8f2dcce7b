#pragma once

#include <QString>

#include <stdexcept>

namespace vantrel::standin {

// A request parameter that is missing or cannot be read. Handlers wrapped by
// `RouteHelpers::guarded` answer it as the envelope code "1001" with its text.
class ParamError : public std::runtime_error
{
public:
    explicit ParamError(const QString &message);
    QString message() const;
};

} // namespace vantrel::standin
