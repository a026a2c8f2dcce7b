/*
 * Reads typed values from request parameters and JSON bodies, throws a ParamError for what is
 * missing or malformed, and supplies small helpers for SQL text and nullable columns. Parameter
 * readers build on optText, which drops absent and "null" values, and then on parseInteger; the
 * JSON readers look up members of an object such as the one body has checked. Handlers using the
 * throwing readers need guarded around them, which turns the exception into a failure reply.
 */
#include "routes/route_params.h"

#include "api_code.h"

namespace vantrel::standin {

namespace {

using Json = RouteParams::Json;

// Blanks around the number are ignored; an empty, non-decimal or overflowing text leaves ok false
// and gives nothing.
std::optional<qint64> parseInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

ParamError badValue(const QString &key)
{
    return ParamError(QStringLiteral("参数错误：%1").arg(key));
}

} // namespace

// The text is stored as UTF-8 and message reads it back as UTF-8, so Chinese wording survives the
// trip through std::runtime_error.
ParamError::ParamError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString ParamError::message() const
{
    return QString::fromStdString(what());
}

RouteHandler RouteParams::guarded(Handler handler)
{
    return [handler = std::move(handler)](const RouteRequest &request) {
        try {
            // Only a ParamError is answered here; other exceptions pass on to whoever runs the
            // handler.
            return handler(request);
        } catch (const ParamError &error) {
            return RouteReply::failure(ApiCode::badParameter, error.message());
        }
    };
}

std::optional<QString> RouteParams::optText(const RouteRequest &request, const QString &key)
{
    const auto value = request.value(key);
    if (!value || *value == QLatin1String("null"))
        return std::nullopt;
    return value;
}

std::optional<qint64> RouteParams::optInteger(const RouteRequest &request, const QString &key)
{
    const auto value = optText(request, key);
    // Blank text counts as absent, so integerOr falls back for it and integer reports it as
    // missing, while "abc" throws as a bad value.
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    const auto number = parseInteger(*value);
    if (!number)
        throw badValue(key);
    return number;
}

qint64 RouteParams::integer(const RouteRequest &request, const QString &key)
{
    const auto value = optInteger(request, key);
    if (!value)
        throw ParamError(QStringLiteral("缺少参数：%1").arg(key));
    return *value;
}

qint64 RouteParams::integerOr(const RouteRequest &request, const QString &key, qint64 fallback)
{
    return optInteger(request, key).value_or(fallback);
}

qint64 RouteParams::oneOf(const RouteRequest &request, const QString &key, const QList<qint64> &allowed)
{
    const qint64 value = integer(request, key);
    if (!allowed.contains(value))
        throw badValue(key);
    return value;
}

QList<qint64> RouteParams::idList(const RouteRequest &request, const QString &key)
{
    QList<qint64> ids;
    const auto value = optText(request, key);
    if (!value)
        return ids;
    QString text = value->trimmed();
    // "[3, 5]" becomes "3, 5" and gives 3 and 5; "[]" gives an empty list. Empty parts are skipped
    // and duplicates stay, so "3,,3" gives 3 twice.
    if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
        text = text.mid(1, text.size() - 2);
    for (const QString &part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto id = parseInteger(part);
        if (!id)
            throw badValue(key);
        ids.append(*id);
    }
    return ids;
}

RouteParams::Page RouteParams::page(const RouteRequest &request, qint64 defaultLimit)
{
    Page page{integerOr(request, QStringLiteral("offset"), 0),
              integerOr(request, QStringLiteral("limit"), defaultLimit)};
    // Values out of range are refused, not adjusted: a limit of 0 or 1001 throws.
    if (page.offset < 0)
        throw badValue(QStringLiteral("offset"));
    if (page.limit < 1 || page.limit > 1000)
        throw badValue(QStringLiteral("limit"));
    return page;
}

const Json &RouteParams::body(const RouteRequest &request)
{
    if (!request.json.is_object())
        throw ParamError(QStringLiteral("请求体不是JSON对象"));
    // The reference points into the request, so it must not be kept longer than the request lives.
    return request.json;
}

std::optional<qint64> RouteParams::jsonInteger(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    // Numbers may also come as text, so "12" reads as 12. Other values, such as 12.5, true or an
    // empty text, reach the throw below.
    if (found->is_string()) {
        if (const auto number = parseInteger(QString::fromStdString(found->get<std::string>())))
            return number;
    }
    throw badValue(QString::fromUtf8(key));
}

std::optional<QString> RouteParams::jsonText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw badValue(QString::fromUtf8(key));
    return QString::fromStdString(found->get<std::string>());
}

QList<qint64> RouteParams::jsonIdList(const Json &object, const char *key)
{
    QList<qint64> ids;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return ids;
    if (!found->is_array())
        throw badValue(QString::fromUtf8(key));
    for (const Json &item : *found) {
        // Items must be JSON integers; a single text or null item rejects the whole list.
        if (!item.is_number_integer())
            throw badValue(QString::fromUtf8(key));
        ids.append(item.get<qint64>());
    }
    return ids;
}

QString RouteParams::likeContains(const QString &text)
{
    QString escaped = text;
    // The backslash goes first, or the ones added for % and _ would be escaped again. "a_b"
    // becomes "%a\_b%", which matches a real underscore when the statement names the backslash as
    // its escape.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

Json RouteParams::integerOrNull(const QVariant &value)
{
    // Tested first because toLongLong would turn NULL into 0, which a reader could not tell from a
    // stored zero.
    if (value.isNull())
        return nullptr;
    return value.toLongLong();
}

Json RouteParams::textOrNull(const QVariant &value)
{
    if (value.isNull())
        return nullptr;
    return value.toString().toStdString();
}

QString RouteParams::placeholders(qsizetype n)
{
    // Three gives "?, ?, ?" and zero an empty text. Binding variants of the list whose size was
    // passed keeps marks and values equal in number.
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QVariantList RouteParams::variants(const QList<qint64> &values)
{
    QVariantList list;
    for (qint64 value : values)
        list.append(value);
    return list;
}

} // namespace vantrel::standin
