/*
 * Carries the refusal text through std::runtime_error as UTF-8 and back to QString.
 */
#include "routes/param_error.h"

namespace vantrel::standin {

ParamError::ParamError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ParamError::message() const
{
    return QString::fromStdString(what());
}

} // namespace vantrel::standin
