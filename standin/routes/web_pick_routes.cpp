/*
 * Serves the customer's side of picking photos in a browser: two HTML pages for a project or a
 * group, and JSON calls to enter, pick, mark and submit. A call first turns its ticket into the
 * project's records and freshly computed rules, then checks those rules, writes to the database
 * and replies with new counts. Tickets are issued by the project page or the two enter calls and
 * live in one shared in-memory store, so the page and the calls must run on the same object.
 * Submitting moves the project to status 3, which closes picking for later calls.
 */
#include "routes/web_pick_routes.h"

#include "live_channel.h"
#include "routes/draft_seed.h"
#include "routes/project_records.h"
#include "routes/route_helpers.h"
#include "routes/route_module.h"
#include "routes/web_pick_page.h"
#include "stand_in_context.h"

#include <QHash>

#include <algorithm>
#include <QRandomGenerator>
#include <QStringList>
#include <QUrl>

#include <memory>

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// Drafts on one page of the picking page.
constexpr int webPickPageSize = 24;

// A customer who has entered a project's picking.
struct PickTicket
{
    // The project this ticket opens. The check, remark and submit calls take the project from
    // here, not from a request parameter.
    qint64 pid = 0;
    // The customer id written to select_user_id when a photo is picked.
    qint64 uid = 0;
};

// Maps issued ticket texts to their project and customer. The map lives only in memory, so after a
// restart old tickets are unknown and the calls answer 0001 until the customer enters again.
class PickTickets
{
public:
    // Makes an unguessable text from the system random source: four 32-bit words are 16 bytes,
    // written as 32 hex digits. Each call adds a new entry, so one customer may hold several
    // tickets at once, for example from two browsers.
    QString issue(qint64 pid, qint64 uid)
    {
        quint32 words[4];
        QRandomGenerator::system()->fillRange(words);
        const QString text = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(words), sizeof words).toHex());
        _byText.insert(text, {pid, uid});
        return text;
    }
    // Returns a copy, so the result stays valid when a later issue makes the hash grow. An empty
    // text finds nothing, because issued texts have 32 characters.
    std::optional<PickTicket> find(const QString &text) const
    {
        const auto it = _byText.constFind(text);
        return it == _byText.cend() ? std::nullopt : std::optional<PickTicket>(*it);
    }

private:
    QHash<QString, PickTicket> _byText;
};

// What is known of a project before anyone has entered it.
struct PickDoor
{
    qint64 gid = 0;
    qint64 pid = 0;
    QString title;
    // Empty when the project asks for no password; the callers test for exactly that.
    QString password;
    bool askName = false;
};

// Reads only what the entry step needs, without loading the full project record. Yields nothing
// for an unknown or removed project, and since picker calls it too, removing a project also stops
// tickets issued earlier.
std::optional<PickDoor> doorOf(const Database &db, qint64 pid)
{
    // The LEFT JOIN keeps projects that belong to no group; for them COALESCE turns the missing
    // name check into 0, so no name is asked.
    QSqlQuery q = db.exec(QStringLiteral("SELECT p.gid, p.title, p.settings, COALESCE(g.name_check_enter, 0)"
                                         " FROM projects p LEFT JOIN project_groups g ON g.id = p.group_id"
                                         " WHERE p.id = ? AND p.status_removed = 0"),
                          {pid});
    if (!q.next())
        return std::nullopt;
    // Parsing with exceptions off gives a discarded value for broken or empty settings. That is
    // not an object, so the password then counts as unset instead of the request failing.
    const Json settings = Json::parse(q.value(2).toString().toStdString(), nullptr, false);
    const Json password = settings.is_object() ? settings.value("password", Json()) : Json();
    return PickDoor{q.value(0).toLongLong(), pid, q.value(1).toString(),
                    password.is_string() ? QString::fromStdString(password.get<std::string>()) : QString(),
                    q.value(3).toLongLong() == 1};
}

// Falls back to an empty string when the studio has no row, so the pages still render.
QString studioName(const Database &db, qint64 gid)
{
    const auto name = db.scalar(QStringLiteral("SELECT nickname FROM studios WHERE id = ?"), {gid});
    return name ? name->toString() : QString();
}

// The customer who picks on the web: the project's main picker when it has
// one, else a new one under the name given (or "网页客户").
qint64 webCustomer(const Database &db, const PickDoor &door, const QString &name)
{
    // Sorting by is_chief first prefers the main picker; if nobody is marked as such, the customer
    // with the lowest user id is used. The name given is ignored in both cases.
    if (const auto uid = db.scalar(QStringLiteral("SELECT user_id FROM project_customers WHERE project_id = ?"
                                                  " ORDER BY is_chief DESC, user_id LIMIT 1"),
                                   {door.pid}))
        return uid->toLongLong();
    // The id is derived from the project, so project 42 gets 700042 each time. Together with
    // INSERT OR IGNORE this makes a repeated call return the same customer instead of adding
    // another.
    const qint64 uid = 700000 + door.pid;
    db.exec(QStringLiteral("INSERT OR IGNORE INTO project_customers (project_id, gid, user_id, nickname, is_chief)"
                           " VALUES (?, ?, ?, ?, 1)"),
            {door.pid, door.gid, uid, name.isEmpty() ? QStringLiteral("网页客户") : name});
    return uid;
}

// Accepts an integer or a string holding one, since record fields may come in either form: 12 and
// "12" both give 12. Null, booleans, fractions and text such as "abc" give the fallback.
qint64 integerOf(const Json &value, qint64 fallback = 0)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_string()) {
        bool ok = false;
        const qint64 n = QString::fromStdString(value.get<std::string>()).toLongLong(&ok);
        return ok ? n : fallback;
    }
    return fallback;
}

// The project's rules for its customer, from its record.
struct PickRules
{
    // The number of photos included. When extras is false and this is above 0, pick refuses to go
    // beyond it; 0 means no limit.
    qint64 basic = 0;
    bool extras = false;
    bool tags = false;
    bool remark = false;
    // Stays an empty array while tags is false, so loops over it need no check of their own.
    Json tagsNew = Json::array();
    QString closedReason;
};

// Works from the record alone and is run again for each call, so a lock or a deadline that passed
// after the page was loaded takes effect on the customer's next click.
PickRules rulesOf(const Json &project, qint64 now)
{
    PickRules rules;
    rules.basic = integerOf(project.value("basicServiceNum", Json()));
    // A missing key and an explicit null both mean that no extra photos may be picked.
    rules.extras = !project.value("addServiceType", Json()).is_null();
    // The flag alone is not enough: an empty tag list switches tags off. The checks run before the
    // const operator[] below them, which must not be used on a missing key.
    rules.tags = integerOf(project.value("statusTags", Json())) == 1 && project.value("tagsNew", Json()).is_array()
                 && !project["tagsNew"].empty();
    if (rules.tags)
        rules.tagsNew = project["tagsNew"];
    rules.remark = integerOf(project.value("statusRemark", Json())) > 0;
    // Compared with the clock's milliseconds, so it must be in the same unit. 0 or a missing value
    // means no deadline, even when timeLimitCheck is 1.
    const qint64 deadline = integerOf(project.value("timeLimit", Json()));
    // The first match wins, so a project that is both submitted and locked shows the submitted
    // text. Status 2 and below leaves picking open as far as this test goes.
    if (integerOf(project.value("status", Json())) > 2)
        rules.closedReason = QStringLiteral("选片已提交，摄影师正在处理，不能再修改");
    else if (integerOf(project.value("statusLocked", Json())) > 0)
        rules.closedReason = QStringLiteral("项目已被锁定，请联系摄影师");
    else if (integerOf(project.value("timeLimitCheck", Json())) == 1 && deadline > 0 && deadline < now)
        rules.closedReason = QStringLiteral("选片已截止，请联系摄影师");
    return rules;
}

// Counts in the database on each call rather than keeping a total, so the result includes a change
// made earlier in the same request.
qint64 pickedCount(const ProjectRecords &r, qint64 pid)
{
    return r.count(QStringLiteral("SELECT COUNT(*) FROM project_photos WHERE project_id = ? AND kind = 1 AND status = 1"),
                   {pid});
}

// Each tag the project asks for with its required count, then the other
// tags found on the picks, with the number of picks carrying it.
Json tagTally(const ProjectRecords &r, qint64 pid, const PickRules &rules)
{
    Json tally = Json::array();
    // Holds positions in the tally, not references, because push_back may move the array's
    // elements.
    QHash<QString, qsizetype> at;
    for (const Json &tag : rules.tagsNew) {
        const Json name = tag.value("name", Json());
        if (!name.is_string())
            continue;
        at.insert(QString::fromStdString(name.get<std::string>()), tally.size());
        // A tag with no usable count gets 0, which submit treats as nothing required.
        tally.push_back({{"name", name}, {"count", integerOf(tag.value("count", Json()))}, {"marked", 0}});
    }
    if (!rules.tags)
        return tally;
    // Only current picks are read. A photo that was dropped keeps its tags column, but it no
    // longer counts here.
    QSqlQuery rows = r.exec(QStringLiteral("SELECT tags FROM project_photos WHERE project_id = ? AND kind = 1"
                                           " AND status = 1 AND tags IS NOT NULL AND tags <> '' ORDER BY id"),
                            {pid});
    while (rows.next())
        for (const QString &name : rows.value(0).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // With tag A required twice and two picks tagged "A,B" and "A", the result is A with
            // count 2 and marked 2, then B with count 0 and marked 1.
            if (!at.contains(name)) {
                at.insert(name, tally.size());
                tally.push_back({{"name", name.toStdString()}, {"count", 0}, {"marked", 0}});
            }
            Json &entry = tally[size_t(at.value(name))];
            entry["marked"] = entry["marked"].get<qint64>() + 1;
        }
    return tally;
}

// The reply body of check, remark and submit, from which the page can refresh its counters. With
// basic 10, 12 picks give extra 2, and 8 picks give extra 0 rather than -2.
Json stateOf(const ProjectRecords &r, qint64 pid, const PickRules &rules)
{
    const qint64 picked = pickedCount(r, pid);
    Json state{{"picked", picked}, {"basic", rules.basic}, {"extra", std::max<qint64>(0, picked - rules.basic)}};
    // The tag tally as the page shows it, when the project offers tags.
    if (rules.tags)
        state["tags"] = tagTally(r, pid, rules);
    return state;
}

// The cookie "vpick<pid>" a page keeps its ticket in.
QString ticketCookie(const RouteRequest &q, qint64 pid)
{
    // The equals sign is part of the prefix, so project 1 does not match the cookie "vpick12=" of
    // project 12.
    const QByteArray name = "vpick" + QByteArray::number(pid) + "=";
    for (QByteArray part : q.raw.header("cookie").split(';')) {
        part = part.trimmed();
        if (part.startsWith(name))
            return QUrl::fromPercentEncoding(part.mid(name.size()));
    }
    return {};
}

// One call of an entered customer: the ticket, the project's records
// as its studio keeps them, and its rules.
struct Picker
{
    PickTicket ticket;
    // The customer's request under a session of the project's studio. It is declared before
    // records, which is built from it, so it is also destroyed after it.
    RouteRequest studio;
    std::optional<ProjectRecords> records;
    Json project;
    PickRules rules;
};

// The handlers behind the picking routes. One instance is shared by them, because a ticket issued
// by one must be found by the others.
class WebPick
{
public:
    explicit WebPick(StandInContext &context) : _context(context) {}

    RouteReply page(const RouteRequest &q);
    RouteReply group(const RouteRequest &q);
    RouteReply enter(const RouteRequest &q);
    RouteReply enterGroup(const RouteRequest &q);
    RouteReply check(const RouteRequest &q);
    RouteReply remark(const RouteRequest &q);
    RouteReply submit(const RouteRequest &q);

private:
    // The picker of a call's "ticket"; nothing when it names none.
    std::unique_ptr<Picker> picker(const RouteRequest &q, const QString &ticket);
    // Picks or drops one draft; the refusal when the rules forbid it.
    std::optional<RouteReply> pick(Picker &p, qint64 photoId, bool picked);
    // Message pages go through here as well, so a missing project is answered with status 200 and
    // a readable page.
    static RouteReply html(const QByteArray &page) { return RouteReply::bytes(200, "text/html; charset=utf-8", page); }

    StandInContext &_context;
    // Filled by page, enter and enterGroup, read by picker.
    PickTickets _tickets;
};

// Each step can fail and gives null: an unknown ticket, a removed project, or a record that cannot
// be read. A non-null result has records set, so callers may dereference it without a check.
std::unique_ptr<Picker> WebPick::picker(const RouteRequest &q, const QString &ticket)
{
    const auto found = _tickets.find(ticket);
    if (!found)
        return nullptr;
    const auto door = doorOf(_context.database, found->pid);
    if (!door)
        return nullptr;
    // The session carries the studio id found through the ticket's project, not one from the
    // request. Records are added afterwards, once the Picker sits at its final heap address and
    // its studio request can be handed over.
    auto p = std::unique_ptr<Picker>(new Picker{*found, RouteRequest{q.raw, q.query, q.form, q.json, Session{door->gid, 0}},
                                                std::nullopt, Json(), PickRules()});
    p->records.emplace(_context, p->studio);
    const auto project = p->records->project(found->pid);
    if (!project)
        return nullptr;
    p->project = *project;
    p->rules = rulesOf(*project, _context.clock.nowMs());
    return p;
}

// Takes one of three ways: a valid ticket in the cookie shows the photos, a project that asks for
// a name or password shows the entry form, and an open project gets a ticket on the spot.
RouteReply WebPick::page(const RouteRequest &q)
{
    const qint64 pid = RouteHelpers::integerOr(q, "id", 0);
    const auto door = doorOf(_context.database, pid);
    if (!door)
        return html(WebPickPage::message(QStringLiteral("项目不存在"), QStringLiteral("链接已失效，或项目已被删除，请联系摄影师。")));
    QString ticket = ticketCookie(q, pid);
    auto p = picker(q, ticket);
    // The cookie's name carries the project id, but its value could be a ticket for another
    // project, so the ticket's own pid must match too.
    if (!p || p->ticket.pid != pid) {
        if (door->askName || !door->password.isEmpty())
            return html(WebPickPage::entry({pid, door->title, studioName(_context.database, door->gid), door->askName,
                                            !door->password.isEmpty()}));
        // No name is known at this point, so a newly created customer gets the default one. The
        // ticket is then resolved again, because the first attempt left no records to work with.
        ticket = _tickets.issue(pid, webCustomer(_context.database, *door, {}));
        p = picker(q, ticket);
        if (!p)
            return RouteHelpers::busy();
    }

    WebPickPage::Picking model;
    model.project = p->project;
    model.studio = studioName(_context.database, door->gid);
    model.ticket = ticket;
    model.pickedOnly = q.text(QStringLiteral("view")) == QLatin1String("picked");
    model.picked = pickedCount(*p->records, pid);
    model.drafts = p->project.value("draftPhotoCount", Json(0)).get<qint64>();
    const qint64 total = model.pickedOnly ? model.picked : model.drafts;
    // Rounds up: 49 photos give (49 + 23) / 24 = 3 pages, 48 give 2. An empty view still has one
    // page, which keeps the clamp below valid.
    model.pages = int(std::max<qint64>(1, (total + webPickPageSize - 1) / webPickPageSize));
    // A page number out of range is moved to the nearest one: page 9 of 3 becomes 3, and 0 becomes
    // 1.
    model.page = int(std::clamp<qint64>(RouteHelpers::integerOr(q, "page", 1), 1, model.pages));
    const RouteHelpers::Page page{qint64(model.page - 1) * webPickPageSize, webPickPageSize};
    // Page 3 starts after 2 * 24 = 48 photos.
    model.first = qint64(model.page - 1) * webPickPageSize;
    QVariantList values{pid};
    // Both views use the same ordering, so switching to the picked ones filters the list without
    // rearranging it.
    const QString sql = QStringLiteral("SELECT id FROM project_photos WHERE project_id = ? AND kind = 1")
                        + (model.pickedOnly ? QStringLiteral(" AND status = 1") : QString())
                        + QStringLiteral(" ORDER BY ") + DraftSeed::orderBy(*p->records, pid)
                        + page.sql(values);
    model.photos = p->records->list(sql, values,
                                    [&p](const QVariant &id) { return p->records->photo(id.toLongLong(), ProjectRecords::Draft); });
    model.tagTally = p->rules.tags ? tagTally(*p->records, pid, p->rules) : Json::array();
    model.closedReason = p->rules.closedReason;
    return html(WebPickPage::picking(model));
}

RouteReply WebPick::group(const RouteRequest &q)
{
    const qint64 id = RouteHelpers::integerOr(q, "id", 0);
    QSqlQuery row = _context.database.exec(QStringLiteral("SELECT gid, title, name_check_enter FROM project_groups"
                                                          " WHERE id = ? AND status_removed = 0"),
                                           {id});
    if (!row.next())
        return html(WebPickPage::message(QStringLiteral("项目不存在"), QStringLiteral("链接已失效，或项目已被删除，请联系摄影师。")));
    WebPickPage::Group model{id, row.value(1).toString(), studioName(_context.database, row.value(0).toLongLong()),
                             row.value(2).toLongLong() == 1, Json::array()};
    // When the group asks for a name, the members are never loaded, so the model holds no titles
    // that would reveal who else is in it.
    if (!model.askName) {
        const RouteRequest studio{q.raw, q.query, q.form, q.json, Session{row.value(0).toLongLong(), 0}};
        ProjectRecords r(_context, studio);
        QSqlQuery members = r.exec(QStringLiteral("SELECT id FROM projects WHERE group_id = ? AND status_removed = 0"
                                                  " ORDER BY sort_num, id"),
                                   {id});
        // A member whose record cannot be read is left out; the rest of the group still shows.
        while (members.next())
            if (const auto member = r.project(members.value(0).toLongLong()))
                model.members.push_back({{"id", (*member)["id"]}, {"title", (*member)["title"]}, {"cover", (*member)["cover"]}});
    }
    return html(WebPickPage::group(model));
}

// Checks the name before the password, so a customer who got both wrong hears about the name
// first. On success the reply carries the ticket, which page later looks for in the project's
// cookie.
RouteReply WebPick::enter(const RouteRequest &q)
{
    const auto door = doorOf(_context.database, RouteHelpers::integerOr(q, "id", 0));
    if (!door)
        return RouteHelpers::notFound(QStringLiteral("项目"));
    const QString name = q.text(QStringLiteral("name")).trimmed();
    // The expected name is the project's title. Outer spaces are ignored, but case and inner
    // spaces must match.
    if (door->askName && name != door->title.trimmed())
        return RouteHelpers::refused(name.isEmpty() ? QStringLiteral("请输入你的名字") : QStringLiteral("名字不正确，请输入摄影师登记的名字"));
    const QString password = q.text(QStringLiteral("password")).trimmed();
    if (!door->password.isEmpty() && password != door->password)
        return RouteHelpers::refused(password.isEmpty() ? QStringLiteral("请输入选片密码") : QStringLiteral("选片密码不正确"));
    // The name is stored only if the project has no customer yet; otherwise the existing one is
    // reused.
    const QString ticket = _tickets.issue(door->pid, webCustomer(_context.database, *door, name));
    return RouteReply::success(Json{{"ticket", ticket.toStdString()}, {"pid", door->pid}});
}

// Finds the group member whose title equals the name and enters it directly, so the customer need
// not see the other members.
RouteReply WebPick::enterGroup(const RouteRequest &q)
{
    const QString name = q.text(QStringLiteral("name")).trimmed();
    if (name.isEmpty())
        return RouteHelpers::refused(QStringLiteral("请输入你的名字"));
    // Two rows are enough to tell a unique name from a shared one, so the query stops there.
    QSqlQuery found = _context.database.exec(QStringLiteral("SELECT p.id FROM projects p JOIN project_groups g"
                                                            " ON g.id = p.group_id WHERE g.id = ? AND g.status_removed = 0"
                                                            " AND p.status_removed = 0 AND TRIM(p.title) = ?"
                                                            " ORDER BY p.sort_num, p.id LIMIT 2"),
                                             {RouteHelpers::integerOr(q, "id", 0), name});
    // Copied out before the second next(), which moves the query off the first row.
    std::optional<QVariant> pid;
    if (found.next())
        pid = found.value(0);
    // Two members of one name (from before names were kept unique): the
    // customer is never led into one of them by guess.
    if (pid && found.next())
        return RouteHelpers::refused(QStringLiteral("这个名字对应多个选片，请联系摄影师"));
    const auto door = pid ? doorOf(_context.database, pid->toLongLong()) : std::nullopt;
    if (!door)
        return RouteHelpers::refused(QStringLiteral("没有找到这个名字的选片，请确认名字与摄影师登记的一致"));
    // A member with a password asks for it next.
    if (!door->password.isEmpty())
        return RouteReply::success(Json{{"pid", door->pid}, {"ticket", nullptr}});
    const QString ticket = _tickets.issue(door->pid, webCustomer(_context.database, *door, name));
    return RouteReply::success(Json{{"pid", door->pid}, {"ticket", ticket.toStdString()}});
}

// An empty result means the photo now has the wanted state, whether or not anything was written.
// The project must be open and the photo must be one of its drafts before any other rule is looked
// at.
std::optional<RouteReply> WebPick::pick(Picker &p, qint64 photoId, bool picked)
{
    ProjectRecords &r = *p.records;
    const qint64 pid = p.ticket.pid;
    if (!p.rules.closedReason.isEmpty())
        return RouteHelpers::refused(p.rules.closedReason);
    QSqlQuery photo = r.exec(QStringLiteral("SELECT status, lock_status FROM project_photos WHERE id = ?"
                                            " AND project_id = ? AND kind = 1"),
                             {photoId, pid});
    if (!photo.next())
        return RouteHelpers::notFound(QStringLiteral("照片"));
    const bool wasPicked = photo.value(0).toLongLong() == 1;
    // Must come before the limit check: remark picks the photo it marks, and with 10 of 10 taken a
    // photo already among them must still accept a tag. It also keeps the original select_time on
    // a repeated click.
    if (wasPicked == picked)
        return std::nullopt;
    if (!picked && photo.value(1).toLongLong() == 1)
        return RouteHelpers::refused(QStringLiteral("必选照片不能取消"));
    // The count does not yet include this photo, hence >=. With a basic of 10 and no extras, the
    // pick passes at 9 and is refused at 10.
    if (picked && !p.rules.extras && p.rules.basic > 0 && pickedCount(r, pid) >= p.rules.basic)
        return RouteHelpers::refused(QStringLiteral("最多可选 %1 张，请先取消其他照片").arg(p.rules.basic));
    if (picked)
        r.exec(QStringLiteral("UPDATE project_photos SET status = 1, select_time = ?, select_user_id = ? WHERE id = ?"),
               {r.now(), p.ticket.uid, photoId});
    else
        r.exec(QStringLiteral("UPDATE project_photos SET status = 0, select_time = NULL, select_user_id = NULL"
                              " WHERE id = ?"),
               {photoId});
    // Reached only after a real change, so a repeated click does not make the project look
    // recently edited.
    r.exec(QStringLiteral("UPDATE projects SET last_update_time = ? WHERE id = ?"), {r.now(), pid});
    return std::nullopt;
}

RouteReply WebPick::check(const RouteRequest &q)
{
    auto p = picker(q, q.text(QStringLiteral("ticket")));
    if (!p)
        return RouteReply::failure(QStringLiteral("0001"), QStringLiteral("请重新打开选片链接"));
    // Status 1 picks; any other value drops the photo.
    if (auto refusal = pick(*p, RouteHelpers::integerOr(q, "id", 0), RouteHelpers::integerOr(q, "status", 0) == 1))
        return *refusal;
    return RouteReply::success(stateOf(*p->records, p->ticket.pid, p->rules));
}

// Validates tags and remark completely before calling pick, so a refused mark does not leave the
// photo picked as a side effect.
RouteReply WebPick::remark(const RouteRequest &q)
{
    auto p = picker(q, q.text(QStringLiteral("ticket")));
    if (!p)
        return RouteReply::failure(QStringLiteral("0001"), QStringLiteral("请重新打开选片链接"));
    const QStringList tags = q.text(QStringLiteral("tags")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    const QString remark = q.text(QStringLiteral("remark")).trimmed();
    if (!tags.isEmpty() && !p->rules.tags)
        return RouteHelpers::refused(QStringLiteral("本项目不能标记照片"));
    // One unknown tag refuses the whole call: with A and B offered, "A,C" stores nothing, not even
    // A.
    for (const QString &tag : tags) {
        const bool offered = std::any_of(p->rules.tagsNew.begin(), p->rules.tagsNew.end(), [&tag](const Json &t) {
            return t.value("name", Json()) == tag.toStdString();
        });
        if (!offered)
            return RouteHelpers::refused(QStringLiteral("没有“%1”这个标记").arg(tag));
    }
    if (!remark.isEmpty() && !p->rules.remark)
        return RouteHelpers::refused(QStringLiteral("本项目不能填写备注"));
    // QString counts UTF-16 units, so most emoji take two of the 140. Exactly 140 is accepted.
    if (remark.size() > 140)
        return RouteHelpers::refused(QStringLiteral("备注最多140个字"));
    // A photo that is marked is picked, as on site.
    const qint64 photoId = RouteHelpers::integerOr(q, "id", 0);
    if (auto refusal = pick(*p, photoId, true))
        return *refusal;
    // Replaces both columns together, so the page must send the full set each time; a call with
    // only a remark clears the tags. Empty values become NULL, which the tally query skips.
    p->records->exec(QStringLiteral("UPDATE project_photos SET tags = ?, remark = ? WHERE id = ? AND project_id = ?"),
                     {tags.isEmpty() ? QVariant() : QVariant(tags.join(QLatin1Char(','))),
                      remark.isEmpty() ? QVariant() : QVariant(remark), photoId, p->ticket.pid});
    return RouteReply::success(stateOf(*p->records, p->ticket.pid, p->rules));
}

// Closes the customer's picking after checking that it is open, not empty and tagged as required.
// Picking fewer photos than the basic number does not block it.
RouteReply WebPick::submit(const RouteRequest &q)
{
    auto p = picker(q, q.text(QStringLiteral("ticket")));
    if (!p)
        return RouteReply::failure(QStringLiteral("0001"), QStringLiteral("请重新打开选片链接"));
    ProjectRecords &r = *p->records;
    const qint64 pid = p->ticket.pid;
    // Also stops a second submission, since the first one sets status 3 and rulesOf closes
    // anything above 2.
    if (!p->rules.closedReason.isEmpty())
        return RouteHelpers::refused(p->rules.closedReason);
    if (pickedCount(r, pid) == 0)
        return RouteHelpers::refused(QStringLiteral("请先选择照片"));
    if (p->rules.tags) {
        QStringList unmet;
        for (const Json &tag : tagTally(r, pid, p->rules)) {
            const qint64 need = tag["count"].get<qint64>();
            // The number must match exactly: for a required 2, both 1 and 3 are reported. Tags
            // with count 0, including extra ones found on picks, are not checked.
            if (need > 0 && tag["marked"].get<qint64>() != need)
                unmet << QStringLiteral("“%1”需标记 %2 张，当前 %3 张")
                             .arg(QString::fromStdString(tag["name"].get<std::string>()), QString::number(need),
                                  QString::number(tag["marked"].get<qint64>()));
        }
        if (!unmet.isEmpty())
            return RouteHelpers::refused(QStringLiteral("标签选择数量未达标：") + unmet.join(QStringLiteral("；")));
    }
    // The status condition keeps a project that has already moved past 2 from being set back to 3.
    r.exec(QStringLiteral("UPDATE projects SET status = 3, last_update_time = ? WHERE id = ? AND status <= 2"),
           {r.now(), pid});
    r.addLog(pid, QStringLiteral("提交选片"), QStringLiteral("客户已在网页提交选片"));
    const QString title = QString::fromStdString(p->project.value("title", Json("")).get<std::string>());
    // Tells the studio's live channel about the submission, after the status is written, so a
    // client that reloads on this message reads the new state.
    _context.live.push(Json{{"type", 1},
                            {"action", 1},
                            {"targetId", std::to_string(pid)},
                            {"title", "客户已提交选片"},
                            {"content", (QStringLiteral("项目：") + title).toStdString()}},
                       r.gid());
    return RouteReply::success(stateOf(r, pid, p->rules));
}

} // namespace

// Creates the single WebPick and binds the routes to it. It keeps a reference to the context,
// which must therefore outlive the routes.
void WebPickRoutes::install(RouteTable &routes, StandInContext &context)
{
    using enum RouteVerb;
    const auto pick = std::make_shared<WebPick>(context);
    // Each handler holds its own shared pointer, so the object and its tickets live as long as any
    // route does. The context passed per call is unused in favour of the one given here.
    const auto bind = [pick](RouteReply (WebPick::*method)(const RouteRequest &)) {
        return [pick, method](StandInContext &, const RouteRequest &q) { return ((*pick).*method)(q); };
    };
    // Customers have no studio login, so these routes are public and the check, remark and submit
    // handlers rely on the ticket instead.
    RouteModule::installPublic(routes, context, Route::Caller::PickingPage, {
        {Get, "/mp/pick", bind(&WebPick::page)},
        {Get, "/mp/group", bind(&WebPick::group)},
        {PostWrite, "/mp/api/enter", bind(&WebPick::enter)},
        {PostWrite, "/mp/api/group/enter", bind(&WebPick::enterGroup)},
        {PostWrite, "/mp/api/check", bind(&WebPick::check)},
        {PostWrite, "/mp/api/remark", bind(&WebPick::remark)},
        {PostWrite, "/mp/api/submit", bind(&WebPick::submit)},
    });
}

} // namespace vantrel::standin
