// The runner every declared write goes through: the wait, the endings, the
// read after a lost answer, the events after the request has ended, and no
// second send of a create whose outcome is not known.

#include "platform/event_bus.h"
#include "service/base_service.h"
#include "service/call_wait.h"
#include "service/write.h"
#include "service/write_runner.h"
#include "support/service_fixture.h"

#include <QSet>

#include <memory>

using namespace vantrel;
using namespace vantrel::standin;
using namespace std::chrono_literals;

namespace {

// What the test routes below hold: the names made by "/t/make".
QSet<QString> &made()
{
    static QSet<QString> names;
    return names;
}
int &makeRequests()
{
    static int count = 0;
    return count;
}

void lookForName(const Json &sent, QObject *context, std::function<void(Write::Looked)> answer)
{
    BaseService().getData(QStringLiteral("/t/made"), Json::object(), context, [sent, answer](const Json &json) {
        const bool ok = json.value("code", "") == "0000";
        const QString name = QString::fromStdString(sent.value("name", ""));
        bool found = false;
        if (ok)
            for (const Json &item : json["data"])
                found = found || QString::fromStdString(item.get<std::string>()) == name;
        answer({ok, found});
    });
}

const Write &kTestMake = declareWrite(Write::post("/t/make", {Events::catChanged}).creates({"name"}, lookForName));
const Write &kTestChange =
    declareWrite(Write::post("/t/change", {Events::planUpdated}).alreadyDoneWhen({QStringLiteral("已是该状态")}));

class WriteRunnerTest : public ServiceFixture
{
protected:
    int waitsOpened = 0;
    int waitsOpen = 0;

    void SetUp() override
    {
        ServiceFixture::SetUp();
        BaseService::setRequestTimeout(600ms);
        made().clear();
        makeRequests() = 0;
        WriteRunner::forgetUnsettled();
        WriteRunner::setWaitHook([this](const QString &) -> std::function<void()> {
            ++waitsOpened;
            ++waitsOpen;
            CallWait::open();
            return [this] { --waitsOpen; };
        });
        standIn().routes().addPublic(RouteVerb::PostWrite, "/t/make", [](const RouteRequest &request) {
            ++makeRequests();
            made().insert(request.text(QStringLiteral("name")));
            return RouteReply::success(Json(true));
        });
        standIn().routes().addPublic(RouteVerb::Get, "/t/made", [](const RouteRequest &) {
            Json names = Json::array();
            for (const QString &name : made())
                names.push_back(name.toStdString());
            return RouteReply::success(names);
        });
        standIn().routes().addPublic(RouteVerb::PostWrite, "/t/change", [](const RouteRequest &request) {
            if (request.text(QStringLiteral("state")) == QLatin1String("same"))
                return RouteReply::failure(QStringLiteral("1002"), QStringLiteral("已是该状态"));
            if (request.text(QStringLiteral("state")) == QLatin1String("bad"))
                return RouteReply::failure(QStringLiteral("1002"), QStringLiteral("名称重复"));
            return RouteReply::success(Json(true));
        });
    }

    void TearDown() override
    {
        WriteRunner::setWaitHook({});
        WriteRunner::forgetUnsettled();
        ServiceFixture::TearDown();
    }

    struct Heard
    {
        QList<WriteEnding> endings;
        CallStatus status;
    };

    // Sends the write; the caller's endings are collected in `heard`.
    void send(const Write &write, const Json &params, QObject *context, std::shared_ptr<Heard> heard)
    {
        BaseService().write(write, params, context, [heard](const Written<NoData> &written) {
            heard->endings.append(written.ending);
            heard->status = written.status;
        });
    }

    static Json named(const char *name) { return Json{{"name", name}}; }
};

// Every ending a write can come to, from what the backend did and what
// became of its answer: the bar shown, and the events sent once it ended.
TEST_F(WriteRunnerTest, EachAnswerComesToItsEndingWithOneBarAndTheTouchedEvents)
{
    struct Case
    {
        const char *name;
        const Write *write;
        Json params;
        std::optional<Fault> fault;
        WriteEnding ending;
        int bars;
        int warnings;
        bool touched;
    } cases[] = {
        {"done", &kTestChange, Json{{"state", "new"}}, std::nullopt, WriteEnding::Done, 0, 0, true},
        {"refused", &kTestChange, Json{{"state", "bad"}}, std::nullopt, WriteEnding::Refused, 1, 0, true},
        {"refused as already so", &kTestChange, Json{{"state", "same"}}, std::nullopt, WriteEnding::Settled, 0, 0,
         true},
        {"never left", &kTestChange, Json{{"state", "new"}}, Fault::httpStatus(404), WriteEnding::Refused, 1, 0,
         false},
        {"change, answer lost", &kTestChange, Json{{"state", "new"}}, Fault::afterApplying(Fault::closeConnection()),
         WriteEnding::StillUnknown, 0, 1, true},
        {"create, answer lost, found", &kTestMake, named("甲"), Fault::afterApplying(Fault::closeConnection()),
         WriteEnding::Settled, 0, 1, true},
        {"create, lost before it was made", &kTestMake, named("乙"), Fault::closeAfterReading(),
         WriteEnding::NotArrived, 1, 0, true},
    };
    for (const Case &c : cases) {
        bars.clear();
        warnings.clear();
        faults().clear();
        if (c.fault)
            faults().add(c.write->path(), *c.fault);
        int events = 0;
        int heardBeforeEvent = -1;
        auto heard = std::make_shared<Heard>();
        const auto id = bus().on(c.write->touches().first().event, [&](const QVariant &) {
            ++events;
            heardBeforeEvent = int(heard->endings.size());
        });
        send(*c.write, c.params, context(), heard);
        EXPECT_EQ(waitsOpen, 1) << c.name << ": the wait opens with the send";
        ASSERT_TRUE(waitFor([&] { return !heard->endings.isEmpty(); }, 10000)) << c.name;
        ASSERT_TRUE(waitFor([&] { return WriteRunner::running() == 0; }, 10000)) << c.name;
        bus().off(id);
        EXPECT_EQ(heard->endings, QList<WriteEnding>{c.ending}) << c.name;
        EXPECT_EQ(waitsOpen, 0) << c.name;
        EXPECT_EQ(bars.size(), c.bars) << c.name;
        EXPECT_EQ(warnings.size(), c.warnings) << c.name;
        EXPECT_EQ(events, c.touched ? 1 : 0) << c.name;
        if (c.touched) {
            EXPECT_EQ(heardBeforeEvent, 1) << c.name << ": the caller hears first, then the screens read again";
        }
    }
}

// A second press while the first send runs sends nothing and hears the
// same ending; a create whose outcome stayed unknown is looked for before
// it is sent again, from any screen, so it is never made twice.
TEST_F(WriteRunnerTest, ACreateIsNeverSentTwice)
{
    faults().add("/t/make", Fault::afterApplying(Fault::delay(300)));
    auto first = std::make_shared<Heard>();
    auto second = std::make_shared<Heard>();
    QObject otherDialog;
    send(kTestMake, named("丙"), context(), first);
    send(kTestMake, named("丙"), &otherDialog, second);
    ASSERT_TRUE(waitFor([&] { return !first->endings.isEmpty() && !second->endings.isEmpty(); }, 10000));
    EXPECT_EQ(first->endings, QList<WriteEnding>{WriteEnding::Done});
    EXPECT_EQ(second->endings, QList<WriteEnding>{WriteEnding::Done});
    EXPECT_EQ(makeRequests(), 1);

    // Lost, and the read after it fails too: still unknown, registered.
    faults().clear();
    faults().add("/t/make", Fault::afterApplying(Fault::closeConnection()));
    faults().add("/t/made", Fault::httpStatus(503));
    auto lost = std::make_shared<Heard>();
    send(kTestMake, named("丁"), context(), lost);
    ASSERT_TRUE(waitFor([&] { return !lost->endings.isEmpty(); }, 10000));
    EXPECT_EQ(lost->endings, QList<WriteEnding>{WriteEnding::StillUnknown});
    EXPECT_EQ(WriteRunner::unsettledCreates(), 1);
    EXPECT_EQ(makeRequests(), 2);

    // The next press, from another dialog, looks first and finds it.
    QObject thirdDialog;
    auto again = std::make_shared<Heard>();
    send(kTestMake, named("丁"), &thirdDialog, again);
    ASSERT_TRUE(waitFor([&] { return !again->endings.isEmpty(); }, 10000));
    EXPECT_EQ(again->endings, QList<WriteEnding>{WriteEnding::Settled});
    EXPECT_EQ(makeRequests(), 2) << "the create was not sent again";
    EXPECT_EQ(WriteRunner::unsettledCreates(), 0);
}

// "停止等待" on a write whose answer never comes: the caller hears at once
// that the outcome is not known; the screen that sent it may go; when the
// request ends, what it touched is read again, and the next press of the
// create looks first.
TEST_F(WriteRunnerTest, AStoppedWriteOutlivesItsScreenAndIsReadAgainWhenItEnds)
{
    int stopWait = 0;
    WriteRunner::setWaitHook([&](const QString &) -> std::function<void()> {
        ++waitsOpened;
        stopWait = CallWait::open();
        return [] {};
    });
    faults().add("/t/make", Fault::afterApplying(Fault::silence()));
    int events = 0;
    const auto id = bus().on(Events::catChanged, [&](const QVariant &) { ++events; });
    auto heard = std::make_shared<Heard>();
    auto dialog = std::make_unique<QObject>();
    send(kTestMake, named("戊"), dialog.get(), heard);
    ASSERT_GT(stopWait, 0);
    ASSERT_TRUE(waitFor([] { return makeRequests() == 1; }, 10000));
    CallWait::stop(stopWait);
    EXPECT_EQ(heard->endings, QList<WriteEnding>{WriteEnding::StillUnknown});
    EXPECT_EQ(warnings, QStringList{CallStatus::stoppedUnknownMessage()});
    dialog.reset();
    EXPECT_EQ(events, 0) << "nothing is read before the request has ended";
    ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 10000));
    bus().off(id);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(heard->endings.size(), 1) << "the caller hears once";
    EXPECT_EQ(warnings.size(), 1) << "no late bar over whatever the user does now";

    auto again = std::make_shared<Heard>();
    send(kTestMake, named("戊"), context(), again);
    ASSERT_TRUE(waitFor([&] { return !again->endings.isEmpty(); }, 10000));
    EXPECT_EQ(again->endings, QList<WriteEnding>{WriteEnding::Settled});
    EXPECT_EQ(makeRequests(), 1);
}

} // namespace
