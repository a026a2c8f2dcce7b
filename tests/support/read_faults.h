#pragma once

// The two ways a read fails that a screen must tell from an answer: a busy
// backend, and a "0000" answer whose data the client cannot read; each with
// the reason the failure shows.

#include "fault.h"
#include "service/call_status.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace vantrel::test {

struct ReadFault
{
    const char *how;
    standin::Fault fault;
    QString reason;
};

// `malformed` is the data of the "0000" answer the read's record refuses.
inline QList<ReadFault> readFaults(const QByteArray &malformed)
{
    return {{"503", standin::Fault::httpStatus(503), QStringLiteral("系统繁忙")},
            {"malformed", standin::Fault::successWith(malformed), CallStatus::malformedMessage()}};
}

} // namespace vantrel::test
