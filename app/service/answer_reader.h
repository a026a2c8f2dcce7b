#pragma once

#include "model/json.h"
#include "model/json_reader.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace vantrel {

// Readers of an answer's "data", for the handling rules (service_rules.h).
// Each tests the kind of the data and throws RecordError when it is wrong;
// the rules turn that into a failed, malformed call.
class AnswerReader
{
public:
    template <class V> using Reader = std::function<V(const Json &)>;

    // A JSON object read by the record's own reader.
    template <class T> static Reader<T> record()
    {
        return [](const Json &data) { return T::fromJson(data); };
    }

    // A JSON array of objects, each read by the record's reader, in order.
    template <class T> static Reader<QList<T>> list()
    {
        return [](const Json &data) { return JsonReader::listOf<T>(data); };
    }

    // A JSON array of objects, each read in place by the given function.
    template <class T> static Reader<QList<T>> listInPlace(std::function<T(const JsonReader &)> read)
    {
        return [read = std::move(read)](const Json &data) {
            QList<T> items;
            for (const Json &item : objects()(data))
                items.append(read(JsonReader(item)));
            return items;
        };
    }

    static Reader<bool> boolean();
    static Reader<qint64> integer();
    static Reader<QString> text();
    // A JSON object, kept as it came.
    static Reader<Json> object();
    // A JSON array of objects, kept as they came.
    static Reader<QList<Json>> objects();
    static Reader<QList<QString>> texts();
    // Whatever the data is.
    static Reader<Json> any();
};

} // namespace vantrel
