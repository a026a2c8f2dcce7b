#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vantrel::standin {

struct StandInContext;

// The tables of one area of the stand-in and the demo rows it seeds. The
// statements must be idempotent ("CREATE TABLE IF NOT EXISTS ..."), so that
// they run on every start; the seed runs once per data folder, the first
// time the module is installed there.
struct SchemaModule
{
    QString name;
    QStringList statements;
    // Answers false when a row could not be written; the module is then not
    // installed and the start fails.
    std::function<bool(StandInContext &)> seed;
};

} // namespace vantrel::standin
