/*
 * Checks how Result<T>::fromJson turns an answer into a code, a message and optional data, given a
 * reader for the data. One test runs a table of answers and counts the reader's calls; the other
 * lets the reader throw. An answer that cannot be read has to come back as code "9999" without
 * data, not as an exception.
 */
#include "service/result.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace vantrel;
using Json = nlohmann::ordered_json;

namespace {

// A reader in the manner of the records': a strict integer "id".
struct Item
{
    qint64 id = 0;
    static Item fromJson(const Json &json)
    {
        // The type check is strict: 5.0 parses as a floating-point number and is refused although
        // it equals 5. The key is looked up with contains first, because [] on a const object
        // requires it to exist.
        if (!json.is_object() || !json.contains("id") || !json["id"].is_number_integer())
            throw std::invalid_argument("\"id\": expected an integer");
        return Item{json["id"].get<qint64>()};
    }
};

} // namespace

TEST(Result, ReadsTheEnvelope)
{
    int readerCalls = 0;
    const auto reader = [&](const Json &json) {
        ++readerCalls;
        return Item::fromJson(json);
    };
    const struct
    {
        const char *name;
        const char *answer;
        const char *code;
        const char *message;
        std::optional<qint64> id;
        // Stays 0 where the data is null or absent and where the envelope itself is refused.
        int readerCalls;
    } cases[] = {
        {"success with data", R"({"code":"0000","message":"ok","data":{"id":5}})", "0000", "ok", 5, 1},
        {"no message", R"({"code":"0000","data":{"id":5}})", "0000", "未知错误", 5, 1},
        {"null message", R"({"code":"1234","message":null})", "1234", "未知错误", std::nullopt, 0},
        {"null data", R"({"code":"0000","message":"ok","data":null})", "0000", "ok", std::nullopt, 0},
        {"no data", R"({"code":"0001","message":"请重新登录"})", "0001", "请重新登录", std::nullopt, 0},
        {"data the reader refuses", R"({"code":"0000","message":"ok","data":{"id":5.0}})", "9999",
         "数据读取失败，请重试", std::nullopt, 1},
        {"code not text", R"({"code":0,"message":"ok"})", "9999", "数据读取失败，请重试", std::nullopt, 0},
        {"no code", R"({"message":"ok","data":{"id":1}})", "9999", "数据读取失败，请重试", std::nullopt, 0},
        {"message not text", R"({"code":"0000","message":3})", "9999", "数据读取失败，请重试", std::nullopt, 0},
        {"a list, not an object", R"([{"code":"0000"}])", "9999", "数据读取失败，请重试", std::nullopt, 0},
    };
    for (const auto &c : cases) {
        // The reader and its counter are shared by the cases, so the count starts again for each.
        readerCalls = 0;
        const auto result = Result<Item>::fromJson(Json::parse(c.answer), reader);
        EXPECT_EQ(result.code, QString::fromUtf8(c.code)) << c.name;
        EXPECT_EQ(result.message, QString::fromUtf8(c.message)) << c.name;
        // Reduced to the id, as Item has no comparison of its own.
        EXPECT_EQ(result.data ? std::optional<qint64>(result.data->id) : std::nullopt, c.id) << c.name;
        EXPECT_EQ(readerCalls, c.readerCalls) << c.name;
    }
}

TEST(Result, AnyReaderFailureIsAFailedResult)
{
    const Json answer = Json::parse(R"({"code":"0000","data":[1,2]})");
    // The list has two elements, so at(5) throws the JSON library's own out_of_range exception.
    const auto listReader = [](const Json &json) { return json.at(5).get<int>(); }; // out of range
    const auto result = Result<int>::fromJson(answer, listReader);
    EXPECT_EQ(result.code, "9999");
    EXPECT_FALSE(result.data);

    // An int is not a std::exception, so a handler for that type alone would let it through.
    const auto thrower = [](const Json &) -> int { throw 42; };
    EXPECT_EQ(Result<int>::fromJson(answer, thrower).code, "9999");
}
