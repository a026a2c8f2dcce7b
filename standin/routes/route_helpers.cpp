/*
 * Reads request parameters and JSON bodies into typed values, pages and binds SQL, maps rows to
 * JSON records, and builds the replies and QR codes that handlers send. Reading goes in layers:
 * text drops absent and "null" values, decimal parses, and a bad value then comes back as nothing
 * from the lenient readers or as a thrown ParamError from the checked ones. The throwing readers,
 * the JSON ones included, rely on guarded to turn the exception into a reply.
 */
#include "routes/route_helpers.h"

#include "api_code.h"
#include "cloud_settings.h"
#include "object_store.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStringList>

#include <qrencode.h>

#include <memory>

namespace vantrel::standin {

namespace {

constexpr qint64 kMaxLimit = 500;

// Blanks around the number are ignored. Nineteen characters fit the largest qint64,
// 9223372036854775807; a text of that length that still overflows leaves ok false and gives
// nothing.
std::optional<qint64> decimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 19)
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

ParamError badValue(QAnyStringView key)
{
    return ParamError(QStringLiteral("参数错误：%1").arg(key.toString()));
}

} // namespace

std::optional<QString> RouteHelpers::text(const RouteRequest &request, QAnyStringView key)
{
    auto value = request.value(key.toString());
    // An empty text is not absent: it is passed on, and callers that care must test for it.
    if (!value || *value == QLatin1String("null"))
        return std::nullopt;
    return value;
}

std::optional<qint64> RouteHelpers::integer(const RouteRequest &request, QAnyStringView key)
{
    const auto value = text(request, key);
    return value ? decimal(*value) : std::nullopt;
}

qint64 RouteHelpers::integerOr(const RouteRequest &request, QAnyStringView key, qint64 fallback)
{
    return integer(request, key).value_or(fallback);
}

bool RouteHelpers::isGiven(const RouteRequest &request, QAnyStringView key)
{
    // Only presence counts, so an empty or unreadable value is given too. A handler can thus tell
    // "absent" from "wrong" when integer returns nothing.
    return text(request, key).has_value();
}

// An absent key gives an empty list, so nothing means a malformed part. Empty parts are malformed
// too: "3,,5" fails, while "3, 5,3" gives 3 and 5, with the repeat dropped and the first order
// kept.
std::optional<QList<qint64>> RouteHelpers::ids(const RouteRequest &request, QAnyStringView key)
{
    const auto value = text(request, key);
    QList<qint64> out;
    if (!value || value->trimmed().isEmpty())
        return out;
    for (const QString &part : value->split(QLatin1Char(','))) {
        const auto id = decimal(part);
        if (!id)
            return std::nullopt;
        if (!out.contains(*id))
            out.append(*id);
    }
    return out;
}

RouteHelpers::Page RouteHelpers::offsetPage(const RouteRequest &request, qint64 defaultLimit, qint64 maxLimit)
{
    Page page;
    // Out-of-range values are moved into range, not refused: offset -5 becomes 0, limit 900
    // becomes 500 under the default maximum, and limit -1 becomes 0, a page without rows.
    page.offset = qMax<qint64>(0, integer(request, "offset").value_or(0));
    page.limit = qBound<qint64>(0, integer(request, "limit").value_or(defaultLimit), maxLimit);
    return page;
}

RouteHelpers::Page RouteHelpers::numberedPage(const RouteRequest &request, QAnyStringView sizeKey,
                                              qint64 defaultSize, qint64 maxSize)
{
    // Pages count from 1, so page 3 of size 20 skips (3 - 1) * 20 = 40 rows. A number of 0 or less
    // reads as the first page.
    const qint64 number = qMax<qint64>(1, integer(request, "pageNum").value_or(1));
    const qint64 size = qBound<qint64>(1, integer(request, sizeKey).value_or(defaultSize), maxSize);
    return {(number - 1) * size, size};
}

QString RouteHelpers::Page::sql(QVariantList &values) const
{
    // The order must match the placeholders, limit before offset. Call this once all other values
    // are in the list and put the returned text last in the statement, or values bind to the wrong
    // marks.
    values << limit << offset;
    return QStringLiteral(" LIMIT ? OFFSET ?");
}

RouteHelpers::Json RouteHelpers::Page::slice(const Json &rows) const
{
    Json part = Json::array();
    for (qint64 i = offset; i < qint64(rows.size()) && i < offset + limit; ++i)
        part.push_back(rows[size_t(i)]);
    return part;
}

qint64 RouteHelpers::Page::pagesOf(qint64 total) const
{
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3. The test avoids a division by zero,
    // since offsetPage can produce a limit of 0.
    return limit > 0 ? (total + limit - 1) / limit : 0;
}

RouteHandler RouteHelpers::guarded(Handler handler)
{
    return [handler = std::move(handler)](const RouteRequest &request) {
        try {
            return handler(request);
        } catch (const ParamError &error) {
            return RouteReply::failure(QLatin1String(ApiCode::badParameter), error.message());
        }
    };
}

std::optional<qint64> RouteHelpers::checkedInteger(const RouteRequest &request, QAnyStringView key)
{
    const auto value = text(request, key);
    if (!value || value->trimmed().isEmpty())
        return std::nullopt;
    const auto number = decimal(*value);
    if (!number)
        throw badValue(key);
    return number;
}

qint64 RouteHelpers::required(const RouteRequest &request, QAnyStringView key)
{
    const auto value = checkedInteger(request, key);
    if (!value)
        throw ParamError(QStringLiteral("缺少参数：%1").arg(key.toString()));
    return *value;
}

qint64 RouteHelpers::checkedIntegerOr(const RouteRequest &request, QAnyStringView key, qint64 fallback)
{
    return checkedInteger(request, key).value_or(fallback);
}

qint64 RouteHelpers::oneOf(const RouteRequest &request, QAnyStringView key, const QList<qint64> &allowed)
{
    const qint64 value = required(request, key);
    if (!allowed.contains(value))
        throw badValue(key);
    return value;
}

// Unlike ids, this keeps duplicates, skips empty parts and throws on a bad one. "[3, 5]" loses its
// brackets and splits into "3" and " 5", whose blank decimal trims; "[]" leaves an empty text and
// so an empty list.
QList<qint64> RouteHelpers::idList(const RouteRequest &request, QAnyStringView key)
{
    QList<qint64> ids;
    const auto value = text(request, key);
    if (!value)
        return ids;
    QString list = value->trimmed();
    if (list.startsWith(QLatin1Char('[')) && list.endsWith(QLatin1Char(']')))
        list = list.mid(1, list.size() - 2);
    for (const QString &part : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto id = decimal(part);
        if (!id)
            throw badValue(key);
        ids.append(*id);
    }
    return ids;
}

RouteHelpers::Page RouteHelpers::checkedPage(const RouteRequest &request, qint64 defaultLimit)
{
    Page page{checkedIntegerOr(request, "offset", 0), checkedIntegerOr(request, "limit", defaultLimit)};
    // Values out of range throw here, where offsetPage would adjust them.
    if (page.offset < 0)
        throw badValue("offset");
    if (page.limit < 1 || page.limit > 1000)
        throw badValue("limit");
    return page;
}

RouteHelpers::Page RouteHelpers::checkedNumberedPage(const RouteRequest &request, QAnyStringView sizeKey, qint64 maxSize)
{
    const qint64 number = required(request, "pageNum");
    const qint64 size = required(request, sizeKey);
    if (number < 1 || size < 1 || size > maxSize)
        throw badValue("pageNum");
    return {(number - 1) * size, size};
}

const RouteHelpers::Json &RouteHelpers::body(const RouteRequest &request)
{
    if (!request.json.is_object())
        throw ParamError(QStringLiteral("请求体不是JSON对象"));
    return request.json;
}

std::optional<qint64> RouteHelpers::jsonInteger(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (found->is_number_integer())
        return found->get<qint64>();
    // A number sent as text is accepted, so 12 and "12" read alike. Other text, the empty one
    // included, falls through to the throw, as do fractions and booleans.
    if (found->is_string()) {
        if (const auto number = decimal(QString::fromStdString(found->get<std::string>())))
            return number;
    }
    throw badValue(key);
}

std::optional<QString> RouteHelpers::jsonText(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw badValue(key);
    return QString::fromStdString(found->get<std::string>());
}

QList<qint64> RouteHelpers::jsonIdList(const Json &object, const char *key)
{
    QList<qint64> ids;
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return ids;
    if (!found->is_array())
        throw badValue(key);
    for (const Json &item : *found) {
        if (!item.is_number_integer())
            throw badValue(key);
        ids.append(item.get<qint64>());
    }
    return ids;
}

QString RouteHelpers::likeContains(const QString &text)
{
    QString escaped = text;
    // The backslash has to be escaped first, or the ones added for % and _ would be doubled.
    // "5%_a" becomes "%5\%\_a%".
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

QString RouteHelpers::placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QStringLiteral(", "));
}

QVariantList RouteHelpers::variants(const QList<qint64> &values)
{
    QVariantList list;
    for (qint64 value : values)
        list.append(value);
    return list;
}

QVariant RouteHelpers::orNull(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant RouteHelpers::orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::QString));
}

// record reads by position, so a statement must select this list from the same Columns, in this
// order and with nothing placed before it.
QString RouteHelpers::select(const Columns &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names << QLatin1String(column.column);
    return names.join(QStringLiteral(", "));
}

RouteHelpers::Json RouteHelpers::valueOf(const QVariant &value, Kind kind)
{
    // NULL is settled before the switch, because toLongLong and toString would turn it into 0 or
    // an empty text.
    if (value.isNull())
        return nullptr;
    switch (kind) {
    case Kind::Integer:
        return value.toLongLong();
    case Kind::Text:
        return value.toString().toStdString();
    case Kind::NumericText:
        return QString::number(value.toLongLong()).toStdString();
    case Kind::Real:
        // Written with a fraction even when whole, as the readers want.
        return value.toDouble();
    case Kind::Json: {
        // The last argument turns parser exceptions off. Malformed JSON then comes back as a
        // discarded value and is answered as null, so the rest of the record survives.
        Json parsed = Json::parse(value.toString().toStdString(), nullptr, false);
        return parsed.is_discarded() ? Json(nullptr) : parsed;
    }
    }
    return nullptr;
}

RouteHelpers::Json RouteHelpers::record(const QSqlQuery &query, const Columns &columns)
{
    Json out = Json::object();
    for (qsizetype i = 0; i < columns.size(); ++i)
        out[columns[i].key] = valueOf(query.value(int(i)), columns[i].kind);
    return out;
}

RouteHelpers::Json RouteHelpers::selectList(const Database &db, const QString &sql, const QVariantList &values,
                                            const Columns &columns)
{
    Json list = Json::array();
    QSqlQuery query = db.exec(sql, values);
    // A statement that failed has no rows to step through, so it gives an empty array as well.
    while (query.next())
        list.push_back(record(query, columns));
    return list;
}

RouteHelpers::Json RouteHelpers::selectOne(const Database &db, const QString &sql, const QVariantList &values,
                                           const Columns &columns)
{
    QSqlQuery query = db.exec(sql, values);
    // No row and a failed statement give the same discarded value; callers test for it with
    // is_discarded, as it is not a JSON null.
    if (!query.isActive() || !query.next())
        return Json(Json::value_t::discarded);
    return record(query, columns);
}

qint64 RouteHelpers::count(const Database &db, const QString &sql, const QVariantList &values)
{
    const auto value = db.scalar(sql, values);
    return value ? value->toLongLong() : 0;
}

RouteReply RouteHelpers::refused(const QString &message)
{
    return RouteReply::failure(QLatin1String(ApiCode::badParameter), message);
}

std::optional<RouteReply> RouteHelpers::refusedPicture(const ObjectStore &objects, const QString &key,
                                                      const QString &prefix, qint64 owner)
{
    // The pattern is anchored directly behind the owner id, which keeps ids with the same leading
    // digits apart: for owner 7, a key of owner 71 starts with the same head, but its rest begins
    // with "1-" and fails. The store is asked only once the name fits.
    static const QRegularExpression tail(QStringLiteral("^-\\d{13}\\.[A-Za-z0-9]{1,5}$"));
    const QString head = prefix + QString::number(owner);
    if (key.startsWith(head) && tail.match(QStringView(key).mid(head.size())).hasMatch() && objects.get(key))
        return std::nullopt;
    return refused(QStringLiteral("图片不存在"));
}

RouteReply RouteHelpers::notFound(const QString &what)
{
    return refused(what + QStringLiteral("不存在"));
}

RouteReply RouteHelpers::recordOr(const std::optional<Json> &record)
{
    // Only the optional is tested. A discarded value from selectOne would count as a record, so it
    // must become an empty optional first.
    return record ? RouteReply::success(*record) : notFound();
}

RouteReply RouteHelpers::busy()
{
    return RouteReply::failure(QLatin1String(ApiCode::busy), QStringLiteral("系统繁忙"));
}

std::optional<RouteReply> RouteHelpers::mainAccountOnly(const RouteRequest &request)
{
    if (request.session && !request.session->isStaff())
        return std::nullopt;
    return RouteReply::failure(QLatin1String(ApiCode::noPermission), QString::fromUtf8(ApiCode::noPermissionMessage));
}

QByteArray RouteHelpers::qrPng(const QString &text, int width)
{
    // The library gets a bare pointer into this array, so the array must live through the call.
    // Version 0 below lets the library choose the symbol size, and the final 1 keeps upper and
    // lower case apart.
    const QByteArray utf8 = text.toUtf8();
    // Byte mode with libqrencode's segmenting of digit runs, as the
    // application's own codes are made.
    std::unique_ptr<QRcode, void (*)(QRcode *)> code(
        QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1), QRcode_free);
    if (!code)
        return {};
    const int modules = code->width;
    // The eight extra modules are the quiet zone, four on each side. A symbol of 21 modules at
    // width 290 gives cells of 290 / 29 = 10 pixels; a width below modules + 8 is raised so that
    // no cell is smaller than a pixel.
    const int side = std::max(modules + 8, width);
    const qreal cell = qreal(side) / (modules + 8);
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The inner scope ends the painter before the image is saved. In the symbol's data, one
        // byte per module in row order, the low bit marks a dark module.
        QPainter painter(&image);
        for (int y = 0; y < modules; ++y)
            for (int x = 0; x < modules; ++x)
                if (code->data[y * modules + x] & 1)
                    painter.fillRect(QRectF((x + 4) * cell, (y + 4) * cell, cell, cell), Qt::black);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString RouteHelpers::qrCode(const QString &text, int width)
{
    const QByteArray png = qrPng(text, width);
    return png.isEmpty() ? QString() : QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString RouteHelpers::miniCode(const QString &page, const QString &query, int width)
{
    // Both values go in with one arg call, so a "%2" inside the page is not taken for a
    // placeholder.
    return qrCode(QStringLiteral("vantrel://%1?%2").arg(page, query), width);
}

QString RouteHelpers::objectUrl(const RouteRequest &request, const CloudSettings &cloud, const QString &key)
{
    if (key.startsWith(QLatin1String("http://")) || key.startsWith(QLatin1String("https://")))
        return key;
    QString host = QString::fromLatin1(request.raw.header("host"));
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    QString path = key;
    // Leading slashes are dropped because the format adds no separator; cdnPrefix has to bring the
    // slashes between host and key.
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("http://%1%2%3").arg(host, cloud.cdnPrefix, path);
}

void RouteHelpers::toObjectUrl(Json &record, const char *key, const RouteRequest &request, const CloudSettings &cloud)
{
    // contains must come before record[key], which would insert a null member for a missing key. A
    // second run changes nothing, since objectUrl keeps a full http address.
    if (record.is_object() && record.contains(key) && record[key].is_string() && !record[key].get<std::string>().empty())
        record[key] = objectUrl(request, cloud, QString::fromStdString(record[key].get<std::string>())).toStdString();
}

} // namespace vantrel::standin
