// The customer register: customers, their dictionary entries and custom
// address fields, consumptions, the pane's figures and visitors.
#include "fixtures.h"

#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/customer_summary.h"
#include "model/record_error.h"
#include "model/source_customer.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

// The dumped texts are compared, so a key out of place or a number written as text fails the test
// just as a wrong value does.
TEST(Customer, WritesTheTwentyKeysInOrderWithKindsKept)
{
    const Json answer = test::customerJson();
    const Customer c = Customer::fromJson(answer);
    EXPECT_EQ(c.birthday, 946656000000);
    ASSERT_TRUE(c.tags && c.extFields);
    // The fixture holds this id as the text "32". It reads as the number 32 and has to leave as
    // text again for the dumps below to match.
    EXPECT_EQ(c.tags->at(0).id, 32);
    EXPECT_EQ(c.toJson().dump(), answer.dump());
}

TEST(Customer, OnlyTheNicknameIsRequired)
{
    // Keys that are left out fall back to a default: the two summaries to 0, both lists to a list
    // that is present but empty.
    const Customer c = Customer::fromJson(Json::parse(R"({"nickname": "李四"})"));
    EXPECT_EQ(c.countSummary, 0);
    EXPECT_EQ(c.amountSummary, 0);
    ASSERT_TRUE(c.tags && c.extFields);
    EXPECT_TRUE(c.tags->isEmpty());
    EXPECT_TRUE(c.extFields->isEmpty());
    EXPECT_THROW(Customer::fromJson(without(test::customerJson(), "nickname")), RecordError);
    // A birthday given as date text makes the whole read fail; it is not dropped or converted.
    EXPECT_THROW(Customer::fromJson(with(test::customerJson(), "birthday", "2000-01-01")), RecordError);

    // The editor's starting record holds no lists, and writes them as null.
    const Json fresh = Customer().toJson();
    EXPECT_EQ(fresh.at("nickname"), "");
    EXPECT_TRUE(fresh.at("tags").is_null());
    EXPECT_TRUE(fresh.at("extFields").is_null());
    EXPECT_EQ(fresh.at("countSummary"), 0);
}

TEST(Customer, CopyWithReplacesOnlyWhatIsGiven)
{
    const Customer c = Customer::fromJson(test::customerJson());
    // The arguments are amountSummary, countSummary and status, in that order. std::nullopt keeps
    // the current value, so the count stays at the fixture's 2.
    const Customer copy = c.copyWith(100, std::nullopt, 9);
    EXPECT_EQ(copy.amountSummary, 100);
    EXPECT_EQ(copy.countSummary, 2);
    EXPECT_EQ(copy.status, 9);
    EXPECT_EQ(copy.nickname, c.nickname);
    EXPECT_EQ(copy.tags->size(), c.tags->size());
    EXPECT_EQ(c.copyWith().toJson().dump(), c.toJson().dump());
}

TEST(CustomerDataDic, IdArrivesAsNumberOrTextAndLeavesAsText)
{
    struct Case
    {
        Json id;
        std::optional<qint64> read; // none: the read fails
    };
    // Text is accepted only when it spells a number, and a number only when it is whole: "17" and
    // 17 both read as 17, while 17.5, "abc" and "" are refused.
    const Case cases[] = {{"17", 17}, {17, 17}, {17.5, std::nullopt}, {"abc", std::nullopt}, {"", std::nullopt}};
    for (const Case &c : cases) {
        const Json json = Json::object({{"id", c.id}, {"name", "渠道"}});
        if (!c.read) {
            EXPECT_THROW(CustomerDataDic::fromJson(json), RecordError) << c.id.dump();
            continue;
        }
        const CustomerDataDic entry = CustomerDataDic::fromJson(json);
        EXPECT_EQ(entry.id, c.read);
        EXPECT_EQ(entry.toJson().at("id"), "17");
    }
    // No key is required here, not even the id. The writer still puts out all nine keys, with null
    // for what is unset.
    const Json empty = CustomerDataDic::fromJson(Json::object()).toJson();
    EXPECT_EQ(empty.dump(), R"({"id":null,"type":null,"name":null,"form":null,"sortNo":null,"isUse":null,)"
                            R"("isShow":null,"isDeleted":null,"value":null})");
}

// Builds customers around one custom field, id 41, whose value packs province, city and district
// into one text. Commas part the three levels and a colon parts id from name, as in "11:P,1101:C".
class AddressField : public testing::Test
{
protected:
    static CustomerDataDic field()
    {
        CustomerDataDic f;
        f.id = 41;
        f.type = 4;
        f.name = QStringLiteral("地址");
        f.form = QStringLiteral("address");
        return f;
    }

    static Customer withValue(const char *value)
    {
        Customer c;
        c.extFields.emplace();
        CustomerDataDic entry = field();
        entry.value = QString::fromUtf8(value);
        c.extFields->append(entry);
        return c;
    }

    static QString valueOf(const Customer &c) { return c.extFields->at(0).value.value_or(QStringLiteral("<none>")); }
};

TEST_F(AddressField, GettersSplitTheValue)
{
    // With only two parts stored the district getter returns nothing. The id getters cut a part at
    // its colon, so "1101:C" gives "1101".
    const Customer two = withValue("11:P,1101:C");
    EXPECT_EQ(two.getProvinceValue(41), "11:P");
    EXPECT_EQ(two.getCityValue(41), "1101:C");
    EXPECT_FALSE(two.getRegionValue(41).has_value());
    EXPECT_EQ(two.getProvinceDataDicId(41), "11");
    EXPECT_EQ(two.getCityDataDicId(41), "1101");

    const Customer three = Customer::fromJson(test::customerJson());
    EXPECT_EQ(three.getRegionValue(41), "110101:东城区");
    // A part without a colon is taken whole as the id.
    EXPECT_EQ(withValue("11").getProvinceDataDicId(41), "11");

    EXPECT_FALSE(three.getProvinceValue(999).has_value());
    EXPECT_FALSE(Customer().getCityValue(41).has_value());
    EXPECT_FALSE(Customer().getCityDataDicId(41).has_value());
}

// A setter replaces its own part and drops those after it, since a new province makes the old city
// and district meaningless: "12:Q" over three parts leaves just "12:Q". The result only says
// whether the given part differs from the stored one, so it can be true while nothing was written.
TEST_F(AddressField, SettersChangeOnlyWhatDiffers)
{
    struct Case
    {
        const char *before; // nullptr: the customer has no entry for the field
        int part;           // 0 province, 1 city, 2 district
        const char *given;
        bool changed;
        const char *after; // nullptr: still no entry
    };
    const Case cases[] = {
        {"11:P,1101:C,110101:D", 0, "11:P", false, "11:P,1101:C,110101:D"},
        {"11:P,1101:C,110101:D", 0, "12:Q", true, "12:Q"},
        {nullptr, 0, "12:Q", true, "12:Q"},
        {"11:P,1101:C,110101:D", 1, "1101:C", false, "11:P,1101:C,110101:D"},
        {"11:P,1101:C,110101:D", 1, "1102:E", true, "11:P,1102:E"},
        {"11:P", 1, "1101:C", true, "11:P,1101:C"},
        {nullptr, 1, "1101:C", true, nullptr},
        {"11:P,1101:C,110101:D", 2, "110101:D", false, "11:P,1101:C,110101:D"},
        {"11:P,1101:C", 2, "110101:D", true, "11:P,1101:C,110101:D"},
        {"11:P,1101:C,110101:D,x", 2, "110102:F", true, "11:P,1101:C,110102:F"},
        {nullptr, 2, "110101:D", true, nullptr},
        // Parts before the one given are missing: nothing is set.
        {"", 1, "1101:C", true, ""},
        {"11:P", 2, "110101:D", true, "11:P"},
    };
    for (const Case &c : cases) {
        Customer customer = c.before ? withValue(c.before) : Customer();
        const QString given = QString::fromUtf8(c.given);
        const bool changed = c.part == 0   ? customer.setProvinceValue(field(), given)
                             : c.part == 1 ? customer.setCityValue(field(), given)
                                           : customer.setRegionValue(field(), given);
        // c.before may be null here; GoogleTest prints a null pointer as "(null)", which a plain
        // std::ostream does not promise.
        EXPECT_EQ(changed, c.changed) << c.before << " / " << c.given;
        // Of the rows that start without an entry, only the province one creates it. City and
        // district have no earlier part to attach to, so the customer stays without one.
        if (!c.after) {
            EXPECT_TRUE(!customer.extFields || customer.extFields->isEmpty()) << c.given;
            continue;
        }
        // Exactly one entry means that an existing one was edited in place and a missing one was
        // added once. An added entry takes its id and form from the field handed to the setter.
        ASSERT_TRUE(customer.extFields && customer.extFields->size() == 1);
        EXPECT_EQ(valueOf(customer), QString::fromUtf8(c.after)) << c.before << " / " << c.given;
        EXPECT_EQ(customer.extFields->at(0).form, "address");
        EXPECT_EQ(customer.extFields->at(0).id, 41);
    }
}

TEST(CustomerConsumeRecord, ResetLeavesIdZeroAndTheRestNull)
{
    CustomerConsumeRecord record = CustomerConsumeRecord::fromJson(test::consumeRecordJson());
    EXPECT_EQ(record.toJson().dump(), test::consumeRecordJson().dump());
    // The id goes back to 0 instead of null, unlike the other fields.
    record.reset();
    EXPECT_EQ(record.toJson().dump(), R"({"id":0,"title":null,"consumeWay":null,"consumeType":null,)"
                                      R"("consumeTypeName":null,"amount":null,"consumeTime":null,"updateTime":null})");
}

TEST(CustomerSummary, ReminderListAndWriter)
{
    const CustomerSummary s = CustomerSummary::fromJson(test::customerSummaryJson());
    ASSERT_TRUE(s.remind.has_value());
    ASSERT_EQ(s.remind->size(), 1);
    EXPECT_EQ(s.newCustomerCountYesterday, 3);
    // The reader requires newCustomerCountYesterday but the writer leaves it out, so written
    // output cannot be read back without adding that key.
    EXPECT_EQ(s.toJson().dump(), without(test::customerSummaryJson(), "newCustomerCountYesterday").dump());

    const Json noReminders = without(test::customerSummaryJson(), "remind");
    // A missing list reads as an empty one, whereas a default-built summary has no list at all and
    // writes null.
    EXPECT_TRUE(CustomerSummary::fromJson(noReminders).remind->isEmpty());
    EXPECT_FALSE(CustomerSummary().remind.has_value());
    EXPECT_TRUE(CustomerSummary().toJson().at("remind").is_null());
    EXPECT_THROW(CustomerSummary::fromJson(without(test::customerSummaryJson(), "newCustomerCountYesterday")),
                 RecordError);
}

TEST(CustomerRecords, DiagnosticTextListsEveryFieldInOrder)
{
    CustomerDataDic entry;
    entry.id = 3;
    entry.name = QStringLiteral("老客户");
    EXPECT_EQ(entry.toString(), "CustomerDataDic{id: 3, type: null, name: 老客户, form: null, sortNo: null, "
                                "isUse: null, isShow: null, isDeleted: null, value: null}");

    Customer customer;
    customer.nickname = QStringLiteral("张三");
    // The same entry twice is enough to show how list items are separated.
    customer.tags = QList<CustomerDataDic>{entry, entry};
    const QString text = customer.toString();
    EXPECT_TRUE(text.startsWith("Customer{id: null, nickname: 张三, mobileNum: null")) << text.toStdString();
    EXPECT_TRUE(text.contains("tags: [CustomerDataDic{id: 3, ")) << text.toStdString();
    EXPECT_TRUE(text.contains("}, CustomerDataDic{id: 3, ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("extFields: null, status: null, updateTime: null}")) << text.toStdString();

    EXPECT_TRUE(CustomerSummary().toString().endsWith("remind: null, newCustomerCountYesterday: 0}"));
    const QString visitor = SourceCustomer::fromJson(test::sourceCustomerJson()).toString();
    EXPECT_TRUE(visitor.contains("target: FootTarget{id: 21, title: 婚纱套系}")) << visitor.toStdString();
    // The source user is printed as raw JSON text, unlike the target, which has its own record
    // format.
    EXPECT_TRUE(visitor.contains("sourceUser: {\"id\":55,")) << visitor.toStdString();
}

TEST(SourceCustomer, ReadsTheVisitor)
{
    const SourceCustomer v = SourceCustomer::fromJson(test::sourceCustomerJson());
    EXPECT_EQ(v.lastActionTime, 1700000000000);
    ASSERT_TRUE(v.target && v.sourceUser);
    EXPECT_EQ(v.target->title, "婚纱套系");
    EXPECT_THROW(SourceCustomer::fromJson(without(test::sourceCustomerJson(), "source")), RecordError);
    // This target lacks only the cover, and that alone fails the whole visitor.
    EXPECT_THROW(SourceCustomer::fromJson(with(test::sourceCustomerJson(), "target", Json::parse(R"({"id": 1,
        "title": "t"})"))), RecordError);
}

} // namespace
} // namespace vantrel
