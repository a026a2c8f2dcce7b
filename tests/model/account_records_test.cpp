// The signed-in account, its wallet and staff member: the stored copy of the
// account must round-trip exactly and never hold a secret.
#include "fixtures.h"

#include "model/photog.h"
#include "model/photog_simple.h"
#include "model/record_error.h"
#include "model/staff_simple.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::with;
using test::without;

TEST(Photog, StoredCopyKeepsOrderAndKindsButNoSecrets)
{
    const Json answer = test::photogJson();
    const Photog photog = Photog::fromJson(answer);
    EXPECT_EQ(photog.sessionToken, "tok-secret");

    const Json stored = photog.toJson();
    // Comparing the printed text also checks key order and the kind of each number: 10 and 10.0
    // are equal as values but print differently.
    EXPECT_EQ(stored.dump(), without(without(answer, "password"), "sessionToken").dump());
    // Searches the whole text, so a secret written under some other key would be found as well.
    EXPECT_EQ(stored.dump().find("secret"), std::string::npos);

    // What the store gives back reads as the same account.
    EXPECT_EQ(Photog::fromJson(stored).toJson().dump(), stored.dump());
}

TEST(Photog, MainAccountWritesEveryOptionalKeyAsNull)
{
    // Leaves out the optional keys and gives lastUpdateTime as text. It is read into a number, and
    // the check at the end wants it written back as an integer.
    Json answer = Json::parse(R"({"id": 1, "mobileNum": "139", "avatar": "a", "nickname": "n", "infoCover": "c",
        "platform": "mac", "storage": 10, "storageUsed": 0, "lastUpdateTime": "1700000000000",
        "createTime": 1})");
    answer["wallet"] = test::walletJson();
    const Photog photog = Photog::fromJson(answer);

    EXPECT_EQ(photog.lastUpdateTime, 1700000000000);
    // Both switches are missing from the input, so 1 is their default.
    EXPECT_EQ(photog.showContactNum, 1);
    EXPECT_EQ(photog.showWxQrCode, 1);
    EXPECT_FALSE(photog.staff.has_value());

    const Json stored = photog.toJson();
    // The input has 11 keys, wallet included, and the stored copy has 27: the other 16 are written
    // even though nothing was given for them.
    EXPECT_EQ(stored.size(), 27u);
    for (const char *key : {"staff", "mobileNumPrefix", "gender", "province", "city", "intro", "wxQrCode"})
        EXPECT_TRUE(stored.at(key).is_null()) << key;
    EXPECT_TRUE(stored.at("lastUpdateTime").is_number_integer());
}

TEST(Photog, RefusesWhatTheStoreCannotHold)
{
    struct Case
    {
        const char *key;
        Json value; // null: the key is removed
    };
    // Each row spoils one key of an otherwise good record: required keys removed, a fraction where
    // a whole number belongs, text that is no number, or a value of the wrong kind.
    const Case cases[] = {
        {"mobileNum", nullptr},     {"wallet", nullptr},          {"infoCover", 5},
        {"storage", 1.5},           {"lastUpdateTime", "soon"},   {"password", 1234},
        {"staff", Json::array()},   {"showContactNum", "1"},      {"sessionToken", false},
    };
    for (const Case &c : cases) {
        const Json answer = c.value.is_null() ? without(test::photogJson(), c.key)
                                              : with(test::photogJson(), c.key, c.value);
        try {
            Photog::fromJson(answer);
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining rows are still tried.
            ADD_FAILURE() << c.key << " was accepted";
        } catch (const RecordError &error) {
            // Comparing only the start of the path allows the error to name a place deeper inside
            // the key.
            EXPECT_TRUE(error.keyPath().startsWith(QString::fromLatin1(c.key))) << error.what();
        }
    }
}

TEST(Staff, RolesDefaultToEmptyTextAndRoundTrip)
{
    // A missing key and an explicit null both read as empty text.
    EXPECT_EQ(Staff::fromJson(without(test::staffJson(), "roles")).roles, "");
    EXPECT_EQ(Staff::fromJson(with(test::staffJson(), "roles", nullptr)).roles, "");
    EXPECT_EQ(Staff::fromJson(test::staffJson()).toJson().dump(), test::staffJson().dump());
    EXPECT_EQ(StaffSimple::fromJson(test::staffSimpleJson()).toJson().dump(), test::staffSimpleJson().dump());
}

TEST(Wallet, AccountTests)
{
    struct Case
    {
        Json account, accountAlipay, nameAlipay;
        bool wx, ali;
    };
    // The first flag needs only a non-empty account. The second needs both accountAlipay and
    // nameAlipay: in the second row "ali" is present but the name is empty, so the result is
    // false. Null counts the same as empty text.
    const Case cases[] = {
        {"wx", "ali", "王", true, true},
        {"", "ali", "", false, false},
        {nullptr, "ali", nullptr, false, false},
        {"wx", nullptr, "王", true, false},
        {nullptr, "", "王", false, false},
    };
    for (const Case &c : cases) {
        Json json = test::walletJson();
        json["account"] = c.account;
        json["accountAlipay"] = c.accountAlipay;
        json["nameAlipay"] = c.nameAlipay;
        const Wallet wallet = Wallet::fromJson(json);
        EXPECT_EQ(wallet.hasWxAccount(), c.wx) << json.dump();
        EXPECT_EQ(wallet.hasAliAccount(), c.ali) << json.dump();
    }
    // The unchanged sample is written back exactly as it was read.
    EXPECT_EQ(Wallet::fromJson(test::walletJson()).toJson().dump(), test::walletJson().dump());
}

TEST(PhotogSimple, MobileNumberIsOptional)
{
    const PhotogSimple studio = PhotogSimple::fromJson(without(test::photogSimpleJson(), "mobileNum"));
    EXPECT_EQ(studio.nickname, "光影工作室");
    // A missing number stays absent and does not turn into an empty text, so callers can tell the
    // two apart.
    EXPECT_FALSE(studio.mobileNum.has_value());
}

} // namespace
} // namespace vantrel
