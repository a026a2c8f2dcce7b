#pragma once

// Shared pieces of the stand-in's route modules: reading parameters as the
// application sends them (every value in its text form, an absent value as
// "null"), paging by offset/limit or by page number/size, turning rows into
// records with exactly the value kinds the application's readers expect,
// and the usual refusals.
//
// The readers come in two forms: the lenient ones answer nothing for a
// value that cannot be read and leave the answer to the handler; the
// checked ones throw a ParamError, which a handler wrapped by `guarded`
// answers as "1001" with the parameter's name.
//
//   const auto rid = RouteHelpers::integer(request, "rid");
//   if (!rid)
//       return RouteHelpers::refused("角色不存在");
//   QVariantList values{gid};
//   const QString sql = "SELECT id, title FROM roles WHERE gid = ? ORDER BY id"
//                       + RouteHelpers::offsetPage(request).sql(values);
//   Json list = RouteHelpers::selectList(db, sql, values, kRoleColumns);
//
// Every statement takes its values bound; table and column names come from
// the modules' own constants, never from a request.

#include "cloud_settings.h"
#include "database.h"
#include "route_reply.h"
#include "route_request.h"
#include "route_table.h"
#include "routes/param_error.h"

#include <QAnyStringView>

#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace vantrel::standin {

class ObjectStore;

class RouteHelpers
{
public:
    using Json = nlohmann::ordered_json;

    // --- parameters ---------------------------------------------------------
    // The text of a key; nothing when absent or sent as "null".
    static std::optional<QString> text(const RouteRequest &request, QAnyStringView key);
    // A decimal integer; nothing when absent, "null", empty or not decimal.
    static std::optional<qint64> integer(const RouteRequest &request, QAnyStringView key);
    static qint64 integerOr(const RouteRequest &request, QAnyStringView key, qint64 fallback);
    // The key is there with a value other than "null".
    static bool isGiven(const RouteRequest &request, QAnyStringView key);
    // Ids sent as one text of decimals joined by ","; nothing when any part
    // is not a decimal (an empty text gives an empty list).
    static std::optional<QList<qint64>> ids(const RouteRequest &request, QAnyStringView key);

    // --- paging ---------------------------------------------------------------
    // The one way a list is cut into pages: read a Page from the request
    // with one of the readers below, then let it bind the statement's
    // "LIMIT ? OFFSET ?" (or cut rows already in hand).
    struct Page
    {
        qint64 offset = 0;
        qint64 limit = 20;

        // " LIMIT ? OFFSET ?", the end of a statement; the two values are
        // appended to the statement's values.
        QString sql(QVariantList &values) const;
        // The page's part of rows already in hand.
        nlohmann::ordered_json slice(const nlohmann::ordered_json &rows) const;
        // How many pages of this size hold `total` rows; the numbered lists
        // answer that as their "total".
        qint64 pagesOf(qint64 total) const;
    };
    // "offset" and "limit" (or the given default); limits above the maximum are cut.
    static Page offsetPage(const RouteRequest &request, qint64 defaultLimit = 20, qint64 maxLimit = 500);
    // A page number "pageNum" from 1 (1 when absent) and a page size of 1 to
    // `maxSize` (the default when absent), as an offset and a limit.
    static Page numberedPage(const RouteRequest &request, QAnyStringView sizeKey = "pageSize", qint64 defaultSize = 20,
                             qint64 maxSize = 500);

    // --- checked parameters (ParamError) -------------------------------------
    using Handler = std::function<RouteReply(const RouteRequest &)>;
    // The handler, with every ParamError answered as "1001".
    static RouteHandler guarded(Handler handler);
    // A decimal integer that must be there.
    static qint64 required(const RouteRequest &request, QAnyStringView key);
    // Nothing when absent, "null" or empty; a ParamError when not decimal.
    static std::optional<qint64> checkedInteger(const RouteRequest &request, QAnyStringView key);
    static qint64 checkedIntegerOr(const RouteRequest &request, QAnyStringView key, qint64 fallback);
    // One of the given values.
    static qint64 oneOf(const RouteRequest &request, QAnyStringView key, const QList<qint64> &allowed);
    // The list forms the application writes: "[3, 5]", "3,5", "[]".
    static QList<qint64> idList(const RouteRequest &request, QAnyStringView key);
    // "offset" (0 or more) and "limit" (1 to 1000).
    static Page checkedPage(const RouteRequest &request, qint64 defaultLimit = 20);
    // "pageNum" (1 or more) and the page size (1 to `maxSize`), both required.
    static Page checkedNumberedPage(const RouteRequest &request, QAnyStringView sizeKey, qint64 maxSize);
    // JSON body members. Null counts as not given.
    static const Json &body(const RouteRequest &request);
    static std::optional<qint64> jsonInteger(const Json &object, const char *key);
    static std::optional<QString> jsonText(const Json &object, const char *key);
    static QList<qint64> jsonIdList(const Json &object, const char *key);

    // --- SQL -----------------------------------------------------------------
    // A value for a LIKE pattern with "\" as escape: the text is matched as it is.
    static QString likeContains(const QString &text);
    // A record's object key (a text) becomes the address of this stand-in's
    // CDN; an empty or missing key stays as it is.
    static void toObjectUrl(nlohmann::ordered_json &record, const char *key, const RouteRequest &request,
                            const CloudSettings &cloud);
    // "?, ?, ?" for an IN list of n values.
    static QString placeholders(qsizetype n);
    static QVariantList variants(const QList<qint64> &values);
    // A value to bind: the value, or NULL of its column's kind.
    static QVariant orNull(const std::optional<qint64> &value);
    static QVariant orNull(const std::optional<QString> &value);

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

    // A store value as an answer value of the kind; NULL gives null.
    static Json valueOf(const QVariant &value, Kind kind);
    static Json integerOrNull(const QVariant &value) { return valueOf(value, Kind::Integer); }
    static Json textOrNull(const QVariant &value) { return valueOf(value, Kind::Text); }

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
    // "1001" "<what>不存在".
    static RouteReply notFound(const QString &what = QStringLiteral("记录"));
    // The record, or "not found" when there is none.
    static RouteReply recordOr(const std::optional<Json> &record);
    // The store failed: {"9999", "系统繁忙"}.
    static RouteReply busy();
    // Staff sessions are turned away with "9992" (the main account's own
    // business, such as its merchant application).
    static std::optional<RouteReply> mainAccountOnly(const RouteRequest &request);
    // A picture that a save names must be a stored object under
    // "<prefix><owner id>-<epoch ms>.<extension>"; else "图片不存在".
    static std::optional<RouteReply> refusedPicture(const ObjectStore &objects, const QString &key,
                                                    const QString &prefix, qint64 owner);
    // A real QR code of the text as PNG bytes, `width` pixels wide with a
    // quiet zone of four modules; empty when the text cannot be encoded.
    static QByteArray qrPng(const QString &text, int width);
    // The same as a data URL, "data:image/png;base64,…", as the backend
    // sends its codes.
    static QString qrCode(const QString &text, int width);
    // The mini program's code of one of its pages: a QR code of
    // "vantrel://<page>?<query>", e.g. ("combo/detail", "id=12").
    static QString miniCode(const QString &page, const QString &query, int width);
    // The address the application loads a stored object from: this
    // stand-in's CDN ("http://<host>/cdn/<key>"). A full http(s) address is
    // kept as it is.
    static QString objectUrl(const RouteRequest &request, const CloudSettings &cloud, const QString &key);
};

} // namespace vantrel::standin
