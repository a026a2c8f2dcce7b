#include "routes/route_helpers.h"

#include "api_code.h"
#include "cloud_settings.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>
#include <QSqlRecord>
#include <QStringList>

namespace vantrel::standin {

namespace {

constexpr qint64 kMaxLimit = 500;

std::optional<qint64> decimal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 19)
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

std::optional<QString> RouteHelpers::text(const RouteRequest &request, const char *key)
{
    auto value = request.value(QLatin1String(key));
    if (!value || *value == QLatin1String("null"))
        return std::nullopt;
    return value;
}

std::optional<qint64> RouteHelpers::integer(const RouteRequest &request, const char *key)
{
    const auto value = text(request, key);
    return value ? decimal(*value) : std::nullopt;
}

bool RouteHelpers::isGiven(const RouteRequest &request, const char *key)
{
    return text(request, key).has_value();
}

std::optional<QList<qint64>> RouteHelpers::ids(const RouteRequest &request, const char *key)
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

RouteHelpers::Page RouteHelpers::offsetPage(const RouteRequest &request, qint64 defaultLimit)
{
    Page page;
    page.offset = qMax<qint64>(0, integer(request, "offset").value_or(0));
    page.limit = qBound<qint64>(0, integer(request, "limit").value_or(defaultLimit), kMaxLimit);
    return page;
}

RouteHelpers::Page RouteHelpers::numberedPage(const RouteRequest &request, const char *numberKey,
                                              const char *sizeKey, qint64 defaultSize)
{
    const qint64 number = qMax<qint64>(1, integer(request, numberKey).value_or(1));
    const qint64 size = qBound<qint64>(0, integer(request, sizeKey).value_or(defaultSize), kMaxLimit);
    return {(number - 1) * size, size};
}

QString RouteHelpers::select(const Columns &columns)
{
    QStringList names;
    for (const Column &column : columns)
        names << QLatin1String(column.column);
    return names.join(QStringLiteral(", "));
}

RouteHelpers::Json RouteHelpers::record(const QSqlQuery &query, const Columns &columns)
{
    Json out = Json::object();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        const Column &column = columns[i];
        const QVariant value = query.value(int(i));
        if (value.isNull()) {
            out[column.key] = nullptr;
            continue;
        }
        switch (column.kind) {
        case Kind::Integer:
            out[column.key] = value.toLongLong();
            break;
        case Kind::Text:
            out[column.key] = value.toString().toStdString();
            break;
        case Kind::NumericText:
            out[column.key] = QString::number(value.toLongLong()).toStdString();
            break;
        case Kind::Real: {
            // Written with a fraction even when whole, as the readers want.
            out[column.key] = value.toDouble();
            break;
        }
        case Kind::Json: {
            const std::string text = value.toString().toStdString();
            Json parsed = Json::parse(text, nullptr, false);
            out[column.key] = parsed.is_discarded() ? Json(nullptr) : parsed;
            break;
        }
        }
    }
    return out;
}

RouteHelpers::Json RouteHelpers::selectList(const Database &db, const QString &sql, const QVariantList &values,
                                            const Columns &columns)
{
    Json list = Json::array();
    QSqlQuery query = db.exec(sql, values);
    while (query.next())
        list.push_back(record(query, columns));
    return list;
}

RouteHelpers::Json RouteHelpers::selectOne(const Database &db, const QString &sql, const QVariantList &values,
                                           const Columns &columns)
{
    QSqlQuery query = db.exec(sql, values);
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

QString RouteHelpers::pictureCode(const QString &seed, int width)
{
    // A 21 x 21 grid of modules from the seed's digest, like a code image.
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    constexpr int modules = 21;
    const int cell = qMax(1, width / modules);
    QImage image(cell * modules, cell * modules, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        for (int y = 0; y < modules; ++y) {
            for (int x = 0; x < modules; ++x) {
                const int bit = y * modules + x;
                const bool dark = (digest[(bit / 8) % digest.size()] >> (bit % 8)) & 1;
                if (dark)
                    painter.fillRect(x * cell, y * cell, cell, cell, Qt::black);
            }
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

QString RouteHelpers::objectUrl(const RouteRequest &request, const CloudSettings &cloud, const QString &key)
{
    if (key.startsWith(QLatin1String("http://")) || key.startsWith(QLatin1String("https://")))
        return key;
    QString host = QString::fromLatin1(request.raw.header("host"));
    if (host.isEmpty())
        host = QStringLiteral("127.0.0.1");
    QString path = key;
    while (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    return QStringLiteral("http://%1%2%3").arg(host, cloud.cdnPrefix, path);
}

} // namespace vantrel::standin
