/*
 * Holds a photo's metadata as a vector of name and value pairs, which the constructor fills with
 * the names from keys() and no values. Reading and setting search that vector by name and do not
 * add or remove entries, so the order in keys() carries through to the JSON.
 */
#include "utils/image/exif_map.h"

namespace vantrel {

ExifMap::ExifMap()
{
    for (const QString &key : keys())
        _entries.emplace_back(key, std::nullopt);
}

const QStringList &ExifMap::keys()
{
    static const QStringList list = {
        QStringLiteral("Make"),         QStringLiteral("Model"),           QStringLiteral("Software"),
        QStringLiteral("ExposureTime"), QStringLiteral("FNumber"),         QStringLiteral("ISOSpeedRatings"),
        QStringLiteral("DateTimeOriginal"), QStringLiteral("Rating"),      QStringLiteral("ExifImageWidth"),
        QStringLiteral("ExifImageLength"),
    };
    return list;
}

std::optional<QString> ExifMap::value(const QString &key) const
{
    for (const auto &[name, value] : _entries) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

void ExifMap::setValue(const QString &key, std::optional<QString> value)
{
    for (auto &entry : _entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
}

bool ExifMap::isEmpty() const
{
    // An empty text still counts as a value; only a missing optional is absent.
    for (const auto &entry : _entries) {
        if (entry.second)
            return false;
    }
    return true;
}

nlohmann::ordered_json ExifMap::toJson() const
{
    // ordered_json keeps the order of insertion, where the plain json type would sort the names.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    for (const auto &[name, value] : _entries) {
        if (value)
            json[name.toStdString()] = value->toStdString();
        else
            json[name.toStdString()] = nullptr;
    }
    return json;
}

QString ExifMap::toJsonText() const
{
    // Texts from photos may hold any bytes: never let the dump throw.
    return QString::fromStdString(toJson().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

} // namespace vantrel
