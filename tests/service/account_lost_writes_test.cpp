// The money, team and merchant writes reach the backend once when their
// answer is lost, and end as what a fresh read tells: a create or a
// submission that did not arrive says so; a money write, which no read can
// check, is told as unknown.
#include "support/service_fixture.h"

#include "service/auth_service.h"
#include "service/project_order_service.h"
#include "service/role_service.h"
#include "service/staff_service.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

using AccountLostWritesTest = ServiceFixture;

TEST_F(AccountLostWritesTest, AWriteWhoseAnswerIsLostIsSentOnceAndEndsAsTheReadTells)
{
    signInAsMain();
    using Start = std::function<void(QObject *, std::function<void(WriteEnding)>)>;
    const auto ended = [](std::function<void(WriteEnding)> report) {
        return [report](const auto &written) { report(written.ending); };
    };
    const struct
    {
        const char *path;
        Start start;
        WriteEnding ending;
    } rows[] = {
        {"/project/order/withdraw",
         [&](QObject *c, auto report) { ProjectOrderService().withdraw("O-1", 1, c, ended(report)); },
         WriteEnding::StillUnknown},
        {"/project/order/refund", [&](QObject *c, auto report) { ProjectOrderService().refund("O-1", c, ended(report)); },
         WriteEnding::StillUnknown},
        {"/staff/create",
         [&](QObject *c, auto report) { StaffService().create("13800000001", "小李", "1", "86", c, ended(report)); },
         WriteEnding::NotArrived},
        {"/role/create", [&](QObject *c, auto report) { RoleService().create("修图", "1,2", "", c, ended(report)); },
         WriteEnding::NotArrived},
        {"/auth/submit", [&](QObject *c, auto report) { AuthService().submit("A-1", c, ended(report)); },
         WriteEnding::NotArrived},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.path);
        requestLog().clear();
        faults().clear();
        bars.clear();
        warnings.clear();
        faults().add(row.path, Fault::closeAfterReading(), 2);
        std::optional<WriteEnding> ending;
        row.start(context(), [&ending](WriteEnding e) { ending = e; });
        ASSERT_TRUE(waitFor([&ending] { return ending.has_value(); }, 10000));
        EXPECT_EQ(*ending, row.ending);
        EXPECT_EQ(requestLog().forPath(row.path).size(), 1);
        if (row.ending == WriteEnding::NotArrived) {
            // The fresh read does not hold it: the form stays, to be sent again.
            EXPECT_EQ(bars, QList<Bar>{(Bar{QStringLiteral("失败："), CallStatus::notArrivedMessage()})});
            EXPECT_TRUE(warnings.isEmpty());
        } else {
            // Never told as failed: the money may have moved.
            EXPECT_TRUE(bars.isEmpty());
            EXPECT_EQ(warnings.size(), 1);
        }
    }
}

} // namespace
