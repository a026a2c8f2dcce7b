#pragma once

#include <QByteArray>

namespace vantrel {

// A 2xx answer.
struct HttpResponse
{
    int status = 0;
    QByteArray body;
};

} // namespace vantrel
