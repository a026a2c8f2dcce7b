#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace vantrel {

// The metadata of a photo that the backend keeps with it: exactly the ten
// keys of keys(), in that order, each a printable text or nothing.
class ExifMap
{
public:
    ExifMap();

    static const QStringList &keys();

    // Nothing for an absent value or a key outside the ten.
    std::optional<QString> value(const QString &key) const;
    // Keys outside the ten are ignored.
    void setValue(const QString &key, std::optional<QString> value);

    bool isEmpty() const; // every value absent

    // {"Make": ..., ..., "ExifImageLength": ...} in key order; absent values are null.
    nlohmann::ordered_json toJson() const;
    QString toJsonText() const;

    bool operator==(const ExifMap &other) const = default;

private:
    std::vector<std::pair<QString, std::optional<QString>>> _entries;
};

} // namespace vantrel
