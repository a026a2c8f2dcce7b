/*
 * Makes the functions that check and convert an answer's data. Each factory returns a callable
 * that does its work only when given the JSON, so a wrong kind throws at that moment and not when
 * the reader is made. Scalars are left to JsonReader; the container readers test the kind
 * themselves and throw through refuse.
 */
#include "service/answer_reader.h"

#include "model/record_error.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The error starts with an empty path. Being noreturn, it lets the checks below go on without an
// else.
[[noreturn]] void refuse(const char *reason)
{
    throw RecordError({}, reason);
}

} // namespace

AnswerReader::Reader<bool> AnswerReader::boolean()
{
    return [](const Json &data) { return JsonReader::asBool(data); };
}

AnswerReader::Reader<qint64> AnswerReader::integer()
{
    return [](const Json &data) { return JsonReader::asInteger(data); };
}

AnswerReader::Reader<QString> AnswerReader::text()
{
    return [](const Json &data) { return JsonReader::asText(data); };
}

AnswerReader::Reader<Json> AnswerReader::object()
{
    return [](const Json &data) {
        if (!data.is_object())
            refuse("expected an object");
        return data;
    };
}

AnswerReader::Reader<QList<Json>> AnswerReader::objects()
{
    return [](const Json &data) {
        if (!data.is_array())
            refuse("expected an array");
        QList<Json> items;
        // One wrong item refuses the whole list: [{}, 3] throws at the 3 and the first object is
        // lost with it. An empty array gives an empty list.
        for (const Json &item : data) {
            if (!item.is_object())
                refuse("expected an array of objects");
            items.append(item);
        }
        return items;
    };
}

AnswerReader::Reader<QList<QString>> AnswerReader::texts()
{
    return [](const Json &data) {
        if (!data.is_array())
            refuse("expected an array");
        QList<QString> items;
        for (const Json &item : data)
            items.append(JsonReader::asText(item));
        return items;
    };
}

AnswerReader::Reader<Json> AnswerReader::any()
{
    // No check at all, so null is accepted too.
    return [](const Json &data) { return data; };
}

} // namespace vantrel
