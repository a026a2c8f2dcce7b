#pragma once

// Shared pieces of the stand-in's route modules: reading parameters as the
// application sends them (every value in its text form, an absent value as
// "null"), paging by offset/limit or by page number/size, turning rows into
// records with exactly the value kinds the application's readers expect,
// and the usual refusals.
//
//   const auto rid = RouteHelpers::integer(request, "rid");
//   if (!rid)
//       return RouteHelpers::refused("角色不存在");
//   const auto page = RouteHelpers::offsetPage(request);
//   Json list = RouteHelpers::selectList(db, "SELECT id, title FROM roles WHERE gid = ?"
//                                        " ORDER BY id LIMIT ? OFFSET ?",
//                                        {gid, page.limit, page.offset}, kRoleColumns);
//
// Every statement takes its values bound; table and column names come from
// the modules' own constants, never from a request.

#include "cloud_settings.h"
#include "database.h"
#include "route_reply.h"
#include "route_request.h"

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <optional>

namespace vantrel::standin {

class RouteHelpers
{
public:
    using Json = nlohmann::ordered_json;

    // --- parameters ---------------------------------------------------------
    // The text of a key; nothing when absent or sent as "null".
    static std::optional<QString> text(const RouteRequest &request, const char *key);
    // A decimal integer; nothing when absent, "null", empty or not decimal.
    static std::optional<qint64> integer(const RouteRequest &request, const char *key);
    // The key is there with a value other than "null".
    static bool isGiven(const RouteRequest &request, const char *key);
    // Ids sent as one text of decimals joined by ","; nothing when any part
    // is not a decimal (an empty text gives an empty list).
    static std::optional<QList<qint64>> ids(const RouteRequest &request, const char *key);

    struct Page
    {
        qint64 offset = 0;
        qint64 limit = 20;
    };
    // "offset" and "limit" (or the given default); limits above 500 are cut.
    static Page offsetPage(const RouteRequest &request, qint64 defaultLimit = 20);
    // A page number from 1 and a page size, as an offset and a limit.
    static Page numberedPage(const RouteRequest &request, const char *numberKey = "pageNum",
                             const char *sizeKey = "pageSize", qint64 defaultSize = 20);

    // --- records ------------------------------------------------------------
    enum class Kind {
        Integer,     // a JSON integer
        Text,        // a JSON string
        NumericText, // an integer column written as the text of its decimal
        Real,        // a JSON number with a fraction
        Json,        // a column holding JSON text, written as that JSON value
    };
    struct Column
    {
        const char *key;
        const char *column; // a column name or an SQL expression of the module's own
        Kind kind = Kind::Integer;
    };
    using Columns = QList<Column>;

    // "a, b, c" of the columns, for a SELECT.
    static QString select(const Columns &columns);
    // The record of the current row of a query selected with `select`; a
    // NULL column gives null.
    static Json record(const QSqlQuery &query, const Columns &columns);
    // Every row of the statement as a record, in order.
    static Json selectList(const Database &db, const QString &sql, const QVariantList &values,
                           const Columns &columns);
    // The first row's record, or a discarded value when there is none.
    static Json selectOne(const Database &db, const QString &sql, const QVariantList &values,
                          const Columns &columns);
    static qint64 count(const Database &db, const QString &sql, const QVariantList &values);

    // --- answers ------------------------------------------------------------
    // A failure the client caused, with the message the screens show.
    static RouteReply refused(const QString &message);
    // The store failed: {"9999", "系统繁忙"}.
    static RouteReply busy();
    // Staff sessions are turned away with "9992" (the main account's own
    // business, such as its merchant application).
    static std::optional<RouteReply> mainAccountOnly(const RouteRequest &request);
    // A picture code as the backend sends them: "data:image/png;base64,…" of
    // a small PNG drawn from the seed text, different for different texts.
    static QString pictureCode(const QString &seed, int width = 240);
    // The address the application loads a stored object from: this
    // stand-in's CDN ("http://<host>/cdn/<key>"). A full http(s) address is
    // kept as it is.
    static QString objectUrl(const RouteRequest &request, const CloudSettings &cloud, const QString &key);
};

} // namespace vantrel::standin
