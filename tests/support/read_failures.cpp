#include "support/read_failures.h"

#include "support/wait.h"

#include "service/call_status.h"

#include <gtest/gtest.h>

namespace vantrel::test {

QList<ReadFailure> readFailures(const QByteArray &malformed)
{
    return {{"503", standin::Fault::httpStatus(503), QStringLiteral("系统繁忙")},
            {"malformed", standin::Fault::successWith(malformed), CallStatus::malformedMessage()}};
}

bool awaitErrorBar(const std::function<QStringList()> &takeBars, const QString &reason)
{
    QStringList bars;
    const bool seen = waitUntil([&] {
        bars << takeBars();
        return bars.contains(QStringLiteral("失败：|") + reason);
    });
    if (!seen)
        ADD_FAILURE() << "no error bar " << reason.toStdString() << "; seen: " << bars.join(QLatin1Char(' ')).toStdString();
    return seen;
}

} // namespace vantrel::test
