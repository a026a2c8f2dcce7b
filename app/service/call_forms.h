#pragma once

#include "service/base_service.h"

namespace vantrel {

// The call options the project services choose from, besides the default
// (form body, one repeat after a time-out where the HTTP base allows it).
class CallForms
{
public:
    // A JSON body.
    static CallOptions json()
    {
        CallOptions options;
        options.contentType = QString::fromLatin1(BaseService::kJsonContentType);
        return options;
    }
    // A write that creates records or moves money: never sent a second time
    // after a time-out, so that a request the backend did receive cannot
    // make a second record or a second payment.
    static CallOptions once()
    {
        CallOptions options;
        options.isRetry = true;
        return options;
    }
    static CallOptions jsonOnce()
    {
        CallOptions options = json();
        options.isRetry = true;
        return options;
    }
};

} // namespace vantrel
