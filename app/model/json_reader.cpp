#include "model/json_reader.h"

#include "model/decimal_text.h"
#include "utils/shown_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

namespace vantrel {

namespace {

[[noreturn]] void fail(std::string reason)
{
    throw RecordError({}, std::move(reason));
}

// Where the first byte at or after `at` that is no printable ASCII (0x20 to
// 0x7e) lies: whole words of plain bytes are passed over eight at a time.
const char *plainAsciiEnd(const char *at, const char *end)
{
    constexpr quint64 ones = 0x0101010101010101ull;
    constexpr quint64 highs = 0x8080808080808080ull;
    for (; end - at >= 8; at += 8) {
        quint64 word;
        std::memcpy(&word, at, sizeof word);
        // A byte with its high bit set (0x80 and above), one below 0x20, or
        // 0x7f (the word XOR 0x7f has a zero byte there).
        const quint64 del = word ^ (ones * 0x7f);
        if ((word | ((word - ones * 0x20) & ~word) | ((del - ones) & ~del)) & highs)
            break;
    }
    while (at < end && static_cast<unsigned char>(*at) >= 0x20 && static_cast<unsigned char>(*at) < 0x7f)
        ++at;
    return at;
}

// Whether the n bytes at a and at b are the same, for the short texts of keys:
// two loads that may overlap cover any length from 4 to 16 without a loop or
// a call, and read no byte outside the texts.
bool sameBytes(const char *a, const char *b, size_t n)
{
    const auto load = [](const char *at, auto word) {
        std::memcpy(&word, at, sizeof word);
        return word;
    };
    if (n >= 8 && n <= 16)
        return ((load(a, quint64()) ^ load(b, quint64())) | (load(a + n - 8, quint64()) ^ load(b + n - 8, quint64())))
               == 0;
    if (n >= 4 && n < 8)
        return ((load(a, quint32()) ^ load(b, quint32())) | (load(a + n - 4, quint32()) ^ load(b + n - 4, quint32())))
               == 0;
    return std::memcmp(a, b, n) == 0;
}

enum class TextKind { Ascii, Clean, MayNeedCleaning };

// Whether the UTF-8 text may hold a character the screens must not show (a
// control character, a C1 control, a direction mark, override or isolate, a
// zero-width character): past its printable ASCII only the lead bytes are
// looked at, so a text of Chinese and Latin letters passes in one cheap scan.
TextKind kindOfText(const std::string &text)
{
    const char *const end = text.data() + text.size();
    const char *at = plainAsciiEnd(text.data(), end);
    if (at == end)
        return TextKind::Ascii;
    for (; at < end; ++at) {
        const auto c = static_cast<unsigned char>(*at);
        if ((c < 0x20 && c != '\n' && c != '\t' && c != '\r') || c == 0x7f || c == 0xc2 || c == 0xd8
            || c == 0xe1 || c == 0xe2 || c == 0xef)
            return TextKind::MayNeedCleaning;
    }
    return TextKind::Clean;
}

QString toQString(const std::string &text)
{
    switch (kindOfText(text)) {
    case TextKind::Ascii:
        // Printable ASCII reads the same as Latin-1, which converts in one
        // pass into a string of the exact size.
        return QString::fromLatin1(text.data(), qsizetype(text.size()));
    case TextKind::Clean:
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    case TextKind::MayNeedCleaning:
        break;
    }
    return ShownText::cleanKeepingLines(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

qint64 parsedText(const Json &value)
{
    const auto &text = value.get_ref<const std::string &>();
    const std::optional<qint64> number = DecimalText::toInteger(text);
    if (!number)
        fail("expected a text holding a decimal integer");
    return *number;
}

bool isJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Walks the flat object of texts the backend writes for the EXIF fields
// ({"Model":"X-T4","FNumber":"2.8"}) without the general parser, which costs
// more to set up than such a text takes to read, calling `entry(key, value)`
// for each entry in order (the views point into `text`; an `entry` that
// returns false stops the walk). False for anything else (an escape, a value
// of another kind, a byte outside printable ASCII, what follows the object):
// that is left to the general parser, whose verdict stands.
template <class Entry> bool walkFlatTextObject(std::string_view text, Entry &&entry)
{
    size_t at = 0;
    const auto skipSpace = [&] {
        while (at < text.size() && isJsonSpace(text[at]))
            ++at;
    };
    const auto next = [&](char c) {
        skipSpace();
        if (at >= text.size() || text[at] != c)
            return false;
        ++at;
        return true;
    };
    const auto plainText = [&](std::string_view &out) {
        if (!next('"'))
            return false;
        const size_t start = at;
        for (; at < text.size(); ++at) {
            const auto c = static_cast<unsigned char>(text[at]);
            if (c == '"') {
                out = text.substr(start, at - start);
                ++at;
                return true;
            }
            if (c == '\\' || c < 0x20 || c >= 0x7F)
                return false;
        }
        return false;
    };
    if (!next('{'))
        return false;
    skipSpace();
    if (at < text.size() && text[at] == '}') {
        ++at;
    } else {
        for (;;) {
            std::string_view key;
            std::string_view value;
            if (!plainText(key) || !next(':') || !plainText(value) || !entry(key, value))
                return false;
            if (next(','))
                continue;
            if (!next('}'))
                return false;
            break;
        }
    }
    skipSpace();
    return at == text.size();
}

// The object of a flat text (above), or no value. A key twice is left to the
// general parser too.
std::optional<Json> flatTextObject(std::string_view text)
{
    Json object = Json::object();
    auto &entries = *object.get_ptr<Json::object_t *>();
    // Room for every entry at once: an entry's key is const, so a growing
    // list copies the entries it holds instead of moving them. There is at
    // most one entry more than there are commas.
    entries.reserve(size_t(std::count(text.begin(), text.end(), ',')) + 1);
    const bool flat = walkFlatTextObject(text, [&](std::string_view key, std::string_view value) {
        return entries.emplace(std::string(key), Json(std::string(value))).second;
    });
    if (!flat)
        return std::nullopt;
    return object;
}

bool isObjectText(std::string_view text)
{
    // Whether a key comes twice does not matter here: the general parser
    // takes such an object too.
    if (walkFlatTextObject(text, [](std::string_view, std::string_view) { return true; }))
        return true;
    return Json::parse(text, nullptr, false).is_object();
}

const std::string &objectTextOf(const Json &value)
{
    if (!value.is_string())
        fail("expected the JSON text of an object");
    return value.get_ref<const std::string &>();
}

} // namespace

JsonReader::JsonReader(const Json &json)
    : _object(json.get_ptr<const Json::object_t *>())
{
    if (!_object)
        fail("expected an object");
}

const Json *JsonReader::find(std::string_view key) const
{
    // From the cursor to the end, then from the start up to the cursor.
    const auto entries = _object->begin();
    const size_t count = _object->size();
    size_t index = _cursor < count ? _cursor : 0;
    for (size_t step = 0; step < count; ++step) {
        const auto &entry = entries[std::ptrdiff_t(index)];
        const std::string &name = entry.first;
        if (name.size() == key.size() && sameBytes(name.data(), key.data(), key.size())) {
            _cursor = index + 1;
            return entry.second.is_null() ? nullptr : &entry.second;
        }
        if (++index == count)
            index = 0;
    }
    return nullptr;
}

const Json &JsonReader::required(std::string_view key) const
{
    const Json *value = find(key);
    if (!value)
        throw RecordError(std::string(key), "missing");
    return *value;
}

qint64 JsonReader::asInteger(const Json &value)
{
    // The parser gives every integer of at least 0 as unsigned; the pointer
    // to the signed kind is also given for an unsigned value, so it is asked
    // for second.
    if (const auto *number = value.get_ptr<const Json::number_unsigned_t *>()) {
        if (*number > quint64(std::numeric_limits<qint64>::max()))
            fail("integer out of range");
        return qint64(*number);
    }
    if (const auto *number = value.get_ptr<const Json::number_integer_t *>())
        return *number;
    fail("expected an integer");
}

namespace {

qint64 countIn(qint64 number)
{
    if (number < 0 || number > JsonReader::kMaxCount)
        fail("expected a count from 0 to 2147483647");
    return number;
}

} // namespace

qint64 JsonReader::asCount(const Json &value)
{
    return countIn(asInteger(value));
}

qint64 JsonReader::asCountOrText(const Json &value)
{
    return countIn(asIntOrText(value));
}

qint64 JsonReader::asNonNegative(const Json &value)
{
    const qint64 number = asInteger(value);
    if (number < 0)
        fail("expected an integer of at least 0");
    return number;
}

std::optional<qint64> JsonReader::wholeNumber(const Json &value)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(number);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float())
        return wholeNumber(value.get<double>());
    return std::nullopt;
}

std::optional<qint64> JsonReader::wholeNumber(double value)
{
    // 2^63 itself is a double but no qint64; every double below it in
    // magnitude that has no fraction converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (!std::isfinite(value) || value != std::trunc(value) || value >= limit || value < -limit)
        return std::nullopt;
    return qint64(value);
}

std::optional<qint64> JsonReader::wholeNumberIn(const Json &value, qint64 low, qint64 high)
{
    const std::optional<qint64> number = wholeNumber(value);
    if (!number || *number < low || *number > high)
        return std::nullopt;
    return number;
}

double JsonReader::asReal(const Json &value)
{
    if (!value.is_number_float())
        fail("expected a real number");
    return value.get<double>();
}

QString JsonReader::asText(const Json &value)
{
    const auto *text = value.get_ptr<const Json::string_t *>();
    if (!text)
        fail("expected a text");
    return toQString(*text);
}

qint64 JsonReader::asNonNegativeOrText(const Json &value)
{
    const qint64 number = asIntOrText(value);
    if (number < 0)
        fail("expected an integer of at least 0");
    return number;
}

QString JsonReader::shortened(QString text)
{
    if (text.size() <= kShortTextLength)
        return text;
    qsizetype length = kShortTextLength;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    text.truncate(length);
    return text;
}

QString JsonReader::asShortText(const Json &value)
{
    return shortened(asText(value));
}

bool JsonReader::asBool(const Json &value)
{
    if (!value.is_boolean())
        fail("expected a boolean");
    return value.get<bool>();
}

qint64 JsonReader::asIntOrText(const Json &value)
{
    if (value.is_string())
        return parsedText(value);
    if (!value.is_number_integer())
        fail("expected an integer or a text holding one");
    return asInteger(value);
}

qint64 JsonReader::asNumericText(const Json &value)
{
    if (!value.is_string())
        fail("expected a text holding a decimal integer");
    return parsedText(value);
}

Json JsonReader::asObjectText(const Json &value)
{
    std::optional<Json> decoded = decodedObjectText(objectTextOf(value));
    if (!decoded)
        fail("expected the JSON text of an object");
    return std::move(*decoded);
}

QByteArray JsonReader::asCheckedObjectText(const Json &value)
{
    const std::string &text = objectTextOf(value);
    if (!isObjectText(text))
        fail("expected the JSON text of an object");
    return QByteArray(text.data(), qsizetype(text.size()));
}

std::optional<Json> JsonReader::decodedObjectText(std::string_view text)
{
    if (std::optional<Json> flat = flatTextObject(text))
        return flat;
    Json decoded = Json::parse(text, nullptr, false);
    if (!decoded.is_object())
        return std::nullopt;
    return decoded;
}

void JsonReader::requireArray(const Json &value)
{
    if (!value.is_array())
        fail("expected an array");
}

namespace {

constexpr size_t kCacheLine = 64;

void fetchRange(const void *start, size_t bytes)
{
    const auto *at = static_cast<const char *>(start);
    for (size_t offset = 0; offset < bytes; offset += kCacheLine)
        __builtin_prefetch(at + offset);
}

const Json::object_t *objectAt(const Json::array_t &items, size_t index)
{
    return index < items.size() ? items[index].get_ptr<const Json::object_t *>() : nullptr;
}

} // namespace

void JsonReader::fetchAhead(const Json &array, size_t index)
{
    // A record of a long answer lies in memory the parse left long ago, one
    // allocation behind the other: the object, its entries, each text, each
    // inner object. Each stage below reads only what an earlier stage asked
    // for, so none of them waits for the memory; by the time a record is
    // read, its parts are in the cache.
    const auto &items = *array.get_ptr<const Json::array_t *>();
    if (const auto *object = objectAt(items, index + 8))
        __builtin_prefetch(object);
    if (const auto *object = objectAt(items, index + 4))
        fetchRange(object->data(), object->size() * sizeof(Json::object_t::value_type));
    if (const auto *object = objectAt(items, index + 2))
        for (const auto &entry : *object) {
            if (const auto *text = entry.second.get_ptr<const Json::string_t *>())
                __builtin_prefetch(text);
            else if (const auto *inner = entry.second.get_ptr<const Json::object_t *>())
                __builtin_prefetch(inner);
        }
    if (const auto *object = objectAt(items, index + 1))
        for (const auto &entry : *object) {
            if (const auto *text = entry.second.get_ptr<const Json::string_t *>())
                __builtin_prefetch(text->data());
            else if (const auto *inner = entry.second.get_ptr<const Json::object_t *>())
                fetchRange(inner->data(), inner->size() * sizeof(Json::object_t::value_type));
        }
}

std::string JsonReader::indexKey(size_t index)
{
    return '[' + std::to_string(index) + ']';
}

qint64 JsonReader::integer(std::string_view key) const
{
    return requiredValue(key, asInteger);
}

std::optional<qint64> JsonReader::optInteger(std::string_view key) const
{
    return optionalValue(key, asInteger);
}

qint64 JsonReader::integerOr(std::string_view key, qint64 fallback) const
{
    return optInteger(key).value_or(fallback);
}

qint64 JsonReader::count(std::string_view key) const
{
    return requiredValue(key, asCount);
}

std::optional<qint64> JsonReader::optCount(std::string_view key) const
{
    return optionalValue(key, asCount);
}

qint64 JsonReader::countOrText(std::string_view key) const
{
    return requiredValue(key, asCountOrText);
}

qint64 JsonReader::nonNegative(std::string_view key) const
{
    return requiredValue(key, asNonNegative);
}

std::optional<qint64> JsonReader::optNonNegative(std::string_view key) const
{
    return optionalValue(key, asNonNegative);
}

double JsonReader::real(std::string_view key) const
{
    return requiredValue(key, asReal);
}

std::optional<double> JsonReader::optReal(std::string_view key) const
{
    return optionalValue(key, asReal);
}

double JsonReader::realOrInteger(std::string_view key) const
{
    return requiredValue(key, [](const Json &value) {
        return value.is_number_integer() ? double(asInteger(value)) : asReal(value);
    });
}

QString JsonReader::text(std::string_view key) const
{
    return requiredValue(key, asText);
}

std::optional<QString> JsonReader::optText(std::string_view key) const
{
    return optionalValue(key, asText);
}

QString JsonReader::textOr(std::string_view key, const QString &fallback) const
{
    return optText(key).value_or(fallback);
}

QString JsonReader::shortText(std::string_view key) const
{
    return requiredValue(key, asShortText);
}

std::optional<QString> JsonReader::optShortText(std::string_view key) const
{
    return optionalValue(key, asShortText);
}

qint64 JsonReader::intOrText(std::string_view key) const
{
    return requiredValue(key, asIntOrText);
}

std::optional<qint64> JsonReader::optIntOrText(std::string_view key) const
{
    return optionalValue(key, asIntOrText);
}

std::optional<qint64> JsonReader::optIntOrLooseText(std::string_view key) const
{
    const auto loose = [](const Json &value) -> std::optional<qint64> {
        if (value.is_string())
            return DecimalText::toInteger(value.get_ref<const std::string &>());
        return asIntOrText(value);
    };
    return optionalValue(key, loose).value_or(std::nullopt);
}

qint64 JsonReader::numericText(std::string_view key) const
{
    return requiredValue(key, asNumericText);
}

std::optional<qint64> JsonReader::optNumericText(std::string_view key) const
{
    return optionalValue(key, asNumericText);
}

Json JsonReader::objectText(std::string_view key) const
{
    return requiredValue(key, asObjectText);
}

QByteArray JsonReader::checkedObjectText(std::string_view key) const
{
    return requiredValue(key, asCheckedObjectText);
}

std::optional<Json> JsonReader::optObject(std::string_view key) const
{
    return optionalValue(key, [](const Json &value) {
        if (!value.is_object())
            fail("expected an object");
        return value;
    });
}

} // namespace vantrel
