/*
 * Looks a parameter up in the form first, where even an empty value hides the query's.
 */
#include "route_request.h"

namespace vantrel::standin {

std::optional<QString> RouteRequest::value(const QString &key) const
{
    if (auto found = FormCodec::find(form, key))
        return found;
    return FormCodec::find(query, key);
}

} // namespace vantrel::standin
