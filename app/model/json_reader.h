#pragma once

#include "model/json.h"
#include "model/record_error.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// The one place where the value kinds and presences of record keys are
// enforced. A reader is made over one JSON object; each call looks up one key:
//   - `integer`, `text`, ... : required: a missing key or null throws;
//   - `optInteger`, ...      : optional: missing or null gives no value;
//   - `integerOr`, ...       : missing or null gives the fallback;
//   - `list`                 : missing or null gives an empty list;
//   - `optList`              : missing or null gives no list.
// A value that is there must have the kind, or the call throws RecordError
// naming the key. Nested records and list elements are read by the record's
// own `fromJson`, and their errors come out with the outer key in front.
//
// Kinds: integer (a JSON number written without fraction or exponent), real
// (one written with a fraction or an exponent), text, "int or text" (an
// integer, or a text holding a decimal integer), numeric text (only such a
// text), the JSON text of an object (decoded while reading).
//
// Ranges, checked where the value is read so that no screen draws a value
// outside them: a count (`count`) is an integer from 0 to the largest int
// (every screen draws it as one); a size or an amount of money
// (`nonNegative`) an integer of at least 0; a short text (`shortText`: a
// title, a name, a phone number, shown on one line) is cut to
// kShortTextLength characters, the longest such text the backend takes
// being a consumption record's title of 100.
class JsonReader
{
public:
    explicit JsonReader(const Json &json);

    qint64 integer(std::string_view key) const;
    std::optional<qint64> optInteger(std::string_view key) const;
    qint64 integerOr(std::string_view key, qint64 fallback) const;

    double real(std::string_view key) const;
    std::optional<double> optReal(std::string_view key) const;
    // A real that the backend may also write as a whole number (30 for 30.0).
    double realOrInteger(std::string_view key) const;

    QString text(std::string_view key) const;
    std::optional<QString> optText(std::string_view key) const;
    QString textOr(std::string_view key, const QString &fallback) const;

    // A title or a name: a text, cut to kShortTextLength characters.
    static constexpr qsizetype kShortTextLength = 100;
    QString shortText(std::string_view key) const;
    std::optional<QString> optShortText(std::string_view key) const;

    qint64 intOrText(std::string_view key) const;
    std::optional<qint64> optIntOrText(std::string_view key) const;
    // As `optIntOrText`, but a text that is no decimal integer gives no value
    // instead of failing (a value of any other kind still fails).
    std::optional<qint64> optIntOrLooseText(std::string_view key) const;

    qint64 numericText(std::string_view key) const;
    std::optional<qint64> optNumericText(std::string_view key) const;

    Json objectText(std::string_view key) const;
    // The same check without building the object: the text itself, for a
    // record that decodes it only when its fields are asked for.
    QByteArray checkedObjectText(std::string_view key) const;
    // An object kept as it came (the record says what it holds).
    std::optional<Json> optObject(std::string_view key) const;

    template <class T> T record(std::string_view key) const
    {
        return requiredValue(key, &T::fromJson);
    }

    template <class T> std::optional<T> optRecord(std::string_view key) const
    {
        return optionalValue(key, &T::fromJson);
    }

    template <class T> QList<T> list(std::string_view key) const
    {
        return optList<T>(key).value_or(QList<T>());
    }

    template <class T> std::optional<QList<T>> optList(std::string_view key) const
    {
        return optionalValue(key, &listOf<T>);
    }

    // A count: an integer from 0 to the largest int.
    static constexpr qint64 kMaxCount = std::numeric_limits<int>::max();
    qint64 count(std::string_view key) const;
    std::optional<qint64> optCount(std::string_view key) const;
    // A count the backend may also write as a text ("3").
    qint64 countOrText(std::string_view key) const;
    // A size or an amount of money: an integer of at least 0.
    qint64 nonNegative(std::string_view key) const;
    std::optional<qint64> optNonNegative(std::string_view key) const;

    // Kinds of single values: the data of an answer, or a value read in place.
    static qint64 asInteger(const Json &value);
    static qint64 asCount(const Json &value);
    static qint64 asCountOrText(const Json &value);
    static qint64 asNonNegative(const Json &value);
    // A sum of money the backend writes as a text ("1990") or an integer.
    static qint64 asNonNegativeOrText(const Json &value);
    // A text cut to kShortTextLength characters (never inside a pair of
    // surrogates).
    static QString asShortText(const Json &value);
    static QString shortened(QString text);
    static double asReal(const Json &value);
    static QString asText(const Json &value);
    static bool asBool(const Json &value);
    static qint64 asIntOrText(const Json &value);
    static qint64 asNumericText(const Json &value);
    static Json asObjectText(const Json &value);
    static QByteArray asCheckedObjectText(const Json &value);
    // The object that a JSON text holds, decoded as `objectText` decodes it;
    // no value for a text that holds anything else.
    static std::optional<Json> decodedObjectText(std::string_view text);

    // The one checked conversion of a JSON number to a whole number, for
    // values read outside a record (stored settings, a value read in place):
    // an integer within qint64, or a real without fraction within it (30.0);
    // no value for anything else (0.5, 1e308, 2^63, a text, null).
    static std::optional<qint64> wholeNumber(const Json &value);
    // The same for a number already read as a double.
    static std::optional<qint64> wholeNumber(double value);
    // `wholeNumber` within [low, high], else no value.
    static std::optional<qint64> wholeNumberIn(const Json &value, qint64 low, qint64 high);

    // A JSON array whose every element is an object read by T::fromJson, in
    // order; one bad element fails the whole list.
    template <class T> static QList<T> listOf(const Json &value)
    {
        requireArray(value);
        QList<T> records;
        records.reserve(qsizetype(value.size()));
        for (size_t i = 0; i < value.size(); ++i) {
            fetchAhead(value, i);
            try {
                records.append(T::fromJson(value[i]));
            } catch (const RecordError &error) {
                throw error.under(indexKey(i));
            }
        }
        return records;
    }

private:
    const Json *find(std::string_view key) const;
    const Json &required(std::string_view key) const;

    template <class Kind> auto requiredValue(std::string_view key, Kind kind) const
    {
        const Json &value = required(key);
        return nested(key, [&] { return kind(value); });
    }

    template <class Kind>
    auto optionalValue(std::string_view key, Kind kind) const -> std::optional<decltype(kind(std::declval<const Json &>()))>
    {
        const Json *value = find(key);
        if (!value)
            return std::nullopt;
        return nested(key, [&] { return kind(*value); });
    }

    template <class Read> static auto nested(std::string_view outer, Read &&read) -> decltype(read())
    {
        try {
            return read();
        } catch (const RecordError &error) {
            throw error.under(outer);
        }
    }

    static void requireArray(const Json &value);
    // Asks the memory for the elements that the reading of element `index`
    // of an array will soon come to.
    static void fetchAhead(const Json &array, size_t index);
    static std::string indexKey(size_t index);

    const Json::object_t *_object;
    // Keys are mostly asked for in the order the backend writes them, so each
    // search starts where the last one ended.
    mutable size_t _cursor = 0;
};

} // namespace vantrel
