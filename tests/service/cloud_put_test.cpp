#include "support/service_fixture.h"

#include "fault.h"
#include "fault_script.h"
#include "model/json.h"
#include "object_store.h"
#include "qiniu/base/storage/config/config.h"
#include "qiniu/base/storage/config/default_host_provider.h"
#include "service/cloud_put.h"
#include "stand_in_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

class CloudPutTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        signInAsMain();
    }

    CloudPut put(const QString &key)
    {
        return CloudPut{[this](Storage &storage) {
                            storage.config().defaultHostProvider()->setRegionQueryEndpoint(baseUrl().toString() + "/qiniu-uc");
                        },
                        key};
    }

    int sent(const char *path) { return int(requestLog().forPath(QString::fromLatin1(path)).size()); }
};

// A token first, then one put with it; the stored key comes back, and
// nothing comes back (and nothing is put) when either step fails.
TEST_F(CloudPutTest, PutsWithItsTokenOrAnswersNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("photo.jpg");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("jpeg bytes");
    }
    const struct
    {
        const char *name;
        bool fromFile;
        bool emptyToken;
        bool putFails;
        bool stored;
        int puts;
    } rows[] = {
        {"bytes", false, false, false, true, 1},
        {"file", true, false, false, true, 1},
        {"put refused", false, false, true, false, 1},
        // Last: the token route stays answering without a token.
        {"no token", true, true, false, false, 0},
    };
    int n = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        requestLog().clear();
        faults().clear();
        if (row.emptyToken)
            standIn().routes().addSigned(RouteVerb::Get, "/qiniu/token", StaffKey::signedIn,
                                         [](const RouteRequest &) { return RouteReply::success(Json("")); });
        // Five refusals rather than one, so that a repeated upload request is refused too.
        if (row.putFails)
            faults().add(QStringLiteral("/up"), Fault::httpStatus(400), 5);
        // A fresh key for each row keeps an object stored by an earlier row from satisfying a
        // later check.
        const QString key = QStringLiteral("image/test/%1.jpg").arg(++n);
        // The outer optional says the callback ran, the inner one carries the key; "answered with
        // nothing" thus differs from "not answered yet".
        std::optional<std::optional<QString>> answer;
        const auto done = [&answer](std::optional<QString> stored) { answer = stored; };
        if (row.fromFile)
            put(key).file(file, context(), done);
        else
            put(key).bytes("jpeg bytes", context(), done);
        ASSERT_TRUE(waitFor([&] { return answer.has_value(); }, 8000));
        EXPECT_EQ(answer->has_value(), row.stored);
        if (row.stored) {
            EXPECT_EQ(**answer, key);
            EXPECT_TRUE(standIn().objects().get(key));
        } else {
            EXPECT_FALSE(standIn().objects().get(key));
        }
        EXPECT_EQ(sent("/qiniu/token"), 1);
        // Uploads count as none or some, since one put may send several requests to /up.
        EXPECT_EQ(sent("/up") > 0 ? 1 : 0, row.puts);
    }
}

} // namespace
