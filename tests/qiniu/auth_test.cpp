/*
 * Feeds colon-separated tokens to Auth and checks what comes back: an error of a given kind for
 * tokens that cannot be read, or the access key and bucket for those that can. Bad tokens are
 * spelled out by hand in a table, good upload tokens come from test::uploadToken. A last test
 * passes a PutPolicy through JSON in both directions.
 */
#include "cloud_support.h"

#include "qiniu/base/auth/auth.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Uses the URL-safe alphabet and keeps the "=" padding, as uploadToken does, so "[1,2]" becomes
// "WzEsMl0=".
QString b64(const QByteArray &text)
{
    return QString::fromLatin1(text.toBase64(QByteArray::Base64UrlEncoding));
}

TEST(AuthTest, TokensThatCannotBeRead)
{
    struct Case
    {
        const char *name;
        QString token;
        QiniuError::Kind kind;
        const char *message; // nullptr: any
    };
    // Rows go from the outer form of the token inwards. Text that cannot be decoded or parsed
    // gives Format; a wrong number of parts, an empty policy, or JSON with missing or mistyped
    // fields gives Program.
    const Case cases[] = {
        {"empty (the token read failed)", "", QiniuError::Kind::Program, "invalid token"},
        {"no colon", "justakey", QiniuError::Kind::Program, "invalid token"},
        {"two parts", "ak:sig", QiniuError::Kind::Program, "invalid up token"},
        {"three parts, empty policy", "ak:sig:", QiniuError::Kind::Program, "invalid token"},
        {"policy not Base64", "ak:sig:***", QiniuError::Kind::Format, nullptr},
        {"policy not JSON", "ak:sig:" + b64("not json"), QiniuError::Kind::Format, nullptr},
        {"policy not an object", "ak:sig:" + b64("[1,2]"), QiniuError::Kind::Program, nullptr},
        {"policy without scope", "ak:sig:" + b64(R"({"deadline":1})"), QiniuError::Kind::Program, nullptr},
        {"scope of the wrong type", "ak:sig:" + b64(R"({"scope":1,"deadline":1})"), QiniuError::Kind::Program,
         nullptr},
        {"deadline not an integer", "ak:sig:" + b64(R"({"scope":"b","deadline":1.5})"), QiniuError::Kind::Program,
         nullptr},
        {"optional key of the wrong type", "ak:sig:" + b64(R"({"scope":"b","deadline":1,"forceSaveKey":1})"),
         QiniuError::Kind::Program, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome<UpTokenInfo> info = Auth::parseUpToken(c.token);
        ASSERT_FALSE(info.ok());
        EXPECT_EQ(info.error()->kind(), c.kind);
        if (c.message) {
            EXPECT_EQ(info.error()->message(), QString(c.message));
        }
        // The token is a secret: a failure never repeats it.
        if (c.token.size() > 4) {
            // The size condition skips the empty token: every string contains the empty string, so
            // that row would fail here.
            EXPECT_FALSE(info.error()->toString().contains(c.token));
        }
    }
}

TEST(AuthTest, AccessKeyAndBucket)
{
    struct Case
    {
        QString scope;
        QString bucket;
    };
    // The bucket ends at the first colon, and later colons belong to the key. Without a colon the
    // whole scope is the bucket, and a leading colon gives an empty bucket but still parses.
    const Case cases[] = {{"photos:some/key:with:colons", "photos"}, {"photos", "photos"}, {":k", ""}};
    for (const Case &c : cases) {
        const Outcome<UpTokenInfo> info = Auth::parseUpToken(test::uploadToken("AK", c.scope));
        ASSERT_TRUE(info.ok()) << c.scope.toStdString();
        EXPECT_EQ(info.value().accessKey, QString("AK"));
        EXPECT_EQ(info.value().putPolicy.getBucket(), c.bucket);
    }
    // Two parts is a valid token, just not an upload token.
    const Outcome<TokenInfo> plain = Auth::parseToken("AK:sig");
    ASSERT_TRUE(plain.ok());
    EXPECT_EQ(plain.value().accessKey, QString("AK"));
    EXPECT_FALSE(plain.value().putPolicy);
}

TEST(PutPolicyTest, JsonRoundTripKeepsTheKeyOrderAndLeavesOutAbsentKeys)
{
    // The input order differs from the expected one on purpose. An ordered_json dumps keys as they
    // were inserted, so the comparison below shows the order in which toJson writes them.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(
        R"({"fileType":1,"scope":"b:k","returnBody":"{}","deadline":7,"forceSaveKey":true,"fsizeLimit":100})");
    const Outcome<PutPolicy> policy = PutPolicy::fromJson(json);
    ASSERT_TRUE(policy.ok());
    EXPECT_EQ(policy.value().toJson().dump(),
              R"({"scope":"b:k","deadline":7,"returnBody":"{}","forceSaveKey":true,"fsizeLimit":100,"fileType":1})");
}

} // namespace
} // namespace vantrel
