// The value kinds and presences of record keys, in one table over all kinds,
// and how errors name the failing key from the outermost record.
#include "fixtures.h"

#include "model/json_reader.h"
#include "model/photog.h"
#include "model/plan.h"
#include "model/project.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace vantrel {
namespace {

// The overloads of this name turn a read value of any kind into a string, so accessors with
// different return types fit one table and one comparison.
std::string shown(qint64 value)
{
    return std::to_string(value);
}

// QString::number keeps six significant digits and drops trailing zeros, so 1000.0 shows as 1000
// and 30.25 as 30.25. An expected real with more digits than that would show rounded.
std::string shown(double value)
{
    return QString::number(value).toStdString();
}

// The quotes keep a read text apart from a number: the text 5 shows with quotes, the number 5
// without, and an empty text as two quotes.
std::string shown(const QString &value)
{
    return '"' + value.toStdString() + '"';
}

// dump() without an indent writes no spaces, so an expected object in the table must be written
// compactly.
std::string shown(const Json &value)
{
    return value.dump();
}

// Unwraps the value and picks the overload for its type. The four plain overloads must stay above
// this template, because argument-dependent lookup does not search this namespace for qint64,
// double, QString or Json. An empty optional shows as an unquoted word, which no read text can
// equal.
template <class Value> std::string shown(const std::optional<Value> &value)
{
    return value ? shown(*value) : "absent";
}

using Access = std::function<std::string(const JsonReader &)>;

// Maps the name used in a table row to the call it stands for. The map is built once, on first
// use, and the accessors read the value stored under "k".
const std::map<std::string, Access> &accessors()
{
    // Three entries differ from the rest. "wholeNumber" is a static conversion of a value, not of
    // a key, so it fetches the copy of "k" inside "box". "shortTextSize" reports a length, cast to
    // qint64 to select the integer overload. "checkedObjectText" skips the quoting, so its
    // expected text is compared as it stands.
    static const std::map<std::string, Access> table = {
        {"integer", [](const JsonReader &r) { return shown(r.integer("k")); }},
        {"optInteger", [](const JsonReader &r) { return shown(r.optInteger("k")); }},
        {"integerOr", [](const JsonReader &r) { return shown(r.integerOr("k", 7)); }},
        {"real", [](const JsonReader &r) { return shown(r.real("k")); }},
        {"optReal", [](const JsonReader &r) { return shown(r.optReal("k")); }},
        {"realOrInteger", [](const JsonReader &r) { return shown(r.realOrInteger("k")); }},
        {"text", [](const JsonReader &r) { return shown(r.text("k")); }},
        {"optText", [](const JsonReader &r) { return shown(r.optText("k")); }},
        {"textOr", [](const JsonReader &r) { return shown(r.textOr("k", QStringLiteral("d"))); }},
        {"intOrText", [](const JsonReader &r) { return shown(r.intOrText("k")); }},
        {"optIntOrText", [](const JsonReader &r) { return shown(r.optIntOrText("k")); }},
        {"optIntOrLooseText", [](const JsonReader &r) { return shown(r.optIntOrLooseText("k")); }},
        {"numericText", [](const JsonReader &r) { return shown(r.numericText("k")); }},
        {"optNumericText", [](const JsonReader &r) { return shown(r.optNumericText("k")); }},
        {"count", [](const JsonReader &r) { return shown(r.count("k")); }},
        {"optCount", [](const JsonReader &r) { return shown(r.optCount("k")); }},
        {"countOrText", [](const JsonReader &r) { return shown(r.countOrText("k")); }},
        {"nonNegative", [](const JsonReader &r) { return shown(r.nonNegative("k")); }},
        {"optNonNegative", [](const JsonReader &r) { return shown(r.optNonNegative("k")); }},
        {"shortTextSize", [](const JsonReader &r) { return shown(qint64(r.shortText("k").size())); }},
        {"optShortText", [](const JsonReader &r) { return shown(r.optShortText("k")); }},
        {"wholeNumber", [](const JsonReader &r) { return shown(JsonReader::wholeNumber(*r.optObject("box")->find("k"))); }},
        {"objectText", [](const JsonReader &r) { return shown(r.objectText("k")); }},
        {"checkedObjectText", [](const JsonReader &r) { return r.checkedObjectText("k").toStdString(); }},
        {"optObject", [](const JsonReader &r) { return shown(r.optObject("k")); }},
    };
    return table;
}

struct KindCase
{
    // Must be a name in accessors(), since the lookup throws on any other.
    const char *kind;
    const char *value; // the JSON text of "k"'s value; nullptr: the key is missing
    const char *expected; // the value read, or "error"
};

// The limits are chosen around 64 bits. 9223372036854775808 is one above the largest qint64 and
// would turn negative if it were merely cast. As a double, 9.223372036854775807e18 rounds up to
// that same 2^63 and is therefore no value, while -9.223372036854775808e18 is exactly the smallest
// qint64 and is read.
const KindCase kindCases[] = {
    // integer: written without fraction or exponent, within 64 bits
    {"integer", "5", "5"},
    {"integer", "-1", "-1"},
    {"integer", "9223372036854775807", "9223372036854775807"},
    {"integer", "9223372036854775808", "error"},
    {"integer", "5.0", "error"},
    {"integer", "1e3", "error"},
    {"integer", "\"5\"", "error"},
    {"integer", "true", "error"},
    {"integer", "null", "error"},
    {"integer", nullptr, "error"},
    {"optInteger", nullptr, "absent"},
    {"optInteger", "null", "absent"},
    {"optInteger", "12", "12"},
    {"optInteger", "12.5", "error"},
    {"integerOr", nullptr, "7"},
    {"integerOr", "null", "7"},
    {"integerOr", "0", "0"},
    {"integerOr", "\"3\"", "error"},
    // real: written with a fraction or an exponent
    {"real", "30.5", "30.5"},
    {"real", "1e3", "1000"},
    {"real", "30", "error"},
    {"real", "\"30.5\"", "error"},
    {"optReal", "null", "absent"},
    {"optReal", "2", "error"},
    {"realOrInteger", "30", "30"},
    {"realOrInteger", "30.25", "30.25"},
    {"realOrInteger", "\"30\"", "error"},
    {"realOrInteger", nullptr, "error"},
    // text
    {"text", "\"照片\"", "\"照片\""},
    {"text", "\"\"", "\"\""},
    {"text", "5", "error"},
    {"text", "null", "error"},
    {"optText", nullptr, "absent"},
    {"optText", "[\"a\"]", "error"},
    {"textOr", nullptr, "\"d\""},
    {"textOr", "\"x\"", "\"x\""},
    // integer or numeric text
    {"intOrText", "12", "12"},
    {"intOrText", "\"12\"", "12"},
    {"intOrText", "\"-12\"", "-12"},
    {"intOrText", "\"+12\"", "12"},
    {"intOrText", "\"17:00\"", "error"},
    {"intOrText", "\"\"", "error"},
    {"intOrText", "\" 12\"", "error"},
    {"intOrText", "\"+-12\"", "error"},
    {"intOrText", "\"99999999999999999999\"", "error"},
    {"intOrText", "12.0", "error"},
    {"intOrText", nullptr, "error"},
    {"optIntOrText", nullptr, "absent"},
    {"optIntOrText", "\"1700000000000\"", "1700000000000"},
    {"optIntOrText", "{}", "error"},
    // an unreadable text is no value, other kinds still fail
    {"optIntOrLooseText", "\"abc\"", "absent"},
    {"optIntOrLooseText", "\"42\"", "42"},
    {"optIntOrLooseText", "42", "42"},
    {"optIntOrLooseText", "null", "absent"},
    {"optIntOrLooseText", "4.2", "error"},
    {"optIntOrLooseText", "true", "error"},
    // numeric text only
    {"numericText", "\"12\"", "12"},
    {"numericText", "12", "error"},
    {"numericText", "\"1.5\"", "error"},
    {"optNumericText", nullptr, "absent"},
    {"optNumericText", "12", "error"},
    // a count: an integer from 0 to the largest int, which every screen draws
    {"count", "3", "3"},
    {"count", "\"3\"", "error"},
    {"count", "0", "0"},
    {"count", "2147483647", "2147483647"},
    {"count", "2147483648", "error"},
    {"count", "-2147483648", "error"},
    {"count", "0.5", "error"},
    {"count", "2.0", "error"},
    {"count", "-1", "error"},
    {"count", "1e308", "error"},
    {"count", "9223372036854775808", "error"},
    {"count", "18446744073709551615", "error"},
    {"count", nullptr, "error"},
    {"optCount", "null", "absent"},
    {"optCount", "-2", "error"},
    {"optCount", "{}", "error"},
    // the same, also written as a text
    {"countOrText", "\"3\"", "3"},
    {"countOrText", "3", "3"},
    {"countOrText", "\"-2\"", "error"},
    {"countOrText", "\"2147483648\"", "error"},
    // a size or an amount of money: an integer of at least 0
    {"nonNegative", "9223372036854775807", "9223372036854775807"},
    {"nonNegative", "0", "0"},
    {"nonNegative", "-1", "error"},
    {"nonNegative", "1.5", "error"},
    {"nonNegative", "\"5\"", "error"},
    {"optNonNegative", "null", "absent"},
    {"optNonNegative", "-5", "error"},
    // a title or a name: cut to 100 characters, never inside a surrogate pair
    {"shortTextSize", "\"abc\"", "3"},
    {"optShortText", "\"小王\"", "\"小王\""},
    {"optShortText", "7", "error"},
    {"optShortText", "{}", "error"},
    {"optShortText", nullptr, "absent"},
    // the checked conversion of a value read in place: no value, never a wrapped one
    {"wholeNumber", "42", "42"},
    {"wholeNumber", "-42", "-42"},
    {"wholeNumber", "30.0", "30"},
    {"wholeNumber", "0.5", "absent"},
    {"wholeNumber", "1e308", "absent"},
    {"wholeNumber", "-1e308", "absent"},
    {"wholeNumber", "9223372036854775807", "9223372036854775807"},
    {"wholeNumber", "9223372036854775808", "absent"},
    {"wholeNumber", "9.223372036854775807e18", "absent"},
    {"wholeNumber", "-9.223372036854775808e18", "-9223372036854775808"},
    {"wholeNumber", "\"5\"", "absent"},
    {"wholeNumber", "true", "absent"},
    // the JSON text of an object
    {"objectText", "\"{\\\"Model\\\":\\\"X\\\"}\"", "{\"Model\":\"X\"}"},
    {"objectText", "\"{}\"", "{}"},
    {"objectText", "\"[1]\"", "error"},
    {"objectText", "\"not json\"", "error"},
    {"objectText", "{\"Model\":\"X\"}", "error"},
    {"objectText", nullptr, "error"},
    // the same check, the text kept as it came
    {"checkedObjectText", "\" {\\\"Model\\\": \\\"X\\\"} \"", " {\"Model\": \"X\"} "},
    {"checkedObjectText", "\"{}\"", "{}"},
    {"checkedObjectText", "\"[1]\"", "error"},
    {"checkedObjectText", "\"not json\"", "error"},
    {"checkedObjectText", "{\"Model\":\"X\"}", "error"},
    {"checkedObjectText", nullptr, "error"},
    // an object kept as it came
    {"optObject", "{\"a\":[1,2.5]}", "{\"a\":[1,2.5]}"},
    {"optObject", "[]", "error"},
    {"optObject", "null", "absent"},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// KindCase. The null check matters because streaming a null char pointer is undefined.
void PrintTo(const KindCase &c, std::ostream *out)
{
    *out << c.kind << " of " << (c.value ? c.value : "<missing>");
}

class KindsAndPresences : public testing::TestWithParam<KindCase>
{
};

// Builds a record around the row's value, runs the accessor the row names, and compares either the
// shown result or the key path of the error. An exception other than RecordError is not caught
// here and fails the test.
TEST_P(KindsAndPresences, ReadsOrNamesTheKey)
{
    const KindCase &c = GetParam();
    // The unrelated key keeps the record non-empty, so a row without a value tests a missing key
    // and not an empty object.
    Json object = Json::parse(R"({"other": 1})");
    // Without a value neither "k" nor "box" exists. A "wholeNumber" row must therefore have a
    // value, as its accessor dereferences "box" unchecked.
    if (c.value) {
        // Parsing the text, instead of building a value in C++, lets the spelling decide the
        // number's kind: 5 becomes an integer, 5.0 and 1e3 become floating-point values.
        object["k"] = Json::parse(c.value);
        object["box"] = Json::object({{"k", object["k"]}});
    }
    const JsonReader reader(object);
    const Access &access = accessors().at(c.kind);

    // The conversion to std::string compares characters; two char pointers would be compared by
    // address.
    if (std::string(c.expected) == "error") {
        try {
            const std::string value = access(reader);
            // Reached only when the accessor returned, so the message shows what was wrongly
            // accepted. FAIL also leaves the test.
            FAIL() << "read " << value;
        } catch (const RecordError &error) {
            // The bare "k" shows that a key of the outermost record gets no prefix.
            EXPECT_EQ(error.keyPath(), QStringLiteral("k")) << error.what();
        }
    } else {
        EXPECT_EQ(access(reader), c.expected);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKinds, KindsAndPresences, testing::ValuesIn(kindCases),
                         [](const testing::TestParamInfo<KindCase> &info) {
                             // Kinds repeat in the table and test names must be unique, so the row
                             // index is appended: the first "optInteger" row becomes
                             // optInteger_10. Inserting a row renumbers those after it.
                             return std::string(info.param.kind) + "_" + std::to_string(info.index);
                         });

// Returns the key path of the RecordError that the read throws. A read that succeeds gives
// "<read>", which must differ from the empty path, because an empty path is a real result: a
// failure of the outermost value itself.
QString failingPath(const std::function<void()> &read)
{
    try {
        read();
    } catch (const RecordError &error) {
        return error.keyPath();
    }
    return QStringLiteral("<read>");
}

// JSON has no spelling for NaN or infinity, so these values cannot come from the table above and
// are passed in directly. Casting them to an integer would be undefined behaviour.
TEST(ValueKinds, WholeNumbersOfDoublesAreCheckedNotCast)
{
    EXPECT_EQ(JsonReader::wholeNumber(std::nan("")), std::nullopt);
    EXPECT_EQ(JsonReader::wholeNumber(std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(JsonReader::wholeNumber(-std::numeric_limits<double>::infinity()), std::nullopt);
    EXPECT_EQ(JsonReader::wholeNumber(-0.0), 0);
    // 5 is a whole number but lies outside 1 to 3, so it gives no value. The next check shows that
    // the upper bound is included and that 3.0 counts as whole.
    EXPECT_EQ(JsonReader::wholeNumberIn(Json(5), 1, 3), std::nullopt);
    EXPECT_EQ(JsonReader::wholeNumberIn(Json(3.0), 1, 3), 3);
}

// Breaks one place at a time in a full answer and checks the path: a dot joins nested keys, and a
// zero-based index in brackets marks a list element.
TEST(RecordErrors, NameTheKeyFromTheOutermostRecord)
{
    Json project = test::projectJson();
    project["staff"].erase("id");
    EXPECT_EQ(failingPath([&] { Project::fromJson(project); }), "staff.id");

    // Starts again from a full answer; otherwise the missing "staff.id" could be reported in place
    // of the bad tag.
    project = test::projectJson();
    project["tagsNew"][1] = 3;
    EXPECT_EQ(failingPath([&] { Project::fromJson(project); }), "tagsNew[1]");

    Json plan = test::planJson();
    // The key is present but its number has a fraction, so the path runs through an object, a list
    // element and a key.
    plan["customer"]["extFields"][0]["id"] = 4.5;
    EXPECT_EQ(failingPath([&] { Plan::fromJson(plan); }), "customer.extFields[0].id");

    plan = test::planJson();
    // The list itself has the wrong kind, so the path ends at its key and has no index.
    plan["participants"] = Json::object();
    EXPECT_EQ(failingPath([&] { Plan::fromJson(plan); }), "participants");
}

// null is refused here too, although null under an optional key reads as absent: a record itself
// has no absent state.
TEST(RecordErrors, ANonObjectFailsWithoutAKey)
{
    for (const char *text : {"[]", "5", "\"x\"", "null"}) {
        EXPECT_EQ(failingPath([&] { Photog::fromJson(Json::parse(text)); }), "") << text;
    }
}

// A record's texts come as the backend wrote them, but for the characters
// that reorder or hide what the user reads; the cases put such a character
// at the head, inside and at the tail of a text, around each eight bytes.
TEST(RecordTexts, KeepEverythingButWhatReordersOrHidesText)
{
    struct Case
    {
        const char *name;
        std::string text;
        QString shown;
    };
    // The first control is followed by a separate literal because a \x escape takes in all hex
    // digits after it, and "def" would become part of it. DEL is byte 16, the end of the second
    // eight, and \x02 is byte 18, in the rest after two full eights. The bytes c2 85 are U+0085 in
    // UTF-8. U+200D stays because it joins emoji, while U+200B is dropped.
    const Case cases[] = {
        {"empty", "", QString()},
        {"short ASCII", "IMG_7.JPG", QStringLiteral("IMG_7.JPG")},
        {"long ASCII", "https://cdn/d-6000x4000-123.jpg?v=2", QStringLiteral("https://cdn/d-6000x4000-123.jpg?v=2")},
        {"a control in the first bytes", "abc\x01" "defghij", QStringLiteral("abcdefghij")},
        {"a control at the eighth byte", "abcdefg\x1bhij", QStringLiteral("abcdefghij")},
        {"DEL in the second eight", "abcdefghijklmno\x7f", QStringLiteral("abcdefghijklmno")},
        {"a control in the last bytes", "0123456789abcdefg\x02", QStringLiteral("0123456789abcdefg")},
        {"lines and tabs", "line one\nline two\tend\r\n", QStringLiteral("line one\nline two\tend\r\n")},
        {"Chinese", "王女士 亲子写真", QStringLiteral("王女士 亲子写真")},
        {"a direction override", "abcdefgh\u202eevil.exe", QStringLiteral("abcdefghevil.exe")},
        {"a C1 control", "\xc2\x85next", QStringLiteral("next")},
        {"a zero-width space", "zero\u200bwidth", QStringLiteral("zerowidth")},
        {"an emoji joiner", "\U0001F468\u200d\U0001F467", QString::fromUtf8("\U0001F468\u200d\U0001F467")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The same text is read as a bare value and under a key, and both ways have to clean it
        // alike.
        EXPECT_EQ(JsonReader::asText(Json(c.text)), c.shown);
        EXPECT_EQ(JsonReader(Json{{"remark", c.text}}).text("remark"), c.shown);
    }
}

TEST(RecordReading, IgnoresUnknownKeysAndKeyOrder)
{
    const Json inOrder = test::photogJson();
    Json reversed = Json::object();
    // Inserting from last to first reverses the order only because Json keeps insertion order;
    // with a sorted map both objects would be the same and the test would prove nothing.
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it)
        reversed[it.key()] = it.value();
    // Unknown keys get a nested value and a null, so neither shape may disturb the reading.
    reversed["somethingNew"] = Json::parse(R"({"x": [1, 2]})");
    reversed["anotherOne"] = nullptr;

    // Comparing the written records covers all that toJson writes, without listing fields here.
    EXPECT_EQ(Photog::fromJson(reversed).toJson().dump(), Photog::fromJson(inOrder).toJson().dump());
}

TEST(RecordLists, ReadEveryElementInOrderOrFailWhole)
{
    // The first tag has no "count", so the list also shows that this key may be missing.
    const Json tags = Json::parse(R"([{"name": "a"}, {"name": "b", "count": 2}])");
    const QList<ProjectSettingTag> read = JsonReader::listOf<ProjectSettingTag>(tags);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[0].name, "a");
    EXPECT_EQ(read[1].count, 2);

    EXPECT_TRUE(JsonReader::listOf<ProjectSettingTag>(Json::array()).isEmpty());
    // Three levels of failure follow: an element that is no object gives its index, an object
    // without a name gives index and key, and a value that is no list gives the empty path.
    EXPECT_EQ(failingPath([] { JsonReader::listOf<ProjectSettingTag>(Json::parse(R"([{"name": "a"}, 1])")); }),
              "[1]");
    EXPECT_EQ(failingPath([] { JsonReader::listOf<ProjectSettingTag>(Json::parse(R"([{"name": "a"}, {}])")); }),
              "[1].name");
    EXPECT_EQ(failingPath([] { JsonReader::listOf<ProjectSettingTag>(Json::parse(R"({"name": "a"})")); }), "");
}

TEST(RecordReading, FindsAKeyOnlyByItsWholeName)
{
    // For every length of key, a key that differs in one byte, wherever that
    // byte lies, is another key.
    for (size_t length = 1; length <= 20; ++length) {
        // For length 3 and position 1 the object holds "kxk" and "kkkk" while "kkk" is looked up.
        const std::string key(length, 'k');
        for (size_t at = 0; at < length; ++at) {
            std::string nearMiss = key;
            nearMiss[at] = 'x';
            Json object = Json::object();
            object[nearMiss] = 1;
            // One byte longer than the wanted key, so a comparison that stops at the wanted length
            // would read 3 where the key is absent.
            object[key + "k"] = 3;
            EXPECT_FALSE(JsonReader(object).optInteger(key)) << key << " at " << at;
            // Added after both near misses, so the lookup has to pass them and still return 2.
            object[key] = 2;
            EXPECT_EQ(JsonReader(object).integer(key), 2) << key << " at " << at;
        }
    }
}

TEST(RecordLists, ALongListIsReadWholeAndFailsAtItsBadElement)
{
    Json tags = Json::array();
    for (int i = 0; i < 40; ++i)
        tags.push_back({{"name", "tag " + std::to_string(i)}, {"count", i}});
    const QList<ProjectSettingTag> read = JsonReader::listOf<ProjectSettingTag>(tags);
    ASSERT_EQ(read.size(), 40);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(read[i].name, QStringLiteral("tag %1").arg(i));

    // null is among the bad elements: inside a list it is an error and is not skipped.
    for (const Json &bad : {Json(7), Json("text"), Json::array(), Json(nullptr)}) {
        // A fresh copy each time leaves element 33 as the only bad one, with good elements on both
        // sides of it.
        Json withBad = tags;
        withBad[33] = bad;
        EXPECT_EQ(failingPath([&] { JsonReader::listOf<ProjectSettingTag>(withBad); }), "[33]") << bad.dump();
    }
}

TEST(RecordLists, PresenceOfAnArrayKey)
{
    // "tagsNew" is empty when absent; the plan's participants stay absent.
    EXPECT_TRUE(Project::fromJson(test::without(test::projectJson(), "tagsNew")).tagsNew.isEmpty());
    // An explicit null list reads like a missing one.
    EXPECT_TRUE(Project::fromJson(test::with(test::projectJson(), "groupTags", nullptr)).groupTags.isEmpty());
    EXPECT_FALSE(Plan::fromJson(test::without(test::planJson(), "participants")).participants.has_value());
    EXPECT_FALSE(Plan::fromJson(test::with(test::planJson(), "participants", nullptr)).participants.has_value());
    // An empty list is still a value, so for participants "none" and "not told" remain two states.
    EXPECT_TRUE(Plan::fromJson(test::with(test::planJson(), "participants", Json::array())).participants.has_value());
}

TEST(ValueKinds, TheDataOfAnAnswer)
{
    EXPECT_EQ(JsonReader::asInteger(Json::parse("42")), 42);
    // asInteger goes by the number's kind, so 42.0 is refused, whereas wholeNumber above takes
    // 30.0 as 30.
    EXPECT_THROW(JsonReader::asInteger(Json::parse("42.0")), RecordError);
    EXPECT_TRUE(JsonReader::asBool(Json::parse("true")));
    EXPECT_THROW(JsonReader::asBool(Json::parse("1")), RecordError);
    EXPECT_EQ(JsonReader::asText(Json::parse("\"ok\"")), "ok");
    EXPECT_EQ(JsonReader::asNumericText(Json::parse("\"-3\"")), -3);
    EXPECT_EQ(JsonReader::asReal(Json::parse("0.25")), 0.25);
}

} // namespace
} // namespace vantrel
