#pragma once

#include "model/json.h"
#include "model/json_reader.h"
#include "model/record_error.h"

#include <QByteArray>
#include <QList>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace vantrel {

// What reads the elements of an answer's "data" list one by one while the
// answer is parsed, for a rule that reads a list of records: an element's
// JSON lasts only until its record is made, so a long list is read while it
// is still in the cache and is never held twice (as JSON and as records).
// The answer then holds an empty "data" list in its place.
class AnswerElements
{
public:
    virtual ~AnswerElements() = default;

    // A "data" key of the outer object: its value is a list whose elements
    // follow (`list`), or another value, which the answer keeps. A second
    // "data" key replaces what the first gave, as it would in the answer.
    virtual void start(bool list) = 0;
    // Element `index`, in order.
    virtual void read(const Json &element, size_t index) = 0;
};

// The records of a list read by T::fromJson, or the first element's error.
template <class T> class RecordElements : public AnswerElements
{
public:
    void start(bool list) override
    {
        _streamed = list;
        _records.clear();
        _error.reset();
    }

    void read(const Json &element, size_t index) override
    {
        if (_error)
            return;
        try {
            _records.append(T::fromJson(element));
        } catch (const RecordError &error) {
            _error = error.under('[' + std::to_string(index) + ']');
            _records.clear();
        }
    }

    // The list of the answer's data: the records read while it was parsed,
    // or, when the data was no list, as the list reader reads it (which
    // fails as it does for any data of the wrong kind).
    QList<T> take(const Json &data)
    {
        if (!_streamed)
            return JsonReader::listOf<T>(data);
        if (_error)
            throw *_error;
        return std::exchange(_records, {});
    }

private:
    bool _streamed = false;
    QList<T> _records;
    std::optional<RecordError> _error;
};

// The body as a JSON object, with the elements of its "data" list handed to
// `elements` as they are parsed (none: kept in the object); no value when it
// is no JSON object.
std::optional<Json> parseAnswerObject(const QByteArray &body, AnswerElements *elements);

} // namespace vantrel
