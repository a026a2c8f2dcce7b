#include "model/json_reader.h"
#include "model/mobile_num_prefix.h"
#include "model/record_error.h"
#include "service/answer_elements.h"

#include <QByteArray>
#include <QStringList>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

using namespace vantrel;

namespace {

// What a list rule makes of a body: "none" for no object, the answer with
// its data left out, then the prefixes read, "no data", or the failing path.
std::string readWhole(const std::string &body)
{
    Json answer = Json::parse(body, nullptr, false);
    if (answer.is_discarded() || !answer.is_object())
        return "none";
    const auto data = answer.find("data");
    std::string read = "no data";
    if (data != answer.end() && !data->is_null()) {
        try {
            QStringList prefixes;
            for (const MobileNumPrefix &p : JsonReader::listOf<MobileNumPrefix>(*data))
                prefixes << p.prefix;
            read = prefixes.join(QLatin1Char(',')).toStdString();
        } catch (const RecordError &error) {
            read = "error " + error.keyPath().toStdString();
        }
        if (data->is_array())
            *data = Json::array();
    }
    return answer.dump() + " " + read;
}

std::string readStreamed(const std::string &body)
{
    RecordElements<MobileNumPrefix> elements;
    std::optional<Json> answer = parseAnswerObject(QByteArray::fromStdString(body), &elements);
    if (!answer)
        return "none";
    const auto data = answer->find("data");
    std::string read = "no data";
    if (data != answer->end() && !data->is_null()) {
        try {
            QStringList prefixes;
            for (const MobileNumPrefix &p : elements.take(*data))
                prefixes << p.prefix;
            read = prefixes.join(QLatin1Char(',')).toStdString();
        } catch (const RecordError &error) {
            read = "error " + error.keyPath().toStdString();
        }
    }
    return answer->dump() + " " + read;
}

struct BodyCase
{
    const char *body;
    const char *read; // what the rule reads from the data
};

const BodyCase kBodies[] = {
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"},{"prefix":"852","name":"b"}]})", "86,852"},
    {R"({"data":[{"prefix":"86","name":"a"}],"message":"成功","code":"0000"})", "86"},
    {R"({"code":"0000","data":[]})", ""},
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"},{"name":"b"}]})", "error [1].prefix"},
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"},1]})", "error [1]"},
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"},null]})", "error [1]"},
    {R"({"code":"0000","data":[[{"prefix":"86","name":"a"}]]})", "error [0]"},
    {R"({"code":"0000","data":[{"prefix":"8\u0036","name":"中","x":{"data":[1,{"data":[]}]},"y":[[1],[2,{"data":3}]]},{"prefix":"1","name":"b"}]})",
     "86,1"},
    {R"({"code":"0000","data":null})", "no data"},
    {R"({"code":"0000"})", "no data"},
    {R"({"code":"0000","data":{"prefix":"86","name":"a"}})", "error "},
    {R"({"code":"0000","data":5})", "error "},
    {R"({"code":"0000","page":{"data":[{"prefix":"86","name":"a"}]},"data":[{"prefix":"1","name":"b"}]})", "1"},
    // A key given twice: the later value stands.
    {R"({"data":[{"prefix":"1","name":"x"}],"code":"0000","data":[{"prefix":"2","name":"y"}]})", "2"},
    {R"({"data":[{"prefix":"1","name":"x"}],"code":"0000","data":5})", "error "},
    {R"({"data":[{"name":"x"}],"code":"0000","data":[{"prefix":"2","name":"y"}]})", "2"},
    {R"({"data":5,"code":"0000","data":[{"prefix":"2","name":"y"}]})", "2"},
    // No object: nothing is read.
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"}],)", nullptr},
    {R"({"code":"0000","data":[{"prefix":"86","name":"a"}]} x)", nullptr},
    {R"([{"prefix":"86","name":"a"}])", nullptr},
    {R"("text")", nullptr},
    {"", nullptr},
};

} // namespace

// The records made while the answer is parsed are the records the whole
// parsed answer gives, its other keys are kept as they came, and a failing
// element is named as the list reader names it.
TEST(AnswerElements, ReadAsTheWholeAnswerIsRead)
{
    for (const BodyCase &c : kBodies) {
        SCOPED_TRACE(c.body);
        const std::string streamed = readStreamed(c.body);
        EXPECT_EQ(streamed, readWhole(c.body));
        if (!c.read) {
            EXPECT_EQ(streamed, "none");
            continue;
        }
        EXPECT_EQ(streamed.substr(streamed.find(' ') + 1), c.read);
    }
}

// Without a reader of elements the answer is kept whole.
TEST(AnswerElements, WithoutAReaderTheListIsKept)
{
    const std::string body = R"({"code":"0000","data":[{"prefix":"86","name":"a"}],"data2":[1]})";
    const std::optional<Json> answer = parseAnswerObject(QByteArray::fromStdString(body), nullptr);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->dump(), Json::parse(body).dump());
}
