#pragma once

// The two ways a read fails that a screen must never show as data: a busy
// backend (HTTP 503) and an answer the client cannot read, each with the
// reason its error bar and failed state show.

#include "fault.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel::test {

struct ReadFailure
{
    const char *how;
    standin::Fault fault;
    QString reason;
};

// `malformed` is the data of a success the client refuses (by default an
// object where a list is read).
QList<ReadFailure> readFailures(const QByteArray &malformed = R"({"list": []})");

// Waits until the error bar of a failed read with this reason is among the
// bars `takeBars` answers ("title|content", as the fixtures take them); a
// wait that runs out names the bars seen.
[[nodiscard]] bool awaitErrorBar(const std::function<QStringList()> &takeBars, const QString &reason);

} // namespace vantrel::test
