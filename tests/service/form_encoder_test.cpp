/*
 * Checks how JSON values become plain text and how that text becomes a form body. The first test
 * takes single values through the text form; the second covers percent-encoding of one component
 * and then a whole object joined into key=value pairs.
 */
#include "service/form_encoder.h"

#include <gtest/gtest.h>

using namespace vantrel;
using Json = nlohmann::ordered_json;

// A whole real keeps its fraction (1.0 gives "1.0", not "1"), strings inside a list stand without
// quotes, and an object comes out as compact JSON.
TEST(FormEncoder, TextFormsOfValues)
{
    const struct
    {
        const char *name;
        Json value;
        const char *text;
    } cases[] = {
        {"text", "a b", "a b"},
        {"integer", 42, "42"},
        {"negative", -7, "-7"},
        {"large integer", 1700000000000LL, "1700000000000"},
        {"whole real", 1.0, "1.0"},
        {"real", 0.25, "0.25"},
        {"true", true, "true"},
        {"false", false, "false"},
        {"null", nullptr, "null"},
        {"list", Json::array({3, 4}), "[3, 4]"},
        {"mixed list", Json::array({"a", 1.5, nullptr, Json::array({true})}), "[a, 1.5, null, [true]]"},
        {"empty list", Json::array(), "[]"},
        {"object", Json{{"k", 1}}, "{\"k\":1}"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormEncoder::textForm(c.value), QString::fromUtf8(c.text)) << c.name;
}

TEST(FormEncoder, ComponentsAndBodies)
{
    EXPECT_EQ(FormEncoder::encodeComponent("a b&c=d+e/中"), "a+b%26c%3Dd%2Be%2F%E4%B8%AD");
    EXPECT_EQ(FormEncoder::encodeComponent("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(FormEncoder::encodeComponent("%?#\n"), "%25%3F%23%0A");

    // ordered_json keeps insertion order, and the expected string relies on it.
    Json body = Json::object();
    body["title"] = "婚纱 A&B";
    body["pid"] = 12;
    body["ratio"] = 2.0;
    body["ids"] = "12,15";
    body["keyword"] = nullptr;
    body["open"] = true;
    body["key with space"] = "x=y";
    EXPECT_EQ(FormEncoder::encode(body),
              "title=%E5%A9%9A%E7%BA%B1+A%26B&pid=12&ratio=2.0&ids=12%2C15&keyword=null&open=true"
              "&key+with+space=x%3Dy");

    // An empty object and a non-object both give an empty body.
    EXPECT_EQ(FormEncoder::encode(Json::object()), "");
    EXPECT_EQ(FormEncoder::encode(Json::array({1})), "");
}
