// Every write the services declare (Write::declared()), sent against the
// stand-in the way a person meets a bad network, and held against the
// stand-in's route table:
// - "close applied": carried out, its answer lost. The warning is shown (no
//   failure bar), the wait was on while the backend carried it out (or the
//   write shows a busy sign of its own and no wait opened), a write with a
//   look is found settled, and the events it touches fire after its caller
//   heard the ending;
// - "lost": carried out, never answered; 停止等待 on its wait and the screen
//   that sent it gone. The caller hears at once that the outcome is not
//   known, nothing is read again before the request has ended, the touched
//   events fire when it has, no bar comes later, and a create sent again
//   (while it runs, and after) never reaches the stand-in a second time;
// - the declarations are the stand-in's write routes, and the POSTs the
//   application sends as reads are the routes marked as reads.
// Coverage comes from the declarations: a declared write with no sample
// body below fails.

#include "demo_data.h"
#include "platform/event_bus.h"
#include "service/base_service.h"
#include "service/call_wait.h"
#include "service/form_encoder.h"
#include "service/write.h"
#include "service/write_runner.h"
#include "stand_in_server.h"
#include "support/service_fixture.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

#include <memory>

using namespace vantrel;
using namespace vantrel::standin;
using namespace std::chrono_literals;

namespace {

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// WriteEnding grows. A value outside the named ones prints as "?".
const char *endingName(WriteEnding ending)
{
    switch (ending) {
    case WriteEnding::Done:
        return "Done";
    case WriteEnding::Refused:
        return "Refused";
    case WriteEnding::Settled:
        return "Settled";
    case WriteEnding::NotArrived:
        return "NotArrived";
    case WriteEnding::StillUnknown:
        return "StillUnknown";
    }
    return "?";
}

} // namespace

namespace vantrel {
// Endings by name in the failures.
void PrintTo(WriteEnding ending, std::ostream *out)
{
    *out << endingName(ending);
}
} // namespace vantrel

namespace {

// Declared ahead because Sample's functions take the fixture, while the fixture's own methods look
// samples up.
class AllWritesTest;

// A body the stand-in carries out for a write of the path, with the records
// it needs made first (a fresh one at every call: each write is sent more
// than once). A route that only a staff member's session may use says so,
// and so does one whose sample another write would undo before it is sent
// (a sign-in code a new code replaces, the state of the one application).
struct Sample
{
    // Called after useSession(), yet the requests it makes go out as the main account, since api()
    // sets that session's headers itself.
    std::function<Json(AllWritesTest &)> body;
    bool asStaff = false;
    // Gives the write a batch of its own in the stopped-write test, where the bodies of a batch
    // are built before the first of them is sent.
    bool alone = false;
    // A path that both creates and changes (a preset saved new or again):
    // the body of the change; `body` is the create's.
    std::function<Json(AllWritesTest &)> change = {};
};
// Only declared here: the table's lambdas call the fixture's methods, so it is defined after the
// class is complete.
const QHash<QString, Sample> &samples();

// The writes the application declares; a test's own (paths below "/t/")
// are left out.
QList<const Write *> applicationWrites()
{
    QList<const Write *> out;
    for (const Write *write : Write::declared())
        if (!write->path().startsWith(QLatin1String("/t/")))
            out.append(write);
    return out;
}

// Gives the HTTP word for the declared verb. Post leaves the switch and reaches the last return.
QByteArray verbOf(const Write &write)
{
    switch (write.verb()) {
    case Write::Verb::Post:
        break;
    case Write::Verb::Delete:
        return QByteArrayLiteral("DELETE");
    case Write::Verb::Get:
        return QByteArrayLiteral("GET");
    }
    return QByteArrayLiteral("POST");
}

// Builds the key shared by the run log and the route comparison, for example "POST
// /project/create". Both sides of a comparison have to come through here, or one route would
// appear under two names.
QString routeKey(const QByteArray &verb, const QString &path)
{
    return QString::fromLatin1(verb) + QLatin1Char(' ') + path;
}


// The same text as routeKey(), as a std::string because traces and failure messages print it.
std::string nameOf(const Write &write)
{
    return (QString::fromLatin1(verbOf(write)) + QLatin1Char(' ') + write.path()).toStdString();
}

// The text of a call's arguments from just after its "(" to the matching
// ")"; empty when the statement ends first.
QString argumentsAt(const QString &text, qsizetype open)
{
    // Starts at one for the parenthesis the caller has already passed. For the text a(b), c) the
    // depth goes 1, 2, 1, 0 and the result is a(b), c.
    int depth = 1;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Skips a string literal whole, so a parenthesis or semicolon inside quotes does not
            // count. A backslash also skips the character after it, which keeps an escaped quote
            // from ending the literal.
            for (++i; i < text.size() && text.at(i) != QLatin1Char('"'); ++i)
                if (text.at(i) == QLatin1Char('\\'))
                    ++i;
        } else if (c == QLatin1Char('(')) {
            ++depth;
        } else if (c == QLatin1Char(')') && --depth == 0) {
            // Taking i - open characters leaves the closing parenthesis out.
            return text.mid(open, i - open);
        } else if (c == QLatin1Char(';')) {
            break;
        }
    }
    return {};
}

// The paths the application POSTs as reads, read from its services: the
// path of each call of `postRead` or `postShared`, or, where that path is a
// helper's parameter, the paths its callers hand the helper.
QStringList readPosts()
{
    // Whole texts are kept, because the second pass below searches them again for the callers of
    // helpers.
    QHash<QString, QString> files;
    QDirIterator it(QStringLiteral(VANTREL_SOURCE_DIR "/app/service"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.insert(file.fileName(), QString::fromUtf8(file.readAll()));
    }
    // Matches the name as a whole word and ends just past the opening parenthesis, which is the
    // position argumentsAt() expects.
    static const QRegularExpression call(QStringLiteral(R"re(\b(postRead|postShared)\s*\()re"));
    // Accepts a first argument that begins with a quoted path, bare or inside QStringLiteral, and
    // captures the path. The path has to start with a slash, so other strings do not pass.
    static const QRegularExpression literal(QStringLiteral(R"re(^\s*(?:QStringLiteral\()?"(/[^"]*)")re"));
    // A lone identifier: the path is in a variable here and has to be sought at the callers.
    static const QRegularExpression parameter(QStringLiteral(R"re(^\s*(\w+)\s*$)re"));
    // Recognises the head of a function definition: a line starting with a letter, a name with its
    // parameter list, an optional const and the opening brace. The name is captured. Semicolons
    // and braces are barred from the parameter list, so a match cannot run on across statements.
    static const QRegularExpression definition(QStringLiteral(R"re(\n[A-Za-z][^\n;]*?\b(\w+)\s*\([^;{}]*\)\s*(?:const\s*)?\{)re"));
    QStringList paths;
    QStringList helpers;
    for (const QString &text : std::as_const(files)) {
        for (auto m = call.globalMatch(text); m.hasNext();) {
            const auto found = m.next();
            const QString arguments = argumentsAt(text, found.capturedEnd());
            // Cut at the first comma, which is enough for a path: from QStringLiteral("/a/b"),
            // params it keeps QStringLiteral("/a/b").
            const QString first = arguments.section(QLatin1Char(','), 0, 0);
            if (const auto path = literal.match(first); path.hasMatch()) {
                paths << path.captured(1);
            } else if (parameter.match(first).hasMatch()) {
                // A helper's own parameter: the function it stands in.
                QString helper;
                // Searches the text before the call and keeps the last match, which is the nearest
                // definition above it and so the function the call stands in.
                for (auto d = definition.globalMatch(text.left(found.capturedStart())); d.hasNext();)
                    helper = d.next().captured(1);
                if (!helper.isEmpty())
                    helpers << helper;
            }
        }
    }
    // Runs after the first pass, when the helpers of all the files are known, because a caller may
    // sit in another file than its helper.
    for (const QString &helper : std::as_const(helpers)) {
        // The pattern also hits the helper's own definition; a parameter list without a path
        // literal adds nothing there.
        const QRegularExpression use(QStringLiteral(R"re(\b%1\s*\()re").arg(helper));
        for (const QString &text : std::as_const(files))
            for (auto m = use.globalMatch(text); m.hasNext();) {
                const auto found = m.next();
                // Not tied to the start of the arguments, so the path may stand at any place among
                // them, but it has to be wrapped in QStringLiteral to be found.
                const auto path = QRegularExpression(QStringLiteral(R"re(QStringLiteral\("(/[^"]*)"\))re"))
                                      .match(argumentsAt(text, found.capturedEnd()));
                if (path.hasMatch())
                    paths << path.captured(1);
            }
    }
    // One path may be posted from two places, and QHash has no fixed order. After these two steps
    // each path comes once, in an order that is the same from run to run.
    paths.removeDuplicates();
    paths.sort();
    return paths;
}

class AllWritesTest : public ServiceFixture
{
public:
    // --- what the samples are made of: the main account's own requests to
    // the stand-in (not through the application), and its store ---

    // The answer's data; a refusal fails the test.
    Json api(const QByteArray &verb, const QString &path, const Json &params = Json::object(), bool json = false)
    {
        // A POST carries its parameters in the body, as JSON when asked and form-encoded
        // otherwise; other verbs carry them in the query. An empty set leaves the address without
        // a question mark.
        QByteArray body;
        QString target = path;
        if (verb == "POST")
            body = json ? QByteArray::fromStdString(params.dump()) : FormEncoder::encode(params);
        else if (!params.empty())
            target += QLatin1Char('?') + QString::fromLatin1(FormEncoder::encode(params));
        QNetworkRequest req = request(target);
        // The main account's headers are set whatever session the application is in, so the
        // samples of staff writes can still make records.
        setSessionHeaders(req, &mainSession());
        if (verb == "POST")
            req.setHeader(QNetworkRequest::ContentTypeHeader,
                          json ? QByteArray(BaseService::kJsonContentType) : QByteArray(BaseService::kFormContentType));
        const HttpAnswer answer = StandInFixture::send(verb, req, body);
        const Json envelope = answer.json();
        if (answer.code() != QLatin1String("0000")) {
            // Does not stop the test. The caller gets a null Json, which idOf() turns into 0, and
            // this message explains the failures that follow from it.
            ADD_FAILURE() << "a sample's own request was refused: " << verb.toStdString() << " " << path.toStdString()
                          << " " << params.dump() << " -> " << answer.body.toStdString();
            return Json();
        }
        return envelope.value("data", Json());
    }
    // Zero stands for no record, both for an answer that is not an object and for an object
    // without an id.
    qint64 idOf(const Json &record) { return record.is_object() ? record.value("id", qint64(0)) : 0; }

    // A name no other sample used.
    QString unique(const QString &stem) { return stem + QString::number(++_made); }
    // Puts eight digits after 135 to reach the eleven of a mobile number: with the counter at 0
    // the call gives 13540000001.
    QString uniqueMobile() { return QStringLiteral("135%1").arg(++_made + 40000000); }

    void sql(const QString &text, const QVariantList &values = {}) { standIn().database().exec(text, values); }
    QVariant scalar(const QString &text, const QVariantList &values = {})
    {
        // A query without a result becomes an invalid QVariant, which is what demoRow() tests for.
        return standIn().database().scalar(text, values).value_or(QVariant());
    }
    // A copy of the table's row `id` with the columns of `set` changed; its
    // id (a given "id" in `set` for a table keyed by text).
    QVariant copyRow(const QString &table, const QVariant &id, QVariantMap set)
    {
        // Read before the loop, since take() below removes the entries it uses.
        const QVariant givenId = set.value(QStringLiteral("id"));
        QStringList columns;
        // Asks SQLite for the table's columns, so the copy follows the schema without a list kept
        // here. Field 1 of each table_info row is the column's name.
        QSqlQuery info = standIn().database().exec(QStringLiteral("PRAGMA table_info(%1)").arg(table), {});
        while (info.next())
            columns << info.value(1).toString();
        QStringList names, picks;
        QVariantList values;
        for (const QString &column : std::as_const(columns)) {
            // Leaving id out lets the database assign the next one; a table keyed by text needs
            // the caller to name it in set.
            if (column == QLatin1String("id") && !set.contains(column))
                continue;
            names << QStringLiteral("\"%1\"").arg(column);
            if (set.contains(column)) {
                picks << QStringLiteral("?");
                // Values are gathered in the order of their question marks. Taking the entry out
                // also leaves set empty once each of its names has met a column.
                values << set.take(column);
            } else {
                picks << QStringLiteral("\"%1\"").arg(column);
            }
        }
        // Whatever is left names a column the table does not have. The streamed part is evaluated
        // on failure alone, so firstKey() is not called on an empty map.
        EXPECT_TRUE(set.isEmpty()) << table.toStdString() << " has no column " << set.firstKey().toStdString();
        // Comes last, because the placeholder of the WHERE clause follows those of the SELECT
        // list.
        values << id;
        // Copies inside the database, without reading the old values out. For a table t with
        // columns id, gid and status, and status in set, the statement is INSERT INTO t
        // ("gid","status") SELECT "gid",? FROM t WHERE id = ?.
        const auto made = standIn().database().insert(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE id = ?")
                                                          .arg(table, names.join(QLatin1Char(',')), picks.join(QLatin1Char(','))),
                                                      values);
        EXPECT_TRUE(made.has_value()) << "no copy of " << table.toStdString() << " " << id.toString().toStdString();
        // With a text key the caller's own id is returned, as the number that insert() gives is
        // not that key.
        return givenId.isValid() ? givenId : QVariant(made.value_or(0));
    }
    // A row of the demo studio the query (selecting an id) finds.
    QVariant demoRow(const QString &query, const QVariantList &values = {})
    {
        // The first row of the result counts, so callers write ORDER BY to get the same row in
        // each run.
        const QVariant id = scalar(query, values);
        EXPECT_TRUE(id.isValid()) << "the demo data has no row for " << query.toStdString();
        return id;
    }

    static qint64 gid() { return DemoData::studioId; }
    qint64 now() { return standIn().clock().nowMs(); }
    // Midnight of a day a few weeks from now (a fresh one each call).
    qint64 laterDay()
    {
        // The remainder is taken before 20 is added, so the day lies 20 to 319 days ahead: a
        // counter of 305 leaves 5, which makes 25 days.
        const QDate day = QDateTime::fromMSecsSinceEpoch(now()).date().addDays(20 + ++_made % 300);
        // Local midnight comes from startOfDay() and not from rounding milliseconds, which would
        // give midnight in UTC.
        return day.startOfDay().toMSecsSinceEpoch();
    }
    QString picture(const QString &prefix) { return storedPicture(prefix); }

    Json mpBound()
    {
        // A binding that is there already is left alone, so the samples for opening and closing
        // can both call this. Both writes send an empty body, which is what it returns.
        sql(QStringLiteral("INSERT OR IGNORE INTO mp_bindings (gid, open_id, msg_open) VALUES (?, 'o-all-writes', 0)"),
            {gid()});
        return Json::object();
    }
    // Hands out an existing preset instead of making one. Other samples build projects and groups
    // from it, so a sample may change it but must not remove it.
    qint64 preset() { return demoRow(QStringLiteral("SELECT id FROM project_presets WHERE gid = ? ORDER BY id"), {gid()}).toLongLong(); }
    // A fresh project of the demo studio in the given state (1 new, 2 sent,
    // 3 picked, 6 delivered).
    qint64 project(int status = 1)
    {
        // Each state is reached by the requests that lead to it, on top of those for the state
        // before. project(3), for example, makes the project, adds a draft, asks for the code,
        // submits the pick and adds a final photo.
        const qint64 id = idOf(api("POST", QStringLiteral("/project/create"),
                                   Json{{"type", 1}, {"title", unique(QStringLiteral("全写项目")).toStdString()},
                                        {"settingId", preset()}, {"tagIds", Json::array()}},
                                   true));
        if (status >= 2) {
            // The draft is added before the pick is submitted, so the project has a photo in it by
            // then.
            photo(id, QStringLiteral("draft"));
            api("POST", QStringLiteral("/project/qr/code/v2"), Json{{"id", id}, {"width", 430}});
        }
        if (status >= 3) {
            api("POST", QStringLiteral("/project/status/submit"), Json{{"pid", id}});
            // Added here and not in the next step, so that a project in state 3 is ready for the
            // final submit, which is itself one of the writes under test.
            photo(id, QStringLiteral("final"));
        }
        // States 4 and 5 have no step of their own: asking for one of them stops at 3.
        if (status >= 6)
            api("POST", QStringLiteral("/project/status/final/submit"), Json{{"pid", id}});
        return id;
    }
    qint64 removedProject()
    {
        const qint64 id = project();
        // Removed but not for good, which is the state that both the undo and the final removal
        // start from.
        api("POST", QStringLiteral("/project/remove"), Json{{"id", id}});
        return id;
    }
    // One of the project's customers (as a customer who picks would be).
    qint64 projectCustomer(qint64 pid)
    {
        // The user ids are made up and start above 800000. The row is written straight into the
        // table, without a customer's session.
        const qint64 uid = 800000 + ++_made;
        sql(QStringLiteral("INSERT INTO project_customers (project_id, gid, user_id, nickname, is_chief) VALUES (?, ?, ?, ?, 0)"),
            {pid, gid(), uid, unique(QStringLiteral("客人"))});
        return uid;
    }
    // A photo of the project: "draft", "final" or "trailer".
    qint64 photo(qint64 pid, const QString &kind)
    {
        const QString name = unique(QStringLiteral("IMG_")) + QStringLiteral(".jpg");
        // One body serves the three kinds; kind picks the route and the folder in the key. A
        // record is enough for the samples, so no picture is stored under the key.
        Json body{{"pid", pid}, {"key", ("photo/" + kind + "/" + name).toStdString()}, {"name", name.toStdString()},
                  {"size", 2048}, {"exif", "{}"}, {"score", 0}};
        return idOf(api("POST", QStringLiteral("/photo/%1/create").arg(kind), body));
    }
    qint64 projectWithDraft()
    {
        const qint64 pid = project();
        photo(pid, QStringLiteral("draft"));
        return pid;
    }
    // A fresh project with one draft: {"pid", "ids"}, as the draft marks send them.
    Json draftIds()
    {
        // The project is held in a variable because the photo has to belong to the same project
        // that the body names.
        const qint64 pid = project();
        return Json{{"pid", pid}, {"ids", std::to_string(photo(pid, QStringLiteral("draft")))}};
    }
    QString signInCode(const QString &mobile) { return standIn().lastSignInCode(mobile); }
    qint64 folder(qint64 pid)
    {
        return idOf(api("POST", QStringLiteral("/photo/draft/folder/create"),
                        Json{{"pid", pid}, {"title", unique(QStringLiteral("文件夹")).toStdString()}}));
    }
    qint64 group()
    {
        return idOf(api("POST", QStringLiteral("/project/group/create"),
                        Json{{"title", unique(QStringLiteral("全写团体")).toStdString()}, {"settingId", preset()},
                             {"tagIds", Json::array()}},
                        true));
    }
    QList<qint64> groupMembers(qint64 group, int count)
    {
        // One batch request makes the members. Their titles travel in a single string joined by
        // commas, so a title must not contain a comma.
        QStringList titles;
        for (int i = 0; i < count; ++i)
            titles << unique(QStringLiteral("成员"));
        const Json made = api("POST", QStringLiteral("/project/group/create/batch"),
                              Json{{"id", group}, {"titles", titles.join(QLatin1Char(',')).toStdString()}});
        // The ids follow the order of the answer. After a refused request the answer is a null
        // Json, the loop runs zero times and the list is empty.
        QList<qint64> ids;
        for (const Json &member : made)
            ids << idOf(member);
        return ids;
    }
    qint64 projectTag()
    {
        return idOf(api("POST", QStringLiteral("/project/group/tag/create"),
                        Json{{"title", unique(QStringLiteral("栏目")).toStdString()}, {"pgid", 0}, {"pid", 0}}));
    }
    qint64 customer()
    {
        return idOf(api("POST", QStringLiteral("/customer/create"),
                        Json{{"nickname", unique(QStringLiteral("客户")).toStdString()}}, true));
    }
    // A dictionary entry of the type (2 consumption types, 3 tags ...).
    qint64 dic(int type)
    {
        // The route takes an array of entries and answers with an array, so the one entry made
        // here is at its front.
        const Json made = api("POST", QStringLiteral("/customer/data/dic/create"),
                              Json{{"dataDics", Json::array({{{"type", type}, {"name", unique(QStringLiteral("字典")).toStdString()}}})}},
                              true);
        // front() must not be called on an empty array, and a refused request gives no array at
        // all.
        return made.is_array() && !made.empty() ? idOf(made.front()) : 0;
    }
    qint64 visitor()
    {
        // Inserted directly, with is_new set to 1, so the write that clears new visitors has one
        // to clear. A failed insert gives 0.
        return standIn()
            .database()
            .insert(QStringLiteral("INSERT INTO source_customers (gid, nickname, avatar, last_action_time, target_type,"
                                   " source, is_new) VALUES (?, ?, '', ?, 1, 1, 1)"),
                    {gid(), unique(QStringLiteral("访客")), now()})
            .value_or(0);
    }
    qint64 plan()
    {
        // The time is midnight plus 10 * 3600000 = 36000000 ms, ten hours into a day drawn from
        // the counter.
        return idOf(api("POST", QStringLiteral("/plan/save"),
                        Json{{"name", unique(QStringLiteral("计划")).toStdString()}, {"mobile", "13812345678"},
                             {"payStatus", 0}, {"time", laterDay() + 10 * 3600000}}));
    }
    qint64 role()
    {
        return idOf(api("POST", QStringLiteral("/role/create"),
                        Json{{"title", unique(QStringLiteral("角色")).toStdString()}, {"permissionIds", permissionIds()}}));
    }
    std::string permissionIds()
    {
        // A single permission, the one with the lowest id. As text it already has the form of the
        // comma-separated list that the role routes take.
        return demoRow(QStringLiteral("SELECT id FROM permissions ORDER BY id")).toString().toStdString();
    }
    qint64 staff()
    {
        // Each member gets a role and a number made for it; a number that is already in use would
        // be refused.
        return idOf(api("POST", QStringLiteral("/staff/create"),
                        Json{{"mobileNum", uniqueMobile().toStdString()}, {"name", unique(QStringLiteral("员工")).toStdString()},
                             {"roleIds", std::to_string(role())}}));
    }
    // "combo" or "portfolio".
    qint64 showcaseItem(const QString &kind)
    {
        // The kind is part of the path, so one method serves both showcases.
        const Json made = api("POST", QStringLiteral("/%1/create").arg(kind),
                              Json{{"title", unique(QStringLiteral("全写")).toStdString()}, {"catId", 0}});
        return idOf(made);
    }
    qint64 showcaseCategory(const QString &kind)
    {
        return idOf(api("POST", QStringLiteral("/%1/category/create").arg(kind),
                        Json{{"title", unique(QStringLiteral("分类")).toStdString()}}));
    }
    qint64 showcaseTag(const QString &kind, qint64 category)
    {
        // A tag hangs on a category through cid, so the caller has to make the category first.
        return idOf(api("POST", QStringLiteral("/%1/tag/create").arg(kind),
                        Json{{"cid", category}, {"title", unique(QStringLiteral("标签")).toStdString()}}));
    }
    // A sample photo of the item; its id and key.
    std::pair<qint64, std::string> showcasePhoto(const QString &photoPath, qint64 item)
    {
        const std::string key = ("showcase/" + unique(QStringLiteral("P")) + ".jpg").toStdString();
        // photoPath is the photo prefix of the kind, "/photo/combo" or "/photo/port". The item
        // goes in as pid, and the key doubles as the name.
        const Json made = api("POST", photoPath + QStringLiteral("/create"),
                              Json{{"pid", item}, {"key", key}, {"name", key}, {"size", 4096}, {"exif", "{}"}});
        // Both are returned because removing and reordering name a photo by id, while a
        // portfolio's cover is named by key.
        return {idOf(made), key};
    }
    qint64 comboSpec()
    {
        const QString title = unique(QStringLiteral("规格"));
        api("POST", QStringLiteral("/combo/spec/save"), Json{{"title", title.toStdString()}});
        // The id is looked up by title instead of being taken from the answer, which works because
        // unique() gave this title to one row alone.
        return scalar(QStringLiteral("SELECT id FROM combo_specs WHERE gid = ? AND title = ?"), {gid(), title}).toLongLong();
    }
    qint64 swiper()
    {
        // Making room before each new banner lets the samples of a run ask for one as often as
        // they need.
        keepRoomForSwipers();
        return idOf(api("POST", QStringLiteral("/home/swiper/save"),
                        Json{{"targetType", 0}, {"cover", picture(QStringLiteral("image/home/swiper/")).toStdString()}}));
    }
    // Keeps the five newest banners, which leaves three places free. A reorder sample makes two:
    // the second call trims again, but the first banner survives as the newest of the five.
    void keepRoomForSwipers()
    {
        // The home page holds eight banners at most.
        sql(QStringLiteral("DELETE FROM home_swipers WHERE gid = ? AND id NOT IN"
                           " (SELECT id FROM home_swipers WHERE gid = ? ORDER BY id DESC LIMIT 5)"),
            {gid(), gid()});
    }
    qint64 member()
    {
        return idOf(api("POST", QStringLiteral("/home/member/save"),
                        Json{{"name", unique(QStringLiteral("成员")).toStdString()}, {"title", "摄影师"}}));
    }
    // A paid order of a project, open to withdraw and to refund.
    std::string order()
    {
        const QVariant demo = demoRow(QStringLiteral("SELECT id FROM project_orders WHERE gid = ? ORDER BY id"), {gid()});
        const QString id = unique(QStringLiteral("AW"));
        // Resets what the demo order may have gone through, so that no withdrawal and no refund is
        // recorded on the copy. The table is keyed by text, so the new id is given.
        copyRow(QStringLiteral("project_orders"), demo,
                {{"id", id}, {"status", 1}, {"status_withdraw", 0}, {"refund_amount", QVariant()},
                 {"sub_mchid", QVariant()}, {"withdraw_time", QVariant()}});
        // Removes any block held against this order id, so that a withdrawal is open.
        sql(QStringLiteral("DELETE FROM wallet_withdraw_blocks WHERE order_id = ?"), {id});
        return id.toStdString();
    }
    // A paid reservation, not handled yet.
    qint64 reservation()
    {
        const QVariant demo = demoRow(QStringLiteral("SELECT id FROM reservations WHERE gid = ? ORDER BY id"), {gid()});
        // No id is given, so the database assigns a number. plan_id is emptied, or the copy would
        // point at the plan of the demo reservation.
        return copyRow(QStringLiteral("reservations"), demo,
                       {{"status", 0}, {"pay_status", 1}, {"withdrawn", 0}, {"plan_id", QVariant()}})
            .toLongLong();
    }
    // The studio's latest authentication, set to the state given.
    std::string application(int status)
    {
        // The highest seq is the latest application. Each call rewrites the state of this same
        // row, so two samples that use it would undo each other if they were built side by side.
        const QVariant id = demoRow(QStringLiteral("SELECT id FROM auth_applyments WHERE gid = ? ORDER BY seq DESC"), {gid()});
        sql(QStringLiteral("UPDATE auth_applyments SET status = ? WHERE id = ?"), {status, id});
        return id.toString().toStdString();
    }

    // --- the runs ---

    int waitsOpened = 0;
    QHash<int, bool> waitOpen; // wait id -> open
    // Read right after a send, to learn which wait that send opened.
    int lastWait = 0;
    // Several waits are open at once while a batch is under way, hence a count and not a flag.
    int waitsOpen() const { return int(std::count(waitOpen.cbegin(), waitOpen.cend(), true)); }

    // Every request a route carried out, by route: whether a wait was open
    // then, and the envelope code it answered.
    struct Run
    {
        bool waitOpen = false;
        // Stays empty in a default Run, so a run that is missing does not pass for one answered
        // "0000".
        QString code;
    };
    // The samples' own requests are logged here too. A count to compare with is therefore taken
    // after the samples have been made.
    QHash<QString, QList<Run>> handled;

    // Every touched event since the test began, with how many endings the
    // callers of the write under way had heard by then.
    struct Fired
    {
        QString event;
        QVariant argument;
        // With one write under way, 1 means that its caller had heard before the event fired, and
        // 0 that the event came first.
        int heard = 0;
    };
    QList<Fired> fired;
    // Shared with the callback of the write, so an ending that comes late still has a list to go
    // to. It is null while no write is tracked.
    std::shared_ptr<QList<WriteEnding>> heard;

    void SetUp() override
    {
        ServiceFixture::SetUp();
        if (HasFatalFailure())
            return;
        signInAsMain();
        // The hook opens a wait, and the function it returns closes that wait. The id comes from
        // CallWait, so a test can stop the wait by id as the loading dialog would.
        WriteRunner::setWaitHook([this](const QString &) -> std::function<void()> {
            ++waitsOpened;
            lastWait = CallWait::open();
            waitOpen.insert(lastWait, true);
            // A copy, because lastWait moves on when the next write of a batch opens its own wait.
            const int id = lastWait;
            return [this, id] { waitOpen[id] = false; };
        });
        // Taken by value: the copy gets the logging handler and is then added under the same verb
        // and path.
        for (Route route : standIn().routes().all()) {
            const QString key = routeKey(verbName(route.verb), route.path);
            // The original handler is kept in the capture, as route.handler itself is being
            // overwritten.
            route.handler = [this, key, inner = route.handler](const RouteRequest &request) {
                // Read before the inner handler runs, since the question is whether the user saw a
                // wait while the backend was at work.
                const bool waitOpen = waitsOpen() > 0;
                RouteReply reply = inner(request);
                // Parsing runs with exceptions off: a body that is not JSON gives a discarded
                // value, for which is_object() is false, and the code is logged as "?".
                const auto envelope = nlohmann::ordered_json::parse(reply.body.toStdString(), nullptr, false);
                handled[key].append({waitOpen, envelope.is_object() ? QString::fromStdString(envelope.value("code", ""))
                                                                    : QStringLiteral("?")});
                // The reply goes on unchanged, so the logging does not alter what the application
                // receives.
                return reply;
            };
            standIn().routes().add(route);
        }
        // Many writes touch the same event. One listener for each event is enough, and a second
        // would log each firing twice.
        QSet<QString> events;
        for (const Write *write : applicationWrites())
            for (const Write::Touch &touch : write->touches())
                if (!events.contains(touch.event.toString())) {
                    events.insert(touch.event.toString());
                    _listeners.append(bus().on(touch.event, [this, name = touch.event.toString()](const QVariant &arg) {
                        fired.append({name, arg, heard ? int(heard->size()) : 0});
                    }));
                }
    }

    void TearDown() override
    {
        // The listeners capture this object, so they are taken off before the base is torn down
        // and the fixture goes.
        for (const auto id : std::as_const(_listeners))
            bus().off(id);
        ServiceFixture::TearDown();
    }

    std::optional<Sample> sampleOf(const Write &write)
    {
        const auto found = samples().constFind(write.path());
        if (found == samples().cend()) {
            // Fails without ending the test, so that one run names each declaration that has no
            // sample.
            ADD_FAILURE() << nameOf(write) << ": a declared write with no sample body in all_writes_test.cpp";
            return std::nullopt;
        }
        // A copy, because the table is shared between the tests and body may be replaced next.
        Sample sample = *found;
        // One path can be declared twice, as a create and as a change; isCreate() tells which of
        // the two this declaration is.
        if (!write.isCreate() && sample.change)
            sample.body = sample.change;
        return sample;
    }

    // Sends the write; its caller's endings are collected in `into`.
    static void sendWrite(const Write &write, const Json &sent, QObject *context, std::shared_ptr<QList<WriteEnding>> into)
    {
        // The callback holds its own share of the list, so an ending can still be stored after the
        // test has let go of its pointer.
        BaseService().write(write, sent, context, [into](const Written<NoData> &written) { into->append(written.ending); });
    }

    int runsOf(const Write &write) { return int(handled.value(routeKey(verbOf(write), write.path())).size()); }
    // An index with no entry gives an empty Run, so a missing run shows up as a wrong code and not
    // as a crash.
    Run runOf(const Write &write, int index) { return handled.value(routeKey(verbOf(write), write.path())).value(index); }

    // What a create names as its identity is sent at the top of its body,
    // and an event listener's argument is made from what was sent.
    void checkSent(const Write &write, const Json &sent)
    {
        // A key of the identity may be left out (a new plan has no id yet),
        // but not all of them: that would tell no create from another.
        if (write.isCreate()) {
            // A create may name several keys, and one of them in the body is enough.
            bool any = false;
            for (const QString &key : write.identity())
                any = any || (sent.is_object() && sent.contains(key.toStdString()));
            EXPECT_TRUE(any) << nameOf(write) << ": none of its identity is a key of what it sends";
        }
        for (const Write::Touch &touch : write.touches()) {
            if (!touch.argument)
                continue;
            const QVariant argument = touch.argument(sent);
            // Zero is also what idOf() gives for a record that could not be made, so a failed
            // sample is caught here before its write is sent.
            EXPECT_TRUE(argument.isValid() && !argument.isNull() && argument.toString() != QLatin1String("0"))
                << nameOf(write) << ": " << touch.event.text() << " gets no argument from what is sent";
        }
    }

    // The touched events fired since `from`, by name.
    QHash<QString, int> firedSince(qsizetype from) const
    {
        // Counts from a position in the log. Callers note fired.size() before the send and pass it
        // in.
        QHash<QString, int> out;
        for (qsizetype i = from; i < fired.size(); ++i)
            ++out[fired[i].event];
        return out;
    }
    // "event x count" lines, sorted: what a failure prints.
    static std::string counted(const QHash<QString, int> &events)
    {
        // Comparing sorted text instead of the hashes makes a failure show both sides line by
        // line, for example "a x1" against "a x2", whatever order the hash has.
        QStringList lines;
        for (auto it = events.cbegin(); it != events.cend(); ++it)
            lines << QStringLiteral("%1 x%2").arg(it.key()).arg(it.value());
        lines.sort();
        return lines.join(QLatin1Char('\n')).toStdString();
    }
    // The expected side of the comparison with firedSince(). An event that a declaration lists
    // twice is expected twice.
    static QHash<QString, int> touchesOf(const Write &write)
    {
        QHash<QString, int> out;
        for (const Write::Touch &touch : write.touches())
            ++out[touch.event.toString()];
        return out;
    }

    void useSession(bool asStaff)
    {
        // No new sign-in when the session is right already. _asStaff starts as false because
        // SetUp() signs in as the main account.
        if (asStaff == _asStaff)
            return;
        _asStaff = asStaff;
        if (asStaff)
            signInAsStaff();
        else
            signInAsMain();
    }

private:
    // One counter stands behind names, numbers, user ids and days, so two helpers do not draw the
    // same value from it. It starts at 0 in each test, as gtest makes a new fixture object for
    // each.
    int _made = 0;
    bool _asStaff = false;
    QList<EventBus::ListenerId> _listeners;
};

// "close applied": the backend carries the write out and the connection
// closes before its answer.
TEST_F(AllWritesTest, AWriteWhoseAnswerIsLostIsWaitedForToldAndReadAgain)
{
    for (const Write *write : applicationWrites()) {
        SCOPED_TRACE(nameOf(*write));
        const std::optional<Sample> sample = sampleOf(*write);
        if (!sample)
            continue;
        useSession(sample->asStaff);
        // Built before the baselines and the fault below: the requests of the sample pass through
        // the same logged routes, and they have to get their answers.
        const Json sent = sample->body(*this);
        checkSent(*write, sent);
        const int runsBefore = runsOf(*write);
        const int waitsBefore = waitsOpened;
        const qsizetype barsBefore = bars.size(), warningsBefore = warnings.size(), firedBefore = fired.size();
        faults().clear();
        faults().add(write->path(), Fault::afterApplying(Fault::closeConnection()));
        // Set before the send, because the event listeners read its size at the moment they fire.
        heard = std::make_shared<QList<WriteEnding>>();
        auto screen = std::make_unique<QObject>();
        sendWrite(*write, sent, screen.get(), heard);
        const bool waits = write->shown() == Write::Shows::Wait;
        // Checked with no event loop in between, so the wait has to open within the send itself.
        EXPECT_EQ(waitsOpened - waitsBefore, waits ? 1 : 0)
            << "the shared wait opens with the send, unless the write shows a busy sign of its own";
        // Both conditions are needed: the caller hears its ending before the touched events fire,
        // and the checks below count those events. The 20 s cover the time the runner takes to
        // look or to send again.
        ASSERT_TRUE(waitFor([&] { return !heard->isEmpty() && WriteRunner::running() == 0; }, 20000));
        // The next sample is built before the loop reaches its own clear(), so a fault left in
        // place could hit that sample's requests.
        faults().clear();

        // The log did not grow, so there is no entry for runOf() to read.
        if (runsOf(*write) <= runsBefore) {
            ADD_FAILURE() << "the write never reached the stand-in";
            continue;
        }
        // The old count is the index of the new run: after 3 earlier runs it is at 3. A DELETE or
        // GET that is sent again adds another entry behind it.
        const Run run = runOf(*write, runsBefore);
        EXPECT_EQ(run.code.toStdString(), "0000") << "the stand-in did not carry out the sample";
        EXPECT_EQ(run.waitOpen, waits) << "a wait was on while the backend carried it out";
        EXPECT_EQ(waitsOpen(), 0) << "the wait closes with the write";

        EXPECT_EQ(heard->size(), 1) << "the caller hears one ending";
        const WriteEnding ending = heard->first();
        // A DELETE or a GET is sent once more after a lost answer: the
        // repeat's answer tells (done, or the backend's "already gone" that
        // settles it).
        const bool repeated = write->verb() != Write::Verb::Post;
        // For a POST, Done would claim an answer that never came, while Refused and NotArrived
        // would deny a change that was made.
        EXPECT_TRUE(ending == WriteEnding::Settled || ending == WriteEnding::StillUnknown
                    || (repeated && ending == WriteEnding::Done))
            << "a write that was carried out ended as " << endingName(ending)
            << (repeated && ending == WriteEnding::Refused
                    ? " (its declaration does not name the refusal of a repeat that finds it done already)"
                    : "");
        // A look asks the backend whether the change is there. The change was made, so the look
        // has to turn the unknown outcome into Settled.
        if (write->look() && write->verb() == Write::Verb::Post) {
            EXPECT_EQ(ending, WriteEnding::Settled) << "its look did not find what was carried out";
        }
        EXPECT_EQ(bars.size(), barsBefore) << "no failure bar for a write that was carried out";
        const bool told = warnings.size() > warningsBefore;
        // A form saved as typed must not warn here. Otherwise StillUnknown has to warn, and so has
        // a POST that settled; a DELETE or GET that ended on its repeat may do either.
        if (write->shown() == Write::Shows::AsTyped) {
            EXPECT_FALSE(told) << "a form saved as typed tells an unknown outcome itself";
        } else if (ending == WriteEnding::StillUnknown || (ending == WriteEnding::Settled && !repeated)) {
            EXPECT_TRUE(told) << "the unknown outcome is told";
        }

        // Compared as counts by name, so a missing event, an extra one and a doubled one each make
        // the two texts differ.
        EXPECT_EQ(counted(firedSince(firedBefore)), counted(touchesOf(*write))) << "each touched event fires once";
        // The listener noted how many endings had been heard when the event fired. There is one
        // ending in all, so 1 says that the caller came first.
        for (qsizetype i = firedBefore; i < fired.size(); ++i)
            EXPECT_EQ(fired[i].heard, 1) << fired[i].event.toStdString() << " fired before the write had ended";
        // Requests of the next sample run before a new list is set, and events they might cause
        // must not be tied to this write.
        heard.reset();
    }
    // The last write may have been one for staff, so the main account is signed in again.
    useSession(false);
}

// "lost": the backend carries the write out and never answers; the user
// presses 停止等待 and the screen goes. Writes run a few at a time, each on
// a path of its own (the requests then share the time-out).
TEST_F(AllWritesTest, AStoppedWriteEndsQuietlyAfterItsScreenAndNeverMakesATwin)
{
    // Kept short because a silent request ends by running into this time-out, and each batch has
    // to sit it out.
    constexpr auto kLost = 400ms;
    constexpr int kAtOnce = 6;
    // One write of a batch with what is needed to judge it later. The lists are shared with
    // callbacks, which may run after the screen has gone.
    struct Sent
    {
        const Write *write = nullptr;
        Json body;
        int runsBefore = 0;
        // The id of the wait this send opened, or 0 for a write that shows a busy sign of its own.
        int wait = 0;
        std::shared_ptr<QList<WriteEnding>> heard = std::make_shared<QList<WriteEnding>>();
        // The endings of the second press, kept apart from the first so that each press is shown
        // to get its own.
        std::shared_ptr<QList<WriteEnding>> again = std::make_shared<QList<WriteEnding>>();
    };
    // Batches: the same session, the same kind of sign, no path twice.
    QList<QList<const Write *>> batches;
    for (const Write *write : applicationWrites()) {
        // A path without an entry gives a default Sample here; the gap is reported by sampleOf()
        // when the batch runs.
        const Sample sample = samples().value(write->path());
        const auto fits = [&](const QList<const Write *> &batch) {
            // Comparing session and sign with the first write is enough, as the others joined on
            // the same terms. The path is compared with each of them, because a fault is set by
            // path.
            const Write *first = batch.first();
            const Sample firstSample = samples().value(first->path());
            if (batch.size() >= kAtOnce || sample.alone || firstSample.alone)
                return false;
            return firstSample.asStaff == sample.asStaff
                   && (first->shown() == Write::Shows::Wait) == (write->shown() == Write::Shows::Wait)
                   && std::none_of(batch.cbegin(), batch.cend(), [&](const Write *w) { return w->path() == write->path(); });
        };
        // First fit: the write joins the earliest batch that takes it, or else starts one. Seven
        // writes with the same session and sign, on seven paths and none of them alone, make a
        // batch of six and a batch of one.
        auto batch = std::find_if(batches.begin(), batches.end(), fits);
        if (batch == batches.end())
            batches.append({write});
        else
            batch->append(write);
    }

    for (const QList<const Write *> &batch : std::as_const(batches)) {
        QList<Sent> sends;
        // The bodies of the whole batch are made first, while no fault is set. A sample for a
        // rename makes its project through "/project/create", which may be a path that another
        // write of the batch is about to silence.
        for (const Write *write : batch) {
            SCOPED_TRACE(nameOf(*write));
            const std::optional<Sample> sample = sampleOf(*write);
            if (!sample)
                continue;
            useSession(sample->asStaff);
            // The members not named keep their defaults, so each entry gets two new lists of its
            // own.
            sends.append({write, sample->body(*this)});
        }
        if (sends.isEmpty())
            continue;
        // Signs are not mixed within a batch, so the first write stands for the rest.
        const bool waits = sends.first().write->shown() == Write::Shows::Wait;
        faults().clear();
        for (Sent &s : sends) {
            // Counted after the samples of the whole batch, as their requests are in the log too.
            s.runsBefore = runsOf(*s.write);
            // The handler runs, but its answer is held back, so the request ends through its
            // time-out.
            faults().add(s.write->path(), Fault::afterApplying(Fault::silence()));
        }
        const qsizetype firedBefore = fired.size();
        // Owns the contexts the callers pass in. Clearing this vector is the moment at which the
        // screens go.
        std::vector<std::unique_ptr<QObject>> screens;
        // Applies to the sends that start next. It has to be short before the first of them and
        // long again before the reads that follow.
        BaseService::setRequestTimeout(kLost);
        // Started before the first send, so the elapsed time is at least the age of the oldest
        // request.
        QElapsedTimer sentAt;
        sentAt.start();
        for (Sent &s : sends) {
            const int waitsBefore = waitsOpened;
            screens.push_back(std::make_unique<QObject>());
            sendWrite(*s.write, s.body, screens.back().get(), s.heard);
            // When the count went up during the send, lastWait belongs to this write. Otherwise it
            // is still the id of an earlier one, and 0 is noted instead.
            s.wait = waitsOpened > waitsBefore ? lastWait : 0;
        }
        // What starts after these (the reads again) has the usual time.
        BaseService::setRequestTimeout(60s);
        for (Sent &s : sends) {
            SCOPED_TRACE(nameOf(*s.write));
            // Until the handler has run nothing has been lost; a stop before that would test a
            // different case.
            EXPECT_TRUE(waitFor([&] { return runsOf(*s.write) > s.runsBefore; }, 10000))
                << "the write never reached the stand-in";
            const Run run = runOf(*s.write, s.runsBefore);
            EXPECT_EQ(run.code.toStdString(), "0000") << "the stand-in did not carry out the sample";
            EXPECT_EQ(run.waitOpen, waits) << "a wait was on while the backend carried it out";
            // The route's log says that some wait was open, this line that the write opened one
            // itself. Both have to agree with the declaration.
            EXPECT_EQ(s.wait > 0, waits);
        }
        // Taken before the first stop, so that the sum below covers the stops and the second
        // presses.
        const qsizetype warningsBefore = warnings.size();
        for (Sent &s : sends) {
            SCOPED_TRACE(nameOf(*s.write));
            if (s.wait > 0) {
                // 停止等待: the loading dialog closes, the caller hears now.
                CallWait::stop(s.wait);
                // Marked by hand, so that waitsOpen() does not count the stopped wait in what
                // follows.
                waitOpen[s.wait] = false;
                // Compared straight after the stop, without running the event loop: there is one
                // ending, and it came at once.
                EXPECT_EQ(*s.heard, QList<WriteEnding>{WriteEnding::StillUnknown});
                ASSERT_FALSE(warnings.isEmpty());
                EXPECT_EQ(warnings.last(), CallStatus::stoppedUnknownMessage());
            }
            if (s.write->isCreate()) {
                // Pressed again while the first is on its way.
                screens.push_back(std::make_unique<QObject>());
                // The same body carries the same identity, which marks this as the create that is
                // already under way.
                sendWrite(*s.write, s.body, screens.back().get(), s.again);
                // After a stop the second press ends at once. Without a wait the first press is
                // still awaited, so the ending of the second is not checked at this point.
                if (s.wait > 0) {
                    EXPECT_EQ(*s.again, QList<WriteEnding>{WriteEnding::StillUnknown});
                }
            }
        }
        if (waits) {
            // For example, a batch of six stopped writes with two creates among them gives 6 + 2 =
            // 8 warnings.
            EXPECT_EQ(warnings.size() - warningsBefore,
                      sends.size() + std::count_if(sends.cbegin(), sends.cend(), [](const Sent &s) { return s.write->isCreate(); }))
                << "a warning for each stopped write, and one for each create pressed again";
        }
        // The screens go while their requests are still unanswered. The touched events have to
        // fire later all the same, since they belong to the write and not to its screen.
        screens.clear();
        // No request of the batch can have ended yet.
        if (sentAt.elapsed() < kLost.count() * 9 / 10) {
            // Checked only within nine tenths of the time-out, 360 of 400 ms. On a slow machine
            // the requests may have ended by now, and an event would then be right.
            EXPECT_EQ(counted(firedSince(firedBefore)), "") << "what a write touched is read only once it has ended";
        }
        QStringList names;
        for (const Sent &s : sends)
            names << QString::fromStdString(nameOf(*s.write));
        // The checks up to the next loop concern the batch as a whole, so a failure there names
        // each write in it.
        SCOPED_TRACE(names.join(QStringLiteral(", ")).toStdString());
        // New baselines: the warnings of the stops and second presses are counted already, and
        // what is added from here on comes late.
        const qsizetype barsQuiet = bars.size(), warningsQuiet = warnings.size();
        // Reached once the silent requests have timed out and the work that follows them is done.
        ASSERT_TRUE(waitFor([] { return WriteRunner::running() == 0; }, 30000));

        QHash<QString, int> touched;
        for (const Sent &s : sends) {
            const QHash<QString, int> own = touchesOf(*s.write);
            // Sums over the batch, as two writes may touch the same event: two that touch it once
            // each are expected as x2. The second presses are not in the sum, because they send
            // nothing.
            for (auto it = own.cbegin(); it != own.cend(); ++it)
                touched[it.key()] += it.value();
        }
        EXPECT_EQ(counted(firedSince(firedBefore)), counted(touched)) << "each write's touched events fire once it has ended";
        EXPECT_EQ(bars.size(), barsQuiet) << "no failure bar after the writes ended";
        // Each unknown outcome not stopped is told once when it ends (a
        // DELETE sent once more may settle on the backend's "already gone").
        qsizetype least = 0, most = 0;
        for (const Sent &s : sends) {
            // False for stopped writes, which were told at the stop, and for forms saved as typed,
            // which tell the outcome themselves.
            const bool tells = !waits && s.write->shown() != Write::Shows::AsTyped;
            most += tells ? 1 : 0;
            // A POST counts in both bounds, another verb in the upper one alone. Three POSTs and
            // one DELETE with signs of their own allow 3 or 4 warnings, and a batch with waits
            // allows none.
            least += tells && s.write->verb() == Write::Verb::Post ? 1 : 0;
        }
        const qsizetype toldAtEnd = warnings.size() - warningsQuiet;
        EXPECT_TRUE(toldAtEnd >= least && toldAtEnd <= most)
            << toldAtEnd << " warnings when the writes ended: "
            << (waits ? "no late warning over what the user does by then" : "each unknown outcome is told once");

        for (Sent &s : sends) {
            SCOPED_TRACE(nameOf(*s.write));
            // The rest is about twins, and only a create can make one.
            if (!s.write->isCreate())
                continue;
            // The one run is the first press, so the lost answer did not lead to another send
            // either.
            EXPECT_EQ(runsOf(*s.write) - s.runsBefore, 1) << "the second press sent nothing";
            // Without a wait there was nothing to stop, so the case of a press after a stop does
            // not arise.
            if (s.wait == 0)
                continue;
            // Pressed again after the stopped one has ended: it looks first
            // and finds what the first made.
            auto third = std::make_shared<QList<WriteEnding>>();
            // Lives until the end of this round, and so past the wait for its ending.
            QObject screen;
            // The time-out is the long one again and the fault on the path is still set. Neither
            // should matter: a create that was sent would raise the count to 2 and fail the last
            // check.
            sendWrite(*s.write, s.body, &screen, third);
            ASSERT_TRUE(waitFor([&] { return !third->isEmpty() && WriteRunner::running() == 0; }, 20000));
            // Settled and not Done, because the record was found by looking and not made by this
            // press.
            EXPECT_EQ(*third, QList<WriteEnding>{WriteEnding::Settled});
            EXPECT_EQ(runsOf(*s.write) - s.runsBefore, 1) << "a create of unknown outcome was made twice";
        }
        // The next batch builds its samples before it clears the faults itself, so the silence has
        // to be lifted here or their requests would go unanswered.
        faults().clear();
    }
    useSession(false);
}

// The stand-in's routes that change data are the writes the application
// declares: a declaration of a path the stand-in reads, or does not route,
// fails; so does a POST the application sends as a read to a route that
// changes data.
TEST_F(AllWritesTest, DeclaredWritesAreTheStandInsWriteRoutes)
{
    for (const Write *write : applicationWrites()) {
        SCOPED_TRACE(nameOf(*write));
        RouteTable::Match match;
        const Route *route = standIn().routes().find(verbOf(*write), write->path(), &match);
        // Fatal, because route is dereferenced in the next lines.
        ASSERT_NE(route, nullptr) << "the stand-in has no such route";
        EXPECT_TRUE(changesData(route->verb)) << "a route marked as one that only reads is declared as a write";
        // A route meant for another caller does not count, which matches the filter in
        // EveryWriteRouteHasADeclaration.
        EXPECT_EQ(route->caller, Route::Caller::Studio);
    }
    // These paths come from a scan of the sources, as a read leaves no declaration that could be
    // asked.
    for (const QString &path : readPosts()) {
        SCOPED_TRACE(path.toStdString());
        RouteTable::Match match;
        const Route *route = standIn().routes().find("POST", path, &match);
        ASSERT_NE(route, nullptr) << "the stand-in has no such route";
        EXPECT_FALSE(changesData(route->verb))
            << "the application sends as a read a POST the stand-in marks as one that changes data";
    }
}

// Every route of the studio's application that changes data has its
// declared write.
TEST_F(AllWritesTest, EveryWriteRouteHasADeclaration)
{
    // Keys are built by routeKey() here and for the routes below, so a declaration covers a route
    // when both verb and path agree.
    QSet<QString> declared;
    for (const Write *write : applicationWrites())
        declared.insert(routeKey(verbOf(*write), write->path()));
    QStringList missing;
    // Goes the other way round than the test above, from the routes to the declarations. Routes
    // that only read and routes for other callers are passed over.
    for (const Route &route : standIn().routes().all())
        if (changesData(route.verb) && route.caller == Route::Caller::Studio
            && !declared.contains(routeKey(verbName(route.verb), route.path)))
            missing << routeKey(verbName(route.verb), route.path);
    // The gaps are collected first, so one failure lists them together.
    EXPECT_TRUE(missing.isEmpty()) << missing.size() << " write routes without a declared write:\n"
                                   << missing.join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

using T = AllWritesTest;

// A body with one id under the name its route expects, such as "id", "pid", "sid" or "rid".
Json idBody(const char *key, qint64 id)
{
    return Json{{key, id}};
}

// One sample for each write path, and one for each of the two showcase
// kinds ("combo" and "portfolio", with their photos under "/photo/combo"
// and "/photo/port").
void addShowcaseSamples(QHash<QString, Sample> &table, const QString &kind, const QString &photos)
{
    // Captures kind by value, as the lambdas below do: they are kept in a static table and run
    // long after this call has returned.
    const auto item = [kind](T &t) { return t.showcaseItem(kind); };
    table.insert("/" + kind + "/create", {[kind](T &t) {
                     return Json{{"title", t.unique(QStringLiteral("全写新建")).toStdString()}, {"catId", 0}, {"desc", "说明"}};
                 }});
    table.insert("/" + kind + "/update", {[item](T &t) {
                     return Json{{"id", item(t)}, {"title", t.unique(QStringLiteral("改名")).toStdString()}, {"desc", "说明"}};
                 }});
    // Each call of item() makes another item, so the two ids differ and there is a move to carry
    // out.
    table.insert("/" + kind + "/reorder", {[item](T &t) { return Json{{"oldId", item(t)}, {"newId", item(t)}}; }});
    table.insert("/" + kind + "/remove/forever", {[item](T &t) { return idBody("id", item(t)); }});
    // The kinds share captureCheck and differ in the second key. The setting belongs to the studio
    // and not to an item, so no record is made for it.
    table.insert("/" + kind + "/global/setting/save", {[kind](T &) {
                     return kind == QLatin1String("combo") ? Json{{"captureCheck", 1}, {"needPay", 1}}
                                                           : Json{{"captureCheck", 1}, {"hiddenDisplay", 1}};
                 }});
    table.insert("/" + kind + "/category/create",
                 {[](T &t) { return Json{{"title", t.unique(QStringLiteral("新分类")).toStdString()}}; }});
    table.insert("/" + kind + "/category/update", {[kind](T &t) {
                     return Json{{"id", t.showcaseCategory(kind)}, {"title", t.unique(QStringLiteral("分类改名")).toStdString()}};
                 }});
    table.insert("/" + kind + "/category/remove", {[kind](T &t) { return idBody("id", t.showcaseCategory(kind)); }});
    table.insert("/" + kind + "/category/reorder", {[kind](T &t) {
                     return Json{{"oldId", t.showcaseCategory(kind)}, {"newId", t.showcaseCategory(kind)}};
                 }});
    table.insert("/" + kind + "/tag/create", {[kind](T &t) {
                     return Json{{"cid", t.showcaseCategory(kind)}, {"title", t.unique(QStringLiteral("新标签")).toStdString()}};
                 }});
    // The category is made on the way and not sent, since the body names the tag by its id alone.
    table.insert("/" + kind + "/tag/update", {[kind](T &t) {
                     return Json{{"id", t.showcaseTag(kind, t.showcaseCategory(kind))},
                                 {"title", t.unique(QStringLiteral("标签改名")).toStdString()}};
                 }});
    table.insert("/" + kind + "/tag/remove",
                 {[kind](T &t) { return idBody("id", t.showcaseTag(kind, t.showcaseCategory(kind))); }});
    table.insert("/" + kind + "/tag/reorder", {[kind](T &t) {
                     // Held in a variable so that both tags land in one category. Two calls would
                     // put them into two categories, and there would be no common order to change.
                     const qint64 category = t.showcaseCategory(kind);
                     return Json{{"oldId", t.showcaseTag(kind, category)}, {"newId", t.showcaseTag(kind, category)}};
                 }});
    // The photo is what the write makes, so only the item that receives it is prepared here.
    table.insert(photos + "/create", {[item](T &t) {
                     const std::string key = ("showcase/" + t.unique(QStringLiteral("新照片")) + ".jpg").toStdString();
                     return Json{{"pid", item(t)}, {"key", key}, {"name", key}, {"size", 4096}, {"exif", "{}"}};
                 }});
    table.insert(photos + "/remove", {[item, photos](T &t) {
                     // The item is named in pid and must also own the photo, so both have to come
                     // from the same call.
                     const qint64 owner = item(t);
                     return Json{{"pid", owner}, {"ids", std::to_string(t.showcasePhoto(photos, owner).first)}};
                 }});
    table.insert(photos + "/reorder", {[item, photos](T &t) {
                     const qint64 owner = item(t);
                     return Json{{"pid", owner},
                                 {"oldId", t.showcasePhoto(photos, owner).first},
                                 {"newId", t.showcasePhoto(photos, owner).first}};
                 }});
    table.insert(photos + "/reorder/name", {[item, photos](T &t) {
                     const qint64 owner = item(t);
                     // The body does not name this photo. It is made so that the item holds
                     // something to put in order.
                     t.showcasePhoto(photos, owner);
                     return idBody("pid", owner);
                 }});
}

const QHash<QString, Sample> &samples()
{
    // Built once, on first use. What is stored are the functions and not their results, so each
    // call of body still makes new records.
    static const QHash<QString, Sample> table = [] {
        // An entry lists Sample's fields in their order: body, asStaff, alone, change. "false,
        // true" after a body therefore means the main account's session and a batch of its own,
        // and a single "true" a staff session.
        QHash<QString, Sample> t = {
            // The studio's authentication.
            {"/auth/save", {[](T &t) {
                 // Puts the application into state 0 before its form is read, because other
                 // samples leave it in other states.
                 t.application(0);
                 Json form = Json::object();
                 const Json current = t.api("GET", QStringLiteral("/auth/info"));
                 // Sends the current form back as it stands. Text fields are kept, while numbers,
                 // lists and nulls are left out.
                 for (const auto &[key, value] : current.items())
                     if (value.is_string())
                         form[key] = value;
                 return form;
             }, false, true}},
            {"/auth/submit", {[](T &t) { return Json{{"id", t.application(0)}}; }, false, true}},
            {"/auth/new", {[](T &t) { return Json{{"id", t.application(-1)}}; }, false, true}},

            // Customers.
            {"/customer/summary/clear/new/unenter", {[](T &t) {
                 // Makes sure that there is a new visitor to clear; the write itself has no
                 // parameters.
                 t.visitor();
                 return Json::object();
             }}},
            {"/customer/create", {[](T &t) {
                 return Json{{"nickname", t.unique(QStringLiteral("新客户")).toStdString()},
                             {"mobileNum", t.uniqueMobile().toStdString()}};
             }}},
            {"/customer/update", {[](T &t) {
                 return Json{{"id", t.customer()}, {"nickname", t.unique(QStringLiteral("客户改名")).toStdString()}};
             }}},
            {"/customer/delete", {[](T &t) { return idBody("id", t.customer()); }}},
            {"/customer/merge", {[](T &t) { return Json{{"srcId", t.customer()}, {"targetId", t.customer()}}; }}},
            {"/customer/data/dic/create", {[](T &t) {
                 // The new entry is of type 3, a tag, and goes inside an array because the route
                 // takes several at once.
                 return Json{{"dataDics", Json::array({{{"type", 3}, {"name", t.unique(QStringLiteral("新标签")).toStdString()}}})}};
             }}},
            {"/customer/data/dic/update", {[](T &t) {
                 // An update takes one object under dataDic, where the create above takes an array
                 // under dataDics.
                 return Json{{"dataDic", {{"id", t.dic(3)}, {"name", t.unique(QStringLiteral("标签改名")).toStdString()}}}};
             }}},
            {"/customer/data/dic/del", {[](T &t) { return idBody("id", t.dic(3)); }}},
            {"/customer/data/dic/sort", {[](T &t) { return Json{{"ids", Json::array({t.dic(3), t.dic(3)})}}; }}},
            {"/customer/data/dic/use", {[](T &t) { return Json{{"type", 3}, {"arr", Json::array({{{"id", t.dic(3)}}})}}; }}},
            {"/customer/data/dic/unuse", {[](T &t) { return Json{{"type", 3}, {"ids", Json::array({t.dic(3)})}}; }}},
            {"/customer/consume/record/create/manual", {[](T &t) {
                 // dic(2) makes a consumption type first, so that consumeType names an entry that
                 // exists.
                 return Json{{"customerId", t.customer()}, {"title", t.unique(QStringLiteral("消费")).toStdString()},
                             {"amount", 12800}, {"consumeTime", t.now()}, {"consumeType", t.dic(2)}};
             }}},
            {"/customer/consume/record/del/manual", {[](T &t) {
                 // The customer is needed twice, for the record made first and for its deletion,
                 // and has to be the same in both.
                 const qint64 customer = t.customer();
                 const Json record = t.api("POST", QStringLiteral("/customer/consume/record/create/manual"),
                                           Json{{"customerId", customer}, {"title", "消费"}, {"amount", 100},
                                                {"consumeTime", t.now()}, {"consumeType", t.dic(2)}},
                                           true);
                 return Json{{"customerId", customer}, {"id", t.idOf(record)}};
             }}},
            {"/customer/enter", {[](T &t) { return idBody("sourceCustomerId", t.visitor()); }}},
            {"/customer/source/customer/del", {[](T &t) { return idBody("id", t.visitor()); }}},
            {"/customer/source/customer/batch/del",
             {[](T &t) { return Json{{"ids", Json::array({t.visitor(), t.visitor()})}}; }}},

            // Signing in: a code asked for, and a sign-in with the code.
            {"/login/code/get", {[](T &) { return Json{{"mobileNum", DemoData::studioMobile}}; }, false, true}},
            {"/login/staff/code/get", {[](T &) { return Json{{"mobileNum", DemoData::staffMobile}}; }, false, true}},
            {"/login/code", {[](T &t) {
                 // Asking comes first: signInCode() below reads the code that this request
                 // produced.
                 t.api("POST", QStringLiteral("/login/code/get"), Json{{"mobileNum", DemoData::studioMobile}});
                 return Json{{"mobileNum", DemoData::studioMobile},
                             {"code", t.signInCode(QString::fromLatin1(DemoData::studioMobile)).toStdString()}};
             }, false, true}},
            {"/login/staff/code", {[](T &t) {
                 t.api("POST", QStringLiteral("/login/staff/code/get"), Json{{"mobileNum", DemoData::staffMobile}});
                 // A staff sign-in names the studio as well as the number, so gid is sent too.
                 return Json{{"gid", T::gid()}, {"mobileNum", DemoData::staffMobile},
                             {"code", t.signInCode(QString::fromLatin1(DemoData::staffMobile)).toStdString()}};
             }, false, true}},

            // The customers' home page.
            {"/photog/home/save", {[](T &) { return Json{{"templateCombo", 2}, {"templatePortfolio", 1}}; }}},
            // The reminders switch only for a studio bound to the official account.
            {"/mp/msg/open", {[](T &t) { return t.mpBound(); }}},
            {"/mp/msg/close", {[](T &t) { return t.mpBound(); }}},
            {"/home/swiper/save", {[](T &t) {
                 // The write under test adds a banner itself, so room is made directly and not
                 // through swiper(), which would add one more.
                 t.keepRoomForSwipers();
                 return Json{{"targetType", 0}, {"cover", t.picture(QStringLiteral("image/home/swiper/")).toStdString()}};
             }}},
            {"/home/swiper/remove", {[](T &t) { return idBody("id", t.swiper()); }}},
            {"/home/swiper/reorder", {[](T &t) { return Json{{"oldId", t.swiper()}, {"newId", t.swiper()}}; }}},
            {"/home/member/save", {[](T &t) {
                 // There is no id in the body, so saving makes a new member instead of changing
                 // one.
                 return Json{{"name", t.unique(QStringLiteral("新成员")).toStdString()}, {"title", "化妆师"}, {"intro", "十年经验"}};
             }}},
            {"/home/member/remove", {[](T &t) { return idBody("id", t.member()); }}},
            {"/home/member/reorder", {[](T &t) { return Json{{"oldId", t.member()}, {"newId", t.member()}}; }}},
            {"/photog/info/update", {[](T &) {
                 // Sends the demo studio's own name back, so the studio keeps the name the demo
                 // data gives it.
                 return Json{{"nickname", DemoData::studioName}, {"province", "上海市"}, {"cityNew", "上海市"},
                             {"address", "南京东路100号"}, {"location", "121.48,31.24"}, {"redBookId", ""},
                             {"showContactNum", 1}, {"showWxQrCode", 0}};
             }}},
            {"/photog/account/bind/alipay", {[](T &) { return Json{{"account", "studio@example.com"}, {"name", "王小明"}}; }}},

            // Group projects.
            {"/project/group/create", {[](T &t) {
                 return Json{{"title", t.unique(QStringLiteral("新团体")).toStdString()}, {"settingId", t.preset()},
                             {"tagIds", Json::array()}};
             }}},
            {"/project/group/create/batch", {[](T &t) {
                 // Two titles in one string joined by a comma, so a single request makes two
                 // members in the group.
                 return Json{{"id", t.group()},
                             {"titles", (t.unique(QStringLiteral("甲")) + QLatin1Char(',') + t.unique(QStringLiteral("乙"))).toStdString()}};
             }}},
            {"/project/group/rename", {[](T &t) {
                 return Json{{"id", t.group()}, {"title", t.unique(QStringLiteral("团体改名")).toStdString()}};
             }}},
            {"/project/group/setting/save", {[](T &t) { return Json{{"id", t.group()}, {"basicServiceNum", 20}}; }}},
            {"/project/group/remove", {[](T &t) { return idBody("id", t.group()); }}},
            {"/project/group/change/name-check-enter", {[](T &t) { return Json{{"id", t.group()}, {"flag", true}}; }}},
            {"/project/group/filter/do", {[](T &t) { return idBody("id", t.group()); }}},
            {"/project/group/tag/create", {[](T &t) {
                 return Json{{"title", t.unique(QStringLiteral("新栏目")).toStdString()}, {"pgid", 0}, {"pid", 0}};
             }}},
            {"/project/group/tag/update", {[](T &t) {
                 return Json{{"id", t.projectTag()}, {"title", t.unique(QStringLiteral("栏目改名")).toStdString()}};
             }}},
            {"/project/group/tag/remove", {[](T &t) { return idBody("id", t.projectTag()); }}},
            {"/project/group/tag/reorder", {[](T &t) { return Json{{"oldId", t.projectTag()}, {"newId", t.projectTag()}}; }}},
            {"/project/group/tag/map/add/v2",
             {[](T &t) { return Json{{"pgid", t.group()}, {"pid", 0}, {"ids", Json::array({t.projectTag()})}}; }}},
            {"/project/group/tag/remove/map", {[](T &t) {
                 // The tag is attached to the group first, so there is an attachment to remove.
                 // The same two ids go into both requests.
                 const qint64 group = t.group(), tag = t.projectTag();
                 t.api("POST", QStringLiteral("/project/group/tag/map/add/v2"),
                       Json{{"pgid", group}, {"pid", 0}, {"ids", Json::array({tag})}}, true);
                 return Json{{"pgid", group}, {"pid", 0}, {"id", tag}};
             }}},
            {"/project/ext/reorder", {[](T &t) {
                 const qint64 group = t.group();
                 // Both members come from one group, since the order being changed is the order
                 // within it. value() gives 0 instead of failing when the batch made fewer than
                 // two.
                 const QList<qint64> members = t.groupMembers(group, 2);
                 return Json{{"pgid", group}, {"oldId", members.value(0)}, {"newId", members.value(1)}};
             }}},

            // Money and the picking presets.
            {"/project/order/withdraw", {[](T &t) { return Json{{"orderId", t.order()}, {"payWay", 1}}; }}},
            {"/project/order/refund", {[](T &t) { return Json{{"orderId", t.order()}}; }}},
            {"/project/settings/save/v2",
             {[](T &t) {
                  // Without an id this saves a new preset. sampleOf() puts the function below in
                  // its place for the declaration that changes one.
                  return Json{{"title", t.unique(QStringLiteral("新模板")).toStdString()}, {"basicServiceNum", 10}};
              },
              false, false,
              [](T &t) {
                  // The id turns the save into a change. It is the preset that projects here are
                  // made from, and it stays usable under its new title.
                  return Json{{"id", t.preset()},
                              {"title", t.unique(QStringLiteral("改名模板")).toStdString()},
                              {"basicServiceNum", 12}};
              }}},
            {"/project/settings/remove", {[](T &t) {
                 // Removes a preset made for this purpose, because preset() would hand out the one
                 // that other samples build projects from.
                 return idBody("id", t.idOf(t.api("POST", QStringLiteral("/project/settings/save/v2"),
                                                  Json{{"title", t.unique(QStringLiteral("模板")).toStdString()}}, true)));
             }}},
            {"/project/settings/default/set", {[](T &t) { return idBody("id", t.preset()); }}},

            // Photos of a project.
            {"/photo/draft/create", {[](T &t) {
                 const QString name = t.unique(QStringLiteral("DSC_")) + QStringLiteral(".jpg");
                 return Json{{"pid", t.project()}, {"key", ("draft/" + name).toStdString()}, {"name", name.toStdString()},
                             {"size", 2048}, {"exif", "{}"}, {"score", 0}, {"folderId", 0}, {"isMultiple", 0},
                             {"isCopy", 0}};
             }}},
            {"/photo/draft/lock", {[](T &t) { return t.draftIds(); }}},
            {"/photo/draft/lock/undo", {[](T &t) { return t.draftIds(); }}},
            {"/photo/draft/recommend", {[](T &t) { return t.draftIds(); }}},
            {"/photo/draft/recommend/undo", {[](T &t) { return t.draftIds(); }}},
            {"/photo/draft/recommend/fast", {[](T &t) { return Json{{"pid", t.projectWithDraft()}, {"stars", "0"}}; }}},
            {"/photo/draft/check", {[](T &t) {
                 // The project is made first and kept, because the photo has to be in the project
                 // that the body names.
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"id", t.photo(pid, QStringLiteral("draft"))}, {"status", 1}};
             }}},
            {"/photo/draft/check/all", {[](T &t) { return idBody("pid", t.projectWithDraft()); }}},
            {"/photo/draft/remark", {[](T &t) {
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"id", t.photo(pid, QStringLiteral("draft"))}, {"tags", "精修"}, {"remark", "脸修瘦"}};
             }}},
            {"/photo/draft/remove", {[](T &t) { return t.draftIds(); }}},
            {"/photo/draft/remove/fast", {[](T &t) { return Json{{"pid", t.projectWithDraft()}, {"stars", "0"}}; }}},
            {"/photo/draft/folder/create", {[](T &t) {
                 return Json{{"pid", t.project()}, {"title", t.unique(QStringLiteral("新文件夹")).toStdString()}};
             }}},
            {"/photo/draft/folder/update", {[](T &t) {
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"id", t.folder(pid)}, {"title", t.unique(QStringLiteral("文件夹改名")).toStdString()}};
             }}},
            {"/photo/draft/folder/remove", {[](T &t) {
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"id", t.folder(pid)}, {"removePhotos", 0}};
             }}},
            {"/photo/draft/folder/reorder", {[](T &t) {
                 // Both folders are made in one project, so there is a common order in which to
                 // move them.
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"oldId", t.folder(pid)}, {"newId", t.folder(pid)}};
             }}},
            {"/photo/final/create", {[](T &t) {
                 const QString name = t.unique(QStringLiteral("FIN_")) + QStringLiteral(".jpg");
                 // Final photos go into a project in state 3, which has been picked; for drafts
                 // and trailers a new project is enough.
                 return Json{{"pid", t.project(3)}, {"key", ("final/" + name).toStdString()}, {"name", name.toStdString()},
                             {"size", 4096}, {"exif", "{}"}};
             }}},
            {"/photo/final/remove", {[](T &t) {
                 // project(3) holds a final photo already, but its id is not handed out. A further
                 // one is made so that the body can name it.
                 const qint64 pid = t.project(3);
                 return Json{{"pid", pid}, {"ids", std::to_string(t.photo(pid, QStringLiteral("final")))}};
             }}},
            {"/photo/trailer/create", {[](T &t) {
                 const QString name = t.unique(QStringLiteral("TRL_")) + QStringLiteral(".jpg");
                 return Json{{"pid", t.project()}, {"key", ("trailer/" + name).toStdString()}, {"name", name.toStdString()},
                             {"size", 4096}, {"exif", "{}"}, {"score", 0}};
             }}},
            {"/photo/trailer/remove", {[](T &t) {
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"ids", std::to_string(t.photo(pid, QStringLiteral("trailer")))}};
             }}},
            {"/photo/trailer/copy", {[](T &t) {
                 // The trailer photo has to exist in the project before it can be copied; ids is
                 // text here as in the draft routes.
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"ids", std::to_string(t.photo(pid, QStringLiteral("trailer")))}, {"action", 1}};
             }}},

            // Projects.
            {"/project/create", {[](T &t) {
                 return Json{{"type", 1}, {"title", t.unique(QStringLiteral("新项目")).toStdString()},
                             {"settingId", t.preset()}, {"tagIds", Json::array()}};
             }}},
            {"/project/copy", {[](T &t) {
                 // pid names the project to copy, made just now, and title is the name of the
                 // copy.
                 return Json{{"pid", t.project()}, {"title", t.unique(QStringLiteral("复制项目")).toStdString()}};
             }}},
            {"/project/rename", {[](T &t) {
                 return Json{{"id", t.project()}, {"title", t.unique(QStringLiteral("项目改名")).toStdString()}};
             }}},
            {"/project/setting/save", {[](T &t) { return Json{{"id", t.project()}, {"basicServiceNum", 25}}; }}},
            {"/project/status/submit", {[](T &t) { return idBody("pid", t.project(2)); }}},
            {"/project/status/reset", {[](T &t) { return Json{{"pid", t.project(3)}, {"holdOn", 1}, {"lock", 0}}; }}},
            {"/project/status/final/submit", {[](T &t) { return idBody("pid", t.project(3)); }}},
            {"/project/status/final/reset", {[](T &t) { return idBody("pid", t.project(6)); }}},
            {"/project/trailer/add", {[](T &t) { return idBody("id", t.project()); }}},
            {"/project/trailer/status/set", {[](T &t) { return Json{{"id", t.project()}, {"saveStatus", 1}}; }}},
            {"/project/cover/set", {[](T &t) { return Json{{"pid", t.project()}, {"cover", "draft/cover.jpg"}}; }}},
            {"/project/recommend/top", {[](T &t) { return Json{{"pid", t.project()}, {"topStatus", 1}}; }}},
            {"/project/reorder", {[](T &t) { return Json{{"pid", t.project()}, {"orderType", 2}, {"force", 0}}; }}},
            {"/project/unlock", {[](T &t) { return idBody("id", t.project()); }}},
            {"/project/locked/ignore", {[](T &t) { return idBody("id", t.project()); }}},
            {"/project/remove", {[](T &t) { return idBody("id", t.project()); }}},
            {"/project/remove/undo", {[](T &t) { return idBody("id", t.removedProject()); }}},
            {"/project/remove/forever", {[](T &t) { return idBody("id", t.removedProject()); }}},
            {"/project/remove/all/forever", {[](T &t) {
                 // Makes sure that there is a removed project for the write to work on. The empty
                 // body does not name it.
                 t.removedProject();
                 return Json::object();
             }}},
            {"/project/plan/bind", {[](T &t) { return Json{{"id", t.project()}, {"planId", t.plan()}}; }}},
            {"/project/plan/bind/undo", {[](T &t) {
                 const qint64 pid = t.project(), plan = t.plan();
                 t.api("POST", QStringLiteral("/project/plan/bind"), Json{{"id", pid}, {"planId", plan}});
                 return Json{{"id", pid}, {"planId", plan}};
             }}},
            {"/project/chief/set", {[](T &t) {
                 // The customer is put into the project directly, since the write names one who is
                 // already there; removing a customer below needs the same.
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"uid", t.projectCustomer(pid)}};
             }}},
            {"/project/user/remove", {[](T &t) {
                 const qint64 pid = t.project();
                 return Json{{"pid", pid}, {"uid", t.projectCustomer(pid)}};
             }}},
            {"/project/qr/code/v2", {[](T &t) { return Json{{"id", t.project()}, {"width", 720}, {"basicServiceNum", 20}}; }}},
            {"/project/filter/do", {[](T &t) { return idBody("id", t.project(3)); }}},

            // The team.
            {"/staff/create", {[](T &t) {
                 return Json{{"mobileNum", t.uniqueMobile().toStdString()}, {"name", t.unique(QStringLiteral("新员工")).toStdString()},
                             {"roleIds", std::to_string(t.role())}};
             }}},
            {"/staff/update", {[](T &t) {
                 // The role, the number and the name are all new, so the update changes each of
                 // them and does not run into a number that is in use.
                 return Json{{"sid", t.staff()}, {"mobileNum", t.uniqueMobile().toStdString()},
                             {"name", t.unique(QStringLiteral("员工改名")).toStdString()}, {"roleIds", std::to_string(t.role())}};
             }}},
            {"/staff/delete", {[](T &t) { return idBody("sid", t.staff()); }}},
            {"/staff/role/add", {[](T &t) { return Json{{"rid", t.role()}, {"sid", t.staff()}}; }}},
            {"/staff/info/update", {[](T &) { return Json{{"avatar", "image/avatar/staff.jpg"}}; }, true}},
            {"/role/create", {[](T &t) {
                 return Json{{"title", t.unique(QStringLiteral("新角色")).toStdString()}, {"permissionIds", t.permissionIds()},
                             {"desc", "负责修图"}};
             }}},
            {"/role/update", {[](T &t) {
                 return Json{{"rid", t.role()}, {"title", t.unique(QStringLiteral("角色改名")).toStdString()},
                             {"permissionIds", t.permissionIds()}};
             }}},
            {"/role/delete", {[](T &t) { return idBody("rid", t.role()); }}},

            // The schedule and the reservations.
            {"/reservation/handle", {[](T &t) { return Json{{"id", t.reservation()}, {"status", 1}}; }}},
            {"/reservation/order/refund", {[](T &t) { return Json{{"id", t.reservation()}, {"force", 0}}; }}},
            {"/plan/save", {[](T &t) {
                 // 14 * 3600000 = 50400000 ms after midnight, fourteen hours into the day. No id
                 // is sent, because the plan is new.
                 return Json{{"name", t.unique(QStringLiteral("新计划")).toStdString()}, {"mobile", "13812345678"},
                             {"payStatus", 0}, {"time", t.laterDay() + 14 * 3600000}};
             }}},
            {"/plan/delete", {[](T &t) { return Json{{"id", t.plan()}, {"action", 1}}; }}},
            {"/plan/status/change", {[](T &t) { return Json{{"id", t.plan()}, {"status", 1}}; }}},
            {"/plan/status/pay/change", {[](T &t) { return Json{{"id", t.plan()}, {"status", 1}}; }}},
            {"/schedule/setting/save/v2", {[](T &) {
                 // These settings belong to the studio as a whole, so no record has to be made
                 // first.
                 return Json{{"reservable", 1}, {"openType", 1}, {"openDays", "1,2,3,4,5"}, {"remindTime", 60},
                             {"planLimit", 3}};
             }}},
            {"/schedule/day/save/v2", {[](T &t) { return Json{{"time", t.laterDay()}, {"isOpen", 0}}; }}},
            {"/schedule/day/delete", {[](T &t) {
                 // Called once and kept, as a second call would give a different day. The day is
                 // saved as not open first, so that there is an entry for the write to delete.
                 const qint64 day = t.laterDay();
                 t.api("POST", QStringLiteral("/schedule/day/save/v2"), Json{{"time", day}, {"isOpen", 0}});
                 return idBody("time", day);
             }}},

            // Packages, portfolios and the studio's storage.
            {"/combo/setting/save/v2", {[](T &t) {
                 // A fresh package is used, and it is saved with empty lists of categories and
                 // tags, so neither has to be made.
                 return Json{{"id", t.showcaseItem(QStringLiteral("combo"))},
                             {"title", t.unique(QStringLiteral("套系设置")).toStdString()}, {"price", 99900},
                             {"cats", ""}, {"tags", ""}};
             }}},
            {"/combo/cover/upload", {[](T &t) {
                 return Json{{"pid", t.showcaseItem(QStringLiteral("combo"))}, {"key", "image/combo/cover.jpg"}};
             }}},
            {"/combo/spec/save", {[](T &t) { return Json{{"title", t.unique(QStringLiteral("新规格")).toStdString()}}; }}},
            {"/combo/spec/remove", {[](T &t) { return idBody("id", t.comboSpec()); }}},
            {"/combo/spec/val/save", {[](T &t) {
                 return Json{{"content", t.unique(QStringLiteral("规格值")).toStdString()}, {"specId", t.comboSpec()}};
             }}},
            {"/combo/spec/val/remove", {[](T &t) {
                 // A value is named by its specification and its content and not by an id, so both
                 // are kept from the save and sent again.
                 const qint64 spec = t.comboSpec();
                 const std::string content = t.unique(QStringLiteral("值")).toStdString();
                 t.api("POST", QStringLiteral("/combo/spec/val/save"), Json{{"content", content}, {"specId", spec}});
                 return Json{{"specId", spec}, {"content", content}};
             }}},
            {"/portfolio/setting/save/v2", {[](T &t) {
                 return Json{{"id", t.showcaseItem(QStringLiteral("portfolio"))},
                             {"title", t.unique(QStringLiteral("作品设置")).toStdString()}, {"desc", "说明"},
                             {"cats", ""}, {"tags", ""}};
             }}},
            {"/portfolio/cover/set", {[](T &t) {
                 // The cover is the key of a photo that the item already holds. The photo is
                 // therefore made first, and the second half of the returned pair is sent.
                 const qint64 item = t.showcaseItem(QStringLiteral("portfolio"));
                 return Json{{"pid", item}, {"cover", t.showcasePhoto(QStringLiteral("/photo/port"), item).second}};
             }}},
            {"/storage/my/remove", {[](T &t) {
                 // Serves as the pattern for a copy, so the demo studio's own pack is not the one
                 // removed.
                 const QVariant demo = t.demoRow(QStringLiteral("SELECT id FROM my_storage_packs WHERE gid = ? ORDER BY id"),
                                                 {T::gid()});
                 // The copy ends 86400000 ms before now, which is one day, so the pack to remove
                 // has already run out.
                 return idBody("myPackId", t.copyRow(QStringLiteral("my_storage_packs"), demo, {{"end_time", t.now() - 86400000}})
                                              .toLongLong());
             }}},
        };
        // Adds the paths that the two kinds have in common; those that belong to one kind alone
        // are in the list above. insert() replaces an entry with the same path, so a path should
        // stand in one place.
        addShowcaseSamples(t, QStringLiteral("combo"), QStringLiteral("/photo/combo"));
        addShowcaseSamples(t, QStringLiteral("portfolio"), QStringLiteral("/photo/port"));
        return t;
    }();
    return table;
}

} // namespace
