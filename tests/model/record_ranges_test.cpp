// Values outside their kind's range are refused or cut where the record is
// read, never handed to a screen as they came: a count below 0 or beyond
// what a screen draws as a number, a negative size or amount of money, a
// title or a name of 100,000 characters.
#include "fixtures.h"

#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/json_reader.h"
#include "model/project_group_tag.h"
#include "model/record_error.h"
#include "model/staff.h"
#include "model/teaching_video.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vantrel {
namespace {

// Every place in a full answer whose key is one of `keys` and whose value
// is an integer, as JSON pointers.
void integersUnder(const Json &value, const Json::json_pointer &at, const std::set<std::string> &keys,
                   std::vector<Json::json_pointer> &found)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (keys.count(it.key()) && it.value().is_number_integer())
                found.push_back(at / it.key());
            integersUnder(it.value(), at / it.key(), keys, found);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            integersUnder(value[i], at / i, keys, found);
    }
}

bool refuses(const test::ReaderCase &reader, const Json &json)
{
    try {
        reader.read(json);
    } catch (const RecordError &) {
        return true;
    }
    return false;
}

struct RangeCase
{
    const char *name;
    std::set<std::string> keys;
    std::vector<Json> refused;
    std::vector<Json> taken;
};

TEST(RecordRanges, NumbersOutsideTheirRangeFailTheRead)
{
    const RangeCase cases[] = {
        {"counts",
         {"count", "photoCount", "draftCount", "finalCount", "readCount", "customerCount", "enterCount", "unenterCount",
          "newUnenterCount", "consumeCustomerCount", "consumeCount", "newCustomerCountYesterday", "trailerPhotoCount",
          "draftPhotoCount", "draftPhotoSelectCount", "finalPhotoCount", "projectCount", "groupProjectCount",
          "fastProjectCount", "permissionCount", "staffCount", "countSummary", "basicServiceNum", "negativeDnCount"},
         {-1, Json(-2147483648LL), Json(2147483648LL)},
         {0, 2147483647}},
        {"sizes and money",
         {"size", "storage", "storageUsed", "amount", "refundAmount", "price", "income", "withdraw", "consumeAmount",
          "amountSummary"},
         {-1},
         {0}},
    };
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        int checked = 0;
        for (const test::ReaderCase &reader : test::everyReader()) {
            std::vector<Json::json_pointer> paths;
            integersUnder(reader.json, Json::json_pointer(), c.keys, paths);
            for (const Json::json_pointer &path : paths) {
                for (const Json &value : c.refused) {
                    Json changed = reader.json;
                    changed[path] = value;
                    // A key the record does not read is no concern of it.
                    if (!refuses(reader, changed) && refuses(reader, [&] {
                            Json other = reader.json;
                            other[path] = Json::object();
                            return other;
                        }()))
                        ADD_FAILURE() << reader.name << " takes " << value.dump() << " at " << path.to_string();
                    ++checked;
                }
                for (const Json &value : c.taken) {
                    Json changed = reader.json;
                    changed[path] = value;
                    EXPECT_FALSE(refuses(reader, changed)) << reader.name << " refuses " << value.dump() << " at "
                                                           << path.to_string();
                }
            }
        }
        EXPECT_GT(checked, 0);
    }
}

TEST(RecordRanges, TitlesAndNamesAreCutWhereTheyAreRead)
{
    const std::string huge(100000, 'x');
    const struct
    {
        const char *name;
        std::function<QString()> read;
    } cases[] = {
        {"a tutorial's title",
         [&] {
             return TeachingVideo::fromJson(Json{{"id", 1}, {"groupTitle", "入门"}, {"title", huge}, {"cover", "c"},
                                                 {"url", "u"}, {"orderNum", 1}})
                 .title;
         }},
        {"a consumption record's title",
         [&] { return CustomerConsumeRecord::fromJson(test::with(test::consumeRecordJson(), "title", huge)).title.value(); }},
        {"a project tag's title",
         [&] { return ProjectGroupTag::fromJson(test::with(test::projectGroupTagJson(), "title", huge)).title; }},
        {"a customer's name", [&] { return Customer::fromJson(test::with(test::customerJson(), "nickname", huge)).nickname; }},
        {"a member's phone", [&] { return Staff::fromJson(test::with(test::staffJson(), "mobileNum", huge)).mobileNum; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.read(), QString(JsonReader::kShortTextLength, QLatin1Char('x')));
    }
    // A text that fits is kept whole; a cut never splits a character made of
    // two UTF-16 units.
    EXPECT_EQ(JsonReader::asShortText(Json("王女士 亲子写真")), QStringLiteral("王女士 亲子写真"));
    const QString emoji = QString::fromUtf8("\U0001F4F7");
    const QString fits = QString(99, QLatin1Char('a')) + emoji;
    EXPECT_EQ(JsonReader::shortened(fits), QString(99, QLatin1Char('a')));
    EXPECT_EQ(JsonReader::shortened(QString(98, QLatin1Char('a')) + emoji), QString(98, QLatin1Char('a')) + emoji);
}

} // namespace
} // namespace vantrel
