// No answer, however broken, makes a reader crash or fail in any other way
// than with a RecordError: every key at every depth of every full answer is
// removed or replaced by values of each kind, and answer texts are mangled.
#include "fixtures.h"

#include "model/record_error.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Every place in a value, as JSON pointers, the root first.
void collectPaths(const Json &value, const Json::json_pointer &at, std::vector<Json::json_pointer> &paths)
{
    // Added before descending, so a container precedes its contents and the first path is the
    // empty pointer of the root.
    paths.push_back(at);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectPaths(it.value(), at / it.key(), paths);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            collectPaths(value[i], at / i, paths);
    }
}

// Reads, and tells whether the read failed as it should.
::testing::AssertionResult readsOrRefuses(const test::ReaderCase &reader, const Json &json)
{
    // Both an accepted value and a RecordError count as success; another standard exception is
    // reported with the input that caused it. The RecordError handler has to come first, or the
    // general one could take its errors.
    try {
        reader.read(json);
    } catch (const RecordError &) {
    } catch (const std::exception &error) {
        return ::testing::AssertionFailure() << reader.name << " threw " << error.what() << " on " << json.dump();
    }
    return ::testing::AssertionSuccess();
}

class EveryReader : public testing::TestWithParam<test::ReaderCase>
{
};

// Shows that the unbroken answer is accepted; if it were refused, the mutations below could all
// pass without getting past that first error.
TEST_P(EveryReader, ReadsItsFullAnswer)
{
    EXPECT_NO_THROW(GetParam().read(GetParam().json));
}

TEST_P(EveryReader, RefusesOrReadsEveryMutation)
{
    const test::ReaderCase &reader = GetParam();
    // Besides the plain kinds there are texts that hold a number or JSON, the largest 64-bit
    // integer, and 30.0, a whole number of floating-point kind.
    const Json substitutes[] = {nullptr, 0, -1, 9223372036854775807LL, 1.5, 30.0, "", "x", "12", "{}", "[]",
                                Json::array(), Json::array({1}), Json::object(), true};

    std::vector<Json::json_pointer> paths;
    collectPaths(reader.json, Json::json_pointer(), paths);
    for (const Json::json_pointer &path : paths) {
        for (const Json &substitute : substitutes) {
            // Each change is made to a new copy, so mutations never add up. The empty path
            // replaces the whole answer.
            Json mutated = reader.json;
            mutated[path] = substitute;
            EXPECT_TRUE(readsOrRefuses(reader, mutated));
        }
        // The root has no parent to be erased from.
        if (!path.empty()) {
            Json removed = reader.json;
            // The parent's kind decides how to erase: by key in an object, by position in an
            // array, where the pointer's last part is a text and needs converting.
            const Json::json_pointer parent = path.parent_pointer();
            if (removed[parent].is_object())
                removed[parent].erase(path.back());
            else
                removed[parent].erase(std::stoul(path.back()));
            EXPECT_TRUE(readsOrRefuses(reader, removed));
        }
    }
}

TEST_P(EveryReader, SurvivesMangledAnswerTexts)
{
    const test::ReaderCase &reader = GetParam();
    const std::string text = reader.json.dump();
    // With a fixed seed mt19937 gives the same sequence on each run, so a failing round can be
    // repeated.
    std::mt19937 random(20240305);
    for (int round = 0; round < 300; ++round) {
        std::string mangled = text;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = random() % mangled.size();
            switch (random() % 3) {
            case 0:
                mangled[at] = char(random() % 128);
                break;
            case 1:
                // erase stops at the end of the text, so fewer characters than asked for may go.
                mangled.erase(at, 1 + random() % 8);
                break;
            default:
                mangled.insert(at, 1, "\"{}[],:0.e-\\"[random() % 12]);
                break;
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (mangled.empty())
                mangled.push_back('{');
        }
        // The last argument turns parse exceptions off: broken text gives a discarded value, and
        // only texts that still parse reach the reader.
        const Json parsed = Json::parse(mangled, nullptr, false);
        if (!parsed.is_discarded()) {
            EXPECT_TRUE(readsOrRefuses(reader, parsed));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Records, EveryReader, testing::ValuesIn(test::everyReader()),
                         [](const testing::TestParamInfo<test::ReaderCase> &info) { return info.param.name; });

} // namespace
} // namespace vantrel
