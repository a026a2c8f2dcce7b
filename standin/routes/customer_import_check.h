#pragma once

#include <QSet>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

class Database;

// The backend's check of the rows of a customer spreadsheet before they are
// imported. Each row comes back with its mark, a verdict per column
// ("<field>Pass"), the error texts of the failing columns ("<field>Error")
// and "passed": a row passes when it has a name; a failing optional column
// is only left out of the import. Passed columns carry the ids they resolve
// to (gender, birthday, source channel, level, colour mark).
class CustomerImportCheck
{
public:
    using Json = nlohmann::ordered_json;

    static constexpr size_t maxRows = 500;
    static constexpr qsizetype maxNameLength = 30;

    CustomerImportCheck(const Database &db, qint64 gid);

    Json check(const Json &rows);

private:
    Json _checkRow(const Json &row);

    const Database &_db;
    qint64 _gid;
    QSet<QString> _seenMobiles;
};

} // namespace vantrel::standin
