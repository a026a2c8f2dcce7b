#pragma once

#include "model/json.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace vantrel {

// Builds the JSON object of a record writer, keys in the order they are
// added: integers as JSON integers, texts as strings, records through their
// own `toJson`, lists as arrays, and an absent value as null.
class JsonWriter
{
public:
    JsonWriter &add(const char *key, qint64 value);
    JsonWriter &add(const char *key, const QString &value);
    JsonWriter &add(const char *key, Json value);

    template <class Record>
        requires requires(const Record &record) { record.toJson(); }
    JsonWriter &add(const char *key, const Record &record)
    {
        return add(key, Json(record.toJson()));
    }

    template <class Value> JsonWriter &add(const char *key, const QList<Value> &values)
    {
        return add(key, arrayOf(values));
    }

    template <class Value> JsonWriter &add(const char *key, const std::optional<Value> &value)
    {
        return value ? add(key, *value) : addNull(key);
    }

    // Leaves the key out when there is no value.
    template <class Value> JsonWriter &addIfPresent(const char *key, const std::optional<Value> &value)
    {
        return value ? add(key, *value) : *this;
    }

    JsonWriter &addNull(const char *key);

    Json take();

    // The array of the records' written objects, in order.
    template <class Record> static Json arrayOf(const QList<Record> &records)
    {
        Json array = Json::array();
        for (const Record &record : records)
            array.push_back(record.toJson());
        return array;
    }

    // The compact JSON text of a value, for lists that travel as one text.
    static QString jsonText(const Json &value);

private:
    Json _json = Json::object();
};

} // namespace vantrel
