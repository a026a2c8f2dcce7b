#pragma once

#include "route_reply.h"
#include "route_request.h"
#include "route_table.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace vantrel::standin {

// A request parameter that is missing or cannot be read. Handlers wrapped by
// `RouteParams::guarded` answer it as the envelope code "1001" with its text.
class ParamError : public std::runtime_error
{
public:
    explicit ParamError(const QString &message);
    QString message() const;
};

// Reading parameters of query strings, form bodies and JSON bodies as the
// application sends them, and turning store values into answer values.
class RouteParams
{
public:
    using Json = nlohmann::ordered_json;
    using Handler = std::function<RouteReply(const RouteRequest &)>;

    // The handler, with every ParamError answered as "1001".
    static RouteHandler guarded(Handler handler);

    // Form or query values. "null" and "" count as not given.
    static qint64 integer(const RouteRequest &request, const QString &key);
    static std::optional<qint64> optInteger(const RouteRequest &request, const QString &key);
    static qint64 integerOr(const RouteRequest &request, const QString &key, qint64 fallback);
    // One of the given values, or a ParamError.
    static qint64 oneOf(const RouteRequest &request, const QString &key, const QList<qint64> &allowed);
    // The list forms the application writes: "[3, 5]", "3,5", "[]".
    static QList<qint64> idList(const RouteRequest &request, const QString &key);
    static std::optional<QString> optText(const RouteRequest &request, const QString &key);

    // "offset" (0 or more) and "limit" (1 to 1000).
    struct Page
    {
        qint64 offset = 0;
        qint64 limit = 20;
    };
    static Page page(const RouteRequest &request, qint64 defaultLimit = 20);

    // JSON body members. Null counts as not given.
    static const Json &body(const RouteRequest &request);
    static std::optional<qint64> jsonInteger(const Json &object, const char *key);
    static std::optional<QString> jsonText(const Json &object, const char *key);
    static QList<qint64> jsonIdList(const Json &object, const char *key);

    // A value for a LIKE pattern with "\" as escape: the text is matched as it is.
    static QString likeContains(const QString &text);

    // A store value as an answer value: null, an integer or a text.
    static Json integerOrNull(const QVariant &value);
    static Json textOrNull(const QVariant &value);

    // "?, ?, ?" for an IN list of n values.
    static QString placeholders(qsizetype n);
    static QVariantList variants(const QList<qint64> &values);
};

} // namespace vantrel::standin
