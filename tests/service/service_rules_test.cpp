/*
 * Tests how ServiceRules and the write path turn a backend answer into a value, a status and a
 * message on screen. The main test walks a table: script() prepares an answer, a rule from rules()
 * is called through getData, and its value, turned into text, is compared along with the status
 * and the bars. Other tests cover long lists, a context destroyed during its call, and the
 * outcomes of writes. Answers have to be scripted before the call, and faults, time-out, bars and
 * warnings carry over from case to case unless they are reset.
 */
#include "support/service_fixture.h"

#include "model/mobile_num_prefix.h"
#include "service/base_service.h"
#include "service/error_bar.h"
#include "service/service_rules.h"
#include "service/write.h"
#include "service/write_runner.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

const QString kPath = QStringLiteral("/test/rule");

// The answers the stand-in is scripted to give.
enum class Answer {
    Ok,              // "0000" with the rule's usual data
    OkFalse,         // "0000" with the data false
    NoData,          // "0000" with "data": null
    Failure,         // a failure code with its message, no data
    FailureWithData, // a failure code that still carries a record
    WrongKind,       // "0000" with data of the wrong kind
    NoEnvelope,      // a JSON object without a text "code"
    TimeOut,         // no answer, twice (the call and its repeat)
};

// A rule as the test drives it: how to call it and its value as text.
using RuleReport = std::function<void(QString value, const CallStatus &status)>;
// start reports through one signature whatever type the rule delivers, which lets lists, flags and
// records share a single table. okData is what Answer::Ok sends as "data".
struct Rule
{
    const char *name;
    Json okData;
    std::function<void(QObject *, RuleReport)> start;
};

// An absent record becomes "none", which is no prefix used in these tests and so cannot be
// mistaken for a record.
QString prefixOf(const std::optional<MobileNumPrefix> &record)
{
    return record ? record->prefix : QStringLiteral("none");
}

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The rules share one path and empty parameters, so two cases differ in nothing but the rule and
// the scripted answer.
void callRule(QObject *context, ServiceRules::Callback callback)
{
    BaseService().getData(kPath, Json::object(), context, std::move(callback));
}

// The prefix "852" is what the record rows expect to see. The name is needed too: the long-list
// test erases one and the read fails.
const Json kPrefixRecord = {{"prefix", "852"}, {"name", "中国香港"}};

// Keyed by the names used in kCases. The test fetches a rule with at(), which throws for a name
// that is not in the map.
std::map<std::string, Rule> rules()
{
    std::map<std::string, Rule> all;
    // emplace leaves an existing entry alone, so a second rule under a name already taken would be
    // dropped without a sign.
    auto add = [&](Rule rule) { all.emplace(rule.name, std::move(rule)); };
    // Two records, reported by their number: "2" for Answer::Ok, and "0" for null data or a
    // failure.
    add({"list", Json::array({kPrefixRecord, {{"prefix", "86"}, {"name", "中国大陆"}}}),
         [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::list<MobileNumPrefix>([report](QList<MobileNumPrefix> items, const CallStatus &s) {
                     report(QString::number(items.size()), s);
                 }));
         }});
    // Passes the data on even under a failure code: for "1002" with a record its row expects
    // "852", where "record" expects "none".
    add({"raw", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::raw<MobileNumPrefix>([report](std::optional<MobileNumPrefix> r, const CallStatus &s) {
                     report(prefixOf(r), s);
                 }));
         }});
    add({"count", 7, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::count([report](qint64 n, const CallStatus &s) { report(QString::number(n), s); }));
         }});
    // True needs a success code and data that is true. A "0000" with false or null counts as a
    // failure and brings up a bar, which then carries the answer's own message "成功".
    add({"flag", true, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::flag([report](bool v, const CallStatus &s) { report(boolText(v), s); }));
         }});
    // Gives the same values as "flag", but takes a "0000" with false or null as a plain no,
    // without a bar. A failure code still shows one.
    add({"data flag", true, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::dataFlag([report](bool v, const CallStatus &s) { report(boolText(v), s); }));
         }});
    // Goes by the code and not by the data, so "0000" with false or null is still true.
    add({"success", true, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::success([report](bool v, const CallStatus &s) { report(boolText(v), s); }));
         }});
    // Gives the values of "success", but a failure or a time-out shows no bar.
    add({"quiet success", true, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::quietSuccess([report](bool v, const CallStatus &s) { report(boolText(v), s); }));
         }});
    // Hands out the data of a successful answer. A failure code drops the record even if one came
    // with it, and shows a bar.
    add({"record", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::record<MobileNumPrefix>(
                        [report](std::optional<MobileNumPrefix> r, const CallStatus &s) { report(prefixOf(r), s); }));
         }});
    // Differs from "record" in the bar's title: "删除失败：" takes the place of "失败：", and the message
    // stays in the content.
    add({"record titled", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::record<MobileNumPrefix>(
                        [report](std::optional<MobileNumPrefix> r, const CallStatus &s) { report(prefixOf(r), s); },
                        ErrorBar::titled(QStringLiteral("删除失败："))));
         }});
    // The message "名称重复" moves into the title here, and the content stays empty.
    add({"record message as title", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::record<MobileNumPrefix>(
                        [report](std::optional<MobileNumPrefix> r, const CallStatus &s) { report(prefixOf(r), s); },
                        ErrorBar::messageAsTitle()));
         }});
    // The braces after the reader are the fallback, an empty list, reported as "0" for null data
    // and for a failure. okData does not come into play, as the rows of this rule script NoData
    // and Failure.
    add({"record or fallback", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::recordOr<QList<MobileNumPrefix>>(
                        AnswerReader::list<MobileNumPrefix>(), {},
                        [report](QList<MobileNumPrefix> items, const CallStatus &s) {
                            report(QString::number(items.size()), s);
                        }));
         }});
    // Treats the data as "record" does but stays silent, so a failure shows in the status alone.
    add({"quiet record", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::quietRecord<MobileNumPrefix>(
                        [report](std::optional<MobileNumPrefix> r, const CallStatus &s) { report(prefixOf(r), s); }));
         }});
    // The brackets make the empty fallback visible: "[]" against "[tok]".
    add({"quiet record or text", "tok", [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::quietRecordOr<QString>(AnswerReader::text(), QString(),
                                                          [report](QString t, const CallStatus &s) {
                                                              report(QStringLiteral("[%1]").arg(t), s);
                                                          }));
         }});
    // Hands over code and data side by side, so a failure keeps its record, as in "1002 852". A
    // time-out has no answer to read and gives "-1 none".
    add({"result", kPrefixRecord, [](QObject *c, RuleReport report) {
             callRule(c, ServiceRules::result<MobileNumPrefix>([report](Result<MobileNumPrefix> r, const CallStatus &s) {
                     report(r.code + QLatin1Char(' ') + prefixOf(r.data), s);
                 }));
         }});
    return all;
}

// One expectation: the rule and the answer to pick, then the value, code and bar that must follow.
// barContent is compared only when barTitle is set, so quiet rows can leave it out.
struct RuleCase
{
    const char *rule;
    Answer answer;
    const char *value;
    const char *code;
    const char *barTitle; // nullptr: no bar
    const char *barContent = "";
};

// One row per rule and answer that tells it apart. The failure message is
// "名称重复"; "0000" answers carry "成功".
const RuleCase kCases[] = {
    {"list", Answer::Ok, "2", "0000", nullptr},
    {"list", Answer::NoData, "0", "0000", nullptr},
    {"list", Answer::Failure, "0", "1002", nullptr},
    {"list", Answer::WrongKind, "0", "9999", nullptr},
    {"list", Answer::TimeOut, "0", "-1", nullptr},

    {"raw", Answer::Ok, "852", "0000", nullptr},
    {"raw", Answer::NoData, "none", "0000", nullptr},
    {"raw", Answer::FailureWithData, "852", "1002", nullptr},
    {"raw", Answer::WrongKind, "none", "9999", nullptr},
    {"raw", Answer::TimeOut, "none", "-1", nullptr},

    {"count", Answer::Ok, "7", "0000", nullptr},
    {"count", Answer::NoData, "0", "0000", nullptr},
    {"count", Answer::Failure, "0", "1002", nullptr},
    {"count", Answer::TimeOut, "0", "-1", nullptr},

    {"flag", Answer::Ok, "true", "0000", nullptr},
    {"flag", Answer::OkFalse, "false", "0000", "失败：", "成功"},
    {"flag", Answer::NoData, "false", "0000", "失败：", "成功"},
    {"flag", Answer::Failure, "false", "1002", "失败：", "名称重复"},
    {"flag", Answer::WrongKind, "false", "9999", "失败：", "数据读取失败，请重试"},
    {"flag", Answer::TimeOut, "false", "-1", "失败：", "网络不佳"},

    {"data flag", Answer::Ok, "true", "0000", nullptr},
    {"data flag", Answer::OkFalse, "false", "0000", nullptr},
    {"data flag", Answer::NoData, "false", "0000", nullptr},
    {"data flag", Answer::Failure, "false", "1002", "失败：", "名称重复"},

    {"success", Answer::Ok, "true", "0000", nullptr},
    {"success", Answer::OkFalse, "true", "0000", nullptr},
    {"success", Answer::NoData, "true", "0000", nullptr},
    {"success", Answer::Failure, "false", "1002", "失败：", "名称重复"},
    {"success", Answer::NoEnvelope, "false", "9999", "失败：", "数据读取失败，请重试"},
    {"success", Answer::TimeOut, "false", "-1", "失败：", "网络不佳"},

    {"quiet success", Answer::Ok, "true", "0000", nullptr},
    {"quiet success", Answer::Failure, "false", "1002", nullptr},
    {"quiet success", Answer::TimeOut, "false", "-1", nullptr},

    {"record", Answer::Ok, "852", "0000", nullptr},
    {"record", Answer::NoData, "none", "0000", nullptr},
    {"record", Answer::Failure, "none", "1002", "失败：", "名称重复"},
    {"record", Answer::FailureWithData, "none", "1002", "失败：", "名称重复"},
    {"record", Answer::WrongKind, "none", "9999", "失败：", "数据读取失败，请重试"},
    {"record", Answer::TimeOut, "none", "-1", "失败：", "网络不佳"},
    {"record titled", Answer::Failure, "none", "1002", "删除失败：", "名称重复"},
    {"record message as title", Answer::Failure, "none", "1002", "名称重复", ""},
    {"record or fallback", Answer::NoData, "0", "0000", nullptr},
    {"record or fallback", Answer::Failure, "0", "1002", "失败：", "名称重复"},

    {"quiet record", Answer::Ok, "852", "0000", nullptr},
    {"quiet record", Answer::NoData, "none", "0000", nullptr},
    {"quiet record", Answer::FailureWithData, "none", "1002", nullptr},
    {"quiet record", Answer::TimeOut, "none", "-1", nullptr},
    {"quiet record or text", Answer::Ok, "[tok]", "0000", nullptr},
    {"quiet record or text", Answer::NoData, "[]", "0000", nullptr},
    {"quiet record or text", Answer::TimeOut, "[]", "-1", nullptr},

    {"result", Answer::Ok, "0000 852", "0000", nullptr},
    {"result", Answer::FailureWithData, "1002 852", "1002", nullptr},
    {"result", Answer::WrongKind, "9999 none", "9999", nullptr},
    {"result", Answer::TimeOut, "-1 none", "-1", nullptr},
};

// Names for the failure trace. The switch has no default label, so a compiler that warns about
// unhandled enumerators points here when Answer grows. The return after it covers a value outside
// the enumerators.
const char *answerName(Answer answer)
{
    switch (answer) {
    case Answer::Ok: return "ok";
    case Answer::OkFalse: return "ok-false";
    case Answer::NoData: return "no-data";
    case Answer::Failure: return "failure";
    case Answer::FailureWithData: return "failure-with-data";
    case Answer::WrongKind: return "wrong-kind";
    case Answer::NoEnvelope: return "no-envelope";
    case Answer::TimeOut: return "time-out";
    }
    return "";
}

// Keeps one route for the rules and lets script() change what it answers.
class ServiceRulesTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // Captures this and sends _body as it is when the request arrives, so one registration
        // serves a whole test. The HTTP status is 200 for failure answers as well: a refusal is
        // told by the code inside the envelope.
        standIn().routes().addPublic(RouteVerb::Get, kPath, [this](const RouteRequest &) {
            return RouteReply::json(200, _body);
        });
    }

    // Sets faults, time-out and body for one answer. okData is read for Answer::Ok alone, so tests
    // that script another answer can pass {}.
    void script(Answer answer, const Json &okData)
    {
        // A silence left unused by an earlier case would otherwise swallow the request of this
        // one.
        faults().clear();
        // Only the silent answer is meant to run out of time: the others keep
        // the fixture's generous time-out, which a loaded machine needs.
        BaseService::setRequestTimeout(answer == Answer::TimeOut ? std::chrono::milliseconds(150)
                                                                 : std::chrono::milliseconds(60000));
        const Json failure = {{"code", "1002"}, {"message", "名称重复"}};
        switch (answer) {
        case Answer::Ok: _body = {{"code", "0000"}, {"message", "成功"}, {"data", okData}}; break;
        case Answer::OkFalse: _body = {{"code", "0000"}, {"message", "成功"}, {"data", false}}; break;
        case Answer::NoData: _body = {{"code", "0000"}, {"message", "成功"}, {"data", nullptr}}; break;
        case Answer::Failure: _body = failure; break;
        // Adds kPrefixRecord whatever okData says, which is why the rows with this answer expect
        // "852" where the rule lets the data through.
        case Answer::FailureWithData:
            _body = failure;
            _body["data"] = kPrefixRecord;
            break;
        // A list holding the number 1 is neither a flag, nor a record, nor a list of records, so
        // one body is unreadable for each rule tried with it.
        case Answer::WrongKind: _body = {{"code", "0000"}, {"message", "成功"}, {"data", Json::array({1})}}; break;
        // The code is the number 0 and not the text "0000", so the envelope itself cannot be read.
        // That makes "success" fail as malformed although it does not look at the data.
        case Answer::NoEnvelope: _body = {{"code", 0}, {"message", "成功"}}; break;
        // _body still holds the answer of the case before. With a single silence the repeated
        // request would get that answer, so both attempts have to be silenced.
        case Answer::TimeOut: faults().add(kPath, Fault::silence(), 2); break;
        }
    }

    Json _body;
};

TEST_F(ServiceRulesTest, EachRuleAgainstScriptedAnswers)
{
    const auto all = rules();
    for (const RuleCase &c : kCases) {
        SCOPED_TRACE(std::string(c.rule) + " / " + answerName(c.answer));
        const Rule &rule = all.at(c.rule);
        script(c.answer, rule.okData);
        // Bars gather in the fixture, so those of the row before must go for the count below to
        // hold.
        bars.clear();
        const auto answered = call<QString>([&](QObject *context, Done<QString> done) {
            // done is copied, as the rule reports after the surrounding lambda has returned.
            rule.start(context, [done](QString value, const CallStatus &status) { done(value, status); });
        });
        // Has to come before the value is dereferenced: without an arrival there may be none.
        ASSERT_TRUE(answered.arrived);
        EXPECT_EQ(answered.value->toStdString(), c.value);
        EXPECT_EQ(answered.status.code.toStdString(), c.code);
        // Sets unreadable answers apart from other failures: a refusal with "1002" and a time-out
        // with "-1" must leave malformed false.
        EXPECT_EQ(answered.status.malformed, c.answer == Answer::WrongKind || c.answer == Answer::NoEnvelope);
        if (c.barTitle) {
            // ASSERT and not EXPECT, since the next two lines index bars[0]. A second bar fails
            // here too.
            ASSERT_EQ(bars.size(), 1);
            EXPECT_EQ(bars[0].title.toStdString(), c.barTitle);
            EXPECT_EQ(bars[0].content.toStdString(), c.barContent);
        } else {
            EXPECT_TRUE(bars.isEmpty());
        }
    }
}

// A list read that failed is told from a real empty list by its status only.
TEST_F(ServiceRulesTest, FailedListAndEmptyListDifferOnlyInStatus)
{
    script(Answer::Ok, Json::array());
    auto empty = call<QList<MobileNumPrefix>>([](QObject *c, auto done) { callRule(c, ServiceRules::list<MobileNumPrefix>(done)); });
    script(Answer::Failure, {});
    auto failed = call<QList<MobileNumPrefix>>([](QObject *c, auto done) { callRule(c, ServiceRules::list<MobileNumPrefix>(done)); });
    ASSERT_TRUE(empty.arrived && failed.arrived);
    EXPECT_TRUE(empty.value->isEmpty());
    EXPECT_TRUE(failed.value->isEmpty());
    EXPECT_TRUE(empty.status.ok());
    EXPECT_FALSE(failed.status.ok());
    EXPECT_EQ(failed.status.message, QStringLiteral("名称重复"));
}

// A long list, parsed away from the UI thread, comes whole and in order, and
// one bad element fails it whole as a malformed answer.
TEST_F(ServiceRulesTest, ALongListComesWholeOrFailsWhole)
{
    Json prefixes = Json::array();
    // The long names bring the body up to the size tested below, and the running number in both
    // fields lets each position be checked.
    for (int i = 0; i < 8000; ++i)
        prefixes.push_back({{"prefix", std::to_string(i)}, {"name", "地区名称很长很长的一个地区 " + std::to_string(i)}});
    script(Answer::Ok, prefixes);
    // Guards the premise of the test: if the threshold rises above this body, the test fails here
    // and does not go on with a list too short for the worker. The cast turns the unsigned size
    // into Qt's signed size type.
    ASSERT_GE(qsizetype(_body.dump().size()), BaseService::kParseOnWorkerBytes);
    auto read = call<QList<MobileNumPrefix>>([](QObject *c, auto done) { callRule(c, ServiceRules::list<MobileNumPrefix>(done)); });
    ASSERT_TRUE(read.arrived);
    EXPECT_TRUE(read.status.ok());
    ASSERT_EQ(read.value->size(), 8000);
    // Both ends, the second item and one further in; a shift of the items would show in prefix and
    // name.
    for (int i : {0, 1, 4321, 7999}) {
        EXPECT_EQ(read.value->at(i).prefix, QString::number(i));
        EXPECT_EQ(read.value->at(i).name, QStringLiteral("地区名称很长很长的一个地区 %1").arg(i));
    }

    // One missing name late in the list: 7000 good records stand before it, and none of them may
    // be handed out.
    prefixes[7000].erase("name");
    // The first call of script() copied the list into _body, so the change must be scripted again
    // to reach the wire.
    script(Answer::Ok, prefixes);
    auto failed = call<QList<MobileNumPrefix>>([](QObject *c, auto done) { callRule(c, ServiceRules::list<MobileNumPrefix>(done)); });
    ASSERT_TRUE(failed.arrived);
    EXPECT_TRUE(failed.value->isEmpty());
    EXPECT_TRUE(failed.status.malformed);
    EXPECT_EQ(failed.status.message, QStringLiteral("数据读取失败，请重试"));
}

TEST_F(ServiceRulesTest, NothingRunsOnceTheContextIsGone)
{
    script(Answer::TimeOut, {});
    bool ran = false;
    auto context = std::make_unique<QObject>();
    // This rule shows a bar on a time-out, so a late run would give itself away twice, by the
    // callback and by the bar.
    callRule(context.get(), ServiceRules::flag([&](bool, const CallStatus &) { ran = true; }));
    // Shorter than the 150 ms time-out set by script(), so the call is still open when the context
    // is destroyed.
    test::letTimersPass(100);
    context.reset();
    // Leaves room for two attempts of 150 ms each to run out, so a callback still due would have
    // run by the time of the checks.
    test::letTimersPass(900);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(bars.isEmpty());
}

// A declared write of the rules' record; a refusal that says the state is
// so already settles it.
const Write &kRulesTestWrite = declareWrite(
    Write::post(QStringLiteral("/t/rules-write"), {}).alreadyDoneWhen({QStringLiteral("该预约已处理")}));

// What became of a call reaches its caller as one of its outcomes: only an
// answer of the backend refuses, and a write that went out unanswered, or
// was answered with something unreadable, is of unknown outcome (a warning,
// never a failure), as is a server error after it arrived.
TEST_F(ServiceRulesTest, EachWriteEndingHasItsOutcome)
{
    // Taken from the declaration, so the route and the write share one path.
    const QString writePath = kRulesTestWrite.path();
    int carried = 0;
    Json writeBody;
    // writeBody is captured by reference and read as the request arrives, so setting it in each
    // case is enough.
    standIn().routes().addPublic(RouteVerb::PostWrite, writePath, [&](const RouteRequest &) {
        ++carried;
        return RouteReply::json(200, writeBody);
    });
    const Json record = {{"code", "0000"}, {"message", "成功"}, {"data", kPrefixRecord}};
    // The text comes from WriteRunner, so the expectation follows its wording.
    const QString unknown = QStringLiteral("warning|") + WriteRunner::unknownNoReadMessage();
    // The outcome tells what became of the call, the ending what that means for the write, and the
    // two can part: "该预约已处理" is Refused as an outcome but Settled as an ending, with nothing
    // shown. A 404 ends as a refusal with a bar, whereas a 503 leaves the result unknown and
    // warns. The same unreadable answer is Unknown for a write and Failed for a read.
    const struct
    {
        const char *name;
        bool write;
        Json body;
        std::optional<Fault> fault;
        CallOutcome outcome;
        std::optional<WriteEnding> ending; // a write's
        QString shown; // "bar|…", "warning|…" or "" for nothing
    } cases[] = {
        {"done", true, record, std::nullopt, CallOutcome::Done, WriteEnding::Done, ""},
        {"refused", true, {{"code", "1002"}, {"message", "名称重复"}}, std::nullopt, CallOutcome::Refused,
         WriteEnding::Refused, "bar|名称重复"},
        {"refused as done before", true, {{"code", "1003"}, {"message", "该预约已处理"}}, std::nullopt,
         CallOutcome::Refused, WriteEnding::Settled, ""},
        {"a server error", true, record, Fault::httpStatus(503), CallOutcome::Unknown, WriteEnding::StillUnknown,
         unknown},
        {"not found", true, record, Fault::httpStatus(404), CallOutcome::Failed, WriteEnding::Refused, "bar|系统繁忙"},
        {"carried out, answer lost", true, record, Fault::lostAnswer(), CallOutcome::Unknown,
         WriteEnding::StillUnknown, unknown},
        {"an unreadable answer", true, record, Fault::notJson(), CallOutcome::Unknown, WriteEnding::StillUnknown,
         unknown},
        {"data of the wrong kind", true,
         {{"code", "0000"}, {"message", "成功"}, {"data", Json::array({1})}}, std::nullopt, CallOutcome::Unknown,
         WriteEnding::StillUnknown, unknown},
        {"a read's unreadable answer", false, record, Fault::notJson(), CallOutcome::Failed, std::nullopt,
         "bar|数据读取失败，请重试"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        faults().clear();
        // A lost answer is noticed by running out of time, so its case gets 300 ms while the
        // others keep the long limit. c.fault is tested first because some cases have none to look
        // into.
        BaseService::setRequestTimeout(std::chrono::milliseconds(c.fault && c.fault->kind == Fault::Kind::LostAnswer ? 300 : 60000));
        writeBody = c.body;
        // Both routes get the body, though a case calls just one of them, picked by c.write.
        _body = c.body;
        const QString path = c.write ? writePath : kPath;
        if (c.fault)
            faults().add(path, *c.fault);
        bars.clear();
        warnings.clear();
        if (c.write) {
            const Written<MobileNumPrefix> w = written<MobileNumPrefix>([](QObject *context, auto done) {
                BaseService().write<MobileNumPrefix>(kRulesTestWrite, Json::object(), context, std::move(done));
            });
            EXPECT_EQ(w.status.outcome, c.outcome);
            EXPECT_EQ(w.ending, c.ending);
            // A value comes with Done alone. The other endings leave it empty, even where the body
            // held a full record, as in the case of the lost answer.
            EXPECT_EQ(w.value.has_value(), c.ending == WriteEnding::Done);
        } else {
            const auto answered = call<std::optional<MobileNumPrefix>>([&](QObject *context, auto done) {
                BaseService().getData(path, Json::object(), context,
                                      ServiceRules::record<MobileNumPrefix>(done, ErrorBar::standard()));
            });
            ASSERT_TRUE(answered.arrived);
            EXPECT_EQ(answered.status.outcome, c.outcome);
        }
        // Bars and warnings are folded into one text, so a missing or an extra message fails the
        // same comparison. A bar in the place of a warning shows by its prefix, and an empty text
        // means that nothing was shown.
        QStringList shown;
        for (const Bar &bar : bars)
            shown << QStringLiteral("bar|") + bar.content;
        for (const QString &warning : warnings)
            shown << QStringLiteral("warning|") + warning;
        EXPECT_EQ(shown.join(QLatin1Char(',')).toStdString(), c.shown.toStdString());
    }
    // The time-out is static to BaseService and outlives this test, so it goes back to the value
    // script() uses for answers that arrive.
    BaseService::setRequestTimeout(std::chrono::milliseconds(60000));
}

TEST(ServiceRulesIds, JoinedByCommas)
{
    EXPECT_EQ(ServiceRules::joinIds({12, 15}), QStringLiteral("12,15"));
    // No ids give an empty string, without a stray comma.
    EXPECT_EQ(ServiceRules::joinIds({}), QString());
}

} // namespace
