/*
 * Creates the projects area's tables and fills them with a demo studio. ProjectRecords::schema()
 * hands out the statements together with a seed callback, which looks up the demo studio and
 * starts a ProjectSeeder on it. The seeder's run() makes the tags first, since later steps pick
 * them by position, and then works through presets, single projects and groups. Its steps share
 * one studio id and one fixed "now", and a step that returns false ends the seeding. Photos are
 * rendered and stored on the spot because their rows need a byte size, while covers and avatars
 * are only declared to the CDN.
 */
#include "routes/project_records.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "object_store.h"
#include "stand_in_context.h"

#include <algorithm>

#include <QDate>
#include <QDateTime>
#include <QStringList>
#include <QVariant>

// The projects area's tables and its demo studio: projects of each kind and
// status, groups with members, tags, photos with picks, customers, orders
// and presets.

namespace vantrel::standin {

namespace {

using Json = ProjectRecords::Json;

// The statements are added to the module in this order, so project_tags stands before the map
// table that references it, and the indexes follow their tables. IF NOT EXISTS lets the list run
// again on a filled database. A tag map row uses either pgid (a group) or pid (a project) and
// leaves the other at 0, not NULL: NULLs count as distinct in a UNIQUE constraint, so duplicate
// links would get through. Times are milliseconds since the epoch, and order amounts are cents.
const char *const kProjectSchema[] = {
    "CREATE TABLE IF NOT EXISTS projects ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, type INTEGER NOT NULL DEFAULT 1,"
    " group_id INTEGER, title TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 1,"
    " status_removed INTEGER NOT NULL DEFAULT 0, settings TEXT NOT NULL,"
    " staff_id INTEGER, plan_id INTEGER, cover TEXT,"
    " has_trailer INTEGER NOT NULL DEFAULT 0, trailer_save INTEGER NOT NULL DEFAULT 0,"
    " order_type INTEGER NOT NULL DEFAULT 1, recommend_top INTEGER NOT NULL DEFAULT 0,"
    " status_locked INTEGER NOT NULL DEFAULT 0, lock_ignored INTEGER NOT NULL DEFAULT 0,"
    " sort_num INTEGER NOT NULL DEFAULT 0, filtered INTEGER NOT NULL DEFAULT 0,"
    " create_time INTEGER NOT NULL, last_update_time INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS project_groups ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, title TEXT NOT NULL,"
    " status INTEGER NOT NULL DEFAULT 1, status_removed INTEGER NOT NULL DEFAULT 0,"
    " settings TEXT NOT NULL, staff_id INTEGER, plan_id INTEGER,"
    " name_check_enter INTEGER NOT NULL DEFAULT 0, filtered INTEGER NOT NULL DEFAULT 0,"
    " create_time INTEGER NOT NULL, last_update_time INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS project_tags ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, title TEXT NOT NULL,"
    " order_num INTEGER NOT NULL, use_time INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS project_tag_maps ("
    " tag_id INTEGER NOT NULL REFERENCES project_tags(id) ON DELETE CASCADE,"
    " pgid INTEGER NOT NULL DEFAULT 0, pid INTEGER NOT NULL DEFAULT 0,"
    " UNIQUE (tag_id, pgid, pid))",
    "CREATE TABLE IF NOT EXISTS project_photos ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, project_id INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, folder_id INTEGER, object_key TEXT NOT NULL, name TEXT NOT NULL,"
    " size INTEGER NOT NULL, exif TEXT NOT NULL, score INTEGER NOT NULL DEFAULT 0,"
    " shooting_time INTEGER, upload_time INTEGER NOT NULL,"
    " status INTEGER NOT NULL DEFAULT 0, lock_status INTEGER NOT NULL DEFAULT 0,"
    " is_recommend INTEGER NOT NULL DEFAULT 0, tags TEXT, remark TEXT,"
    " select_user_id INTEGER, select_time INTEGER)",
    "CREATE TABLE IF NOT EXISTS project_draft_folders ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, project_id INTEGER NOT NULL,"
    " title TEXT NOT NULL, order_num INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS project_logs ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, project_id INTEGER NOT NULL,"
    " title TEXT NOT NULL, detail TEXT NOT NULL, staff_id INTEGER, create_time INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS project_customers ("
    " project_id INTEGER NOT NULL, gid INTEGER NOT NULL, user_id INTEGER NOT NULL,"
    " nickname TEXT NOT NULL, avatar TEXT NOT NULL DEFAULT '', gender INTEGER, mobile_num TEXT,"
    " is_chief INTEGER NOT NULL DEFAULT 0, alias TEXT, PRIMARY KEY (project_id, user_id))",
    "CREATE TABLE IF NOT EXISTS project_orders ("
    " id TEXT PRIMARY KEY, gid INTEGER NOT NULL, project_id INTEGER NOT NULL,"
    " amount INTEGER NOT NULL, pay_way INTEGER NOT NULL DEFAULT 1, status INTEGER NOT NULL DEFAULT 1,"
    " pay_time INTEGER NOT NULL, status_withdraw INTEGER NOT NULL DEFAULT 0, withdraw_time INTEGER,"
    " type INTEGER NOT NULL DEFAULT 1, add_service_price TEXT, refund_amount INTEGER, staff_id INTEGER,"
    " sub_mchid TEXT)",
    "CREATE TABLE IF NOT EXISTS project_presets ("
    " id INTEGER PRIMARY KEY, gid INTEGER NOT NULL, title TEXT NOT NULL,"
    " is_default INTEGER NOT NULL DEFAULT 0, settings TEXT NOT NULL)",
    // Every read of a project counts its photos by kind and state.
    "CREATE INDEX IF NOT EXISTS project_photos_of_project ON project_photos (project_id, kind, status)",
    "CREATE INDEX IF NOT EXISTS project_draft_folders_of_project ON project_draft_folders (project_id)",
    "CREATE INDEX IF NOT EXISTS project_logs_of_project ON project_logs (project_id)",
    "CREATE INDEX IF NOT EXISTS project_orders_of_project ON project_orders (project_id)",
};

// ---- demo data -------------------------------------------------------------

// A small generated picture, so that seeded photos have something to show.
struct ProjectSeeder
{
    // The first four fields are filled by position in schema(), so their order here must match the
    // braces there.
    StandInContext &context;
    const Database &db;
    // The demo studio's id, written into each seeded row except the tag links, which have no such
    // column.
    qint64 gid;
    // Read from the clock once and kept, so that ages worked out in different steps agree with
    // each other. Order ids are also built from it, in seconds.
    qint64 now;
    // Counts pictures across the whole seeding, not per project, and goes into each photo's object
    // key. It starts at 0 and is raised before use, so the first key says demo1.
    int pictures = 0;

    // Adds one project with the default settings and returns its new id, or nothing if the insert
    // failed. A missing group or staff member is stored as NULL.
    std::optional<qint64> project(qint64 type, const QString &title, qint64 status, std::optional<qint64> groupId,
                                  std::optional<qint64> staffId, qint64 removed = 0)
    {
        // The creation time is set back one day per status, so a project at status 3 was created
        // three days ago and the six standard projects do not share one date. The last update is
        // now for each of them.
        return db.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, status_removed,"
                                        " settings, staff_id, create_time, last_update_time)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {gid, type, groupId ? QVariant(*groupId) : QVariant(), title, status, removed,
                          QString::fromStdString(ProjectRecords::defaultSettings().dump()),
                          staffId ? QVariant(*staffId) : QVariant(), now - status * 86400000LL, now});
    }

    // Adds `count` photos of one kind and marks the first `picked` drafts as chosen by the
    // customer; for other kinds `picked` has no effect. Names restart at IMG_1000.JPG in each
    // call, so projects share file names, which extractionPicks() relies on.
    bool photos(qint64 pid, int kind, int count, int picked)
    {
        // Indexed by the kind value, so the order must follow it: 1 is a draft, as the cover query
        // below also assumes.
        static const char *const kinds[] = {"trailer", "draft", "final"};
        for (int i = 0; i < count; ++i) {
            // Even photos are landscape (160x107) and odd ones portrait (120x160), so a list shows
            // both shapes.
            const int width = i % 2 ? 120 : 160;
            const int height = i % 2 ? 160 : 107;
            // The key names the kind, project, running number and size: the first draft of project
            // 7, if it is the first picture made, is draft/7/demo1-160x107-.jpg. The size in the
            // key is the size rendered below, so change both together.
            const QString key = QStringLiteral("%1/%2/demo%3-%4x%5-.jpg")
                                    .arg(QLatin1String(kinds[kind]))
                                    .arg(pid)
                                    .arg(++pictures)
                                    .arg(width)
                                    .arg(height);
            // The rating is i % 6, the same value stored below as the score, so the EXIF text and
            // the column agree. It runs from 0 to 5 and then starts over.
            const QString exif = QStringLiteral(
                R"({"Model":"Canon EOS R5","ExposureTime":"1/200","FNumber":"2.8","ISOSpeedRatings":"200","Rating":"%1"})")
                                     .arg(i % 6);
            // The byte size is kept with the photo, so it is made now.
            const QByteArray bytes = CdnPictures::render({PictureKind::Photo, {width, height}, key, exif});
            // The text of a storage error is not passed on; the caller learns only that the step
            // failed.
            QString error;
            // The object is stored before its row is inserted, so a photo row written here has its
            // bytes behind it already.
            if (bytes.isEmpty() || !context.objects.put(key, bytes, &error))
                return false;
            // The first draft is a must-pick, and a must-pick is picked from
            // the moment it is marked, as the lock route does.
            const bool mustPick = kind == ProjectRecords::Draft && i == 0;
            // Picked by the customer and picked at all are kept apart. With `picked` 0 the first
            // draft still gets status 1 and lock_status 1 as a must-pick, but no select_user_id or
            // select_time. With `picked` 4, drafts 0 to 3 carry both the status and the customer.
            const bool byCustomer = kind == ProjectRecords::Draft && i < picked;
            const bool isPicked = byCustomer || mustPick;
            // Shots lie a minute apart three days ago and uploads a second apart one day ago, so
            // sorting by either time gives the same order as the ids. The second draft is the
            // recommended one, and odd customer picks carry two tags. Picks are booked to user
            // 30001, whom standardProjects() adds as a customer wherever it asks for picks.
            if (!db.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size,"
                                          " exif, score, shooting_time, upload_time, status, lock_status, is_recommend,"
                                          " tags, select_user_id, select_time)"
                                          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {gid, pid, kind, key, QStringLiteral("IMG_%1.JPG").arg(1000 + i), bytes.size(), exif, i % 6,
                            now - 3 * 86400000LL + i * 60000, now - 86400000LL + i * 1000, isPicked ? 1 : 0,
                            mustPick ? 1 : 0,
                            kind == ProjectRecords::Draft && i == 1 ? 1 : 0,
                            byCustomer && i % 2 ? QVariant(QStringLiteral("精修,放大")) : QVariant(),
                            byCustomer ? QVariant(30001) : QVariant(), byCustomer ? QVariant(now - 3600000) : QVariant()}))
                return false;
        }
        // Only drafts set the cover, so adding trailers or finals later leaves it alone. Projects
        // that go through cover() get a painted one instead.
        if (kind == ProjectRecords::Draft && count > 0) {
            // The lowest id is the draft inserted first, which is also the must-pick.
            const auto cover = db.scalar(QStringLiteral("SELECT object_key FROM project_photos WHERE project_id = ?"
                                                        " AND kind = 1 ORDER BY id LIMIT 1"),
                                         {pid});
            db.exec(QStringLiteral("UPDATE projects SET cover = ? WHERE id = ?"), {cover ? *cover : QVariant(), pid});
        }
        return true;
    }

    // A picking customer with a face of their own; the main picker carries
    // an alias unless another is given.
    bool customer(qint64 pid, qint64 uid, const QString &name, bool chief, const QString &alias = {})
    {
        // The key depends on the user alone, so a customer of several projects keeps one face. It
        // also means the same key is declared again: user 30001 joins four standard projects, and
        // seeding only goes on if declare() accepts the repeat.
        const QString avatar = QStringLiteral("avatar/customer%1-200x200-.jpg").arg(uid);
        if (!CdnPictures::declare(db, avatar, {PictureKind::Avatar, {200, 200}, avatar}))
            return false;
        // An alias that was given wins; without one the main picker gets the name plus "（主选）", and
        // anyone else gets NULL. So 阿杰 is shown with 伴郎, 客户3 with 客户3（主选）, and 小美 has none.
        const QVariant shownAlias = !alias.isEmpty() ? QVariant(alias)
                                    : chief          ? QVariant(name + QStringLiteral("（主选）"))
                                                     : QVariant();
        // The mobile number is a fixed start of seven digits plus the last four of the user id,
        // padded with zeros: 30001 gives 0001 and 31002 gives 1002. The pair of project and user
        // is the primary key, so adding a customer to one project twice fails.
        return db
            .insert(QStringLiteral("INSERT INTO project_customers (project_id, gid, user_id, nickname, avatar, gender,"
                                   " mobile_num, is_chief, alias) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                    {pid, gid, uid, name, avatar, 2, QStringLiteral("1370000%1").arg(uid % 10000, 4, 10, QLatin1Char('0')),
                     chief ? 1 : 0, shownAlias})
            .has_value();
    }

    // Adds an entry dated two hours ago, without a staff member. That makes it newer than anything
    // from longHistory(), whose newest entry is a day old.
    bool log(qint64 pid, const QString &title, const QString &detail)
    {
        return db
            .insert(QStringLiteral("INSERT INTO project_logs (gid, project_id, title, detail, create_time)"
                                   " VALUES (?, ?, ?, ?, ?)"),
                    {gid, pid, title, detail, now - 7200000})
            .has_value();
    }

    // When an order paid `ageMs` ago was paid: one of a few hours ago stays
    // within today however soon after midnight the stand-in starts, so that
    // the studio's takings of today are never empty.
    qint64 paidAgo(qint64 ageMs) const
    {
        // An order a day old or more keeps its exact age; only younger ones are held within today.
        if (ageMs >= 86400000)
            return now - ageMs;
        // Midnight is taken in local time, so "today" is the day of the machine's time zone and
        // not of UTC.
        const QDateTime midnight(QDateTime::fromMSecsSinceEpoch(now).date(), QTime(0, 0));
        // The later of the two times wins. At 01:00, an order of two hours ago would fall at 23:00
        // the day before and is moved to 00:00; at 15:00 it simply stays at 13:00.
        return std::max(now - ageMs, midnight.toMSecsSinceEpoch());
    }

    // Adds an order that keeps the table's default status of 1. The text in `packs` decides the
    // type: with packages it is type 1 and the text is stored as given, without them it is type 2
    // and the column is NULL.
    bool order(const QString &id, qint64 pid, qint64 amount, const QString &packs, qint64 withdrawn, qint64 ageMs)
    {
        // The id is a text key made by the caller, so the order goes through exec() and success is
        // read from the query being active, not from a new row id. The id must be unique across
        // the table; the callers keep theirs apart by prefix (VT, VG, VX, VGO) and a number or
        // letter at the end.
        return db
            // Paid to the temporary account, which takes Alipay only.
            .exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, pay_time,"
                                 " status_withdraw, type, add_service_price) VALUES (?, ?, ?, ?, 2, ?, ?, ?, ?)"),
                  {id, gid, pid, amount, paidAgo(ageMs), withdrawn, packs.isEmpty() ? 2 : 1,
                   packs.isEmpty() ? QVariant() : QVariant(packs)})
            .isActive();
    }

    // The orders of a picked project, one for each rule of its order list:
    // (status, withdrawn, own merchant account, pay way, type, cents); the
    // temporary account takes Alipay only, whatever the row says.
    bool ordersOfEveryKind(qint64 pid)
    {
        const struct
        {
            qint64 status, withdrawn;
            // Decides two columns at once: with an own account the row's pay way is kept and a
            // sub_mchid is stored, otherwise the pay way becomes 2 and sub_mchid is NULL.
            bool own;
            // payWay counts only when `own` is true. The first row says 1 but is stored as 2.
            qint64 payWay, type, amount;
        } rows[] = {{1, 0, false, 1, 1, 1990}, {1, 1, false, 1, 2, 2000}, {1, 1, true, 1, 3, 9900},
                    {3, 0, false, 2, 1, 5000}, {4, 0, true, 1, 1, 3000}, {2, 0, false, 2, 2, 1500}};
        // Numbers the orders from 1. It ends the order id, which otherwise holds only the shared
        // seconds, and sets the age.
        int n = 0;
        for (const auto &o : rows) {
            ++n;
            // Payment lies n + 1 days back, from two days for the first row to seven for the
            // sixth, so none of these adds to today's takings. A refund is stored from status 3
            // on: half the amount at 3 (5000 gives 2500) and the full amount at 4 (3000 stays
            // 3000); lower statuses get NULL.
            if (!db.exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status,"
                                        " pay_time, status_withdraw, type, refund_amount, sub_mchid)"
                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                         {QStringLiteral("VX%1%2").arg(now / 1000).arg(n), gid, pid, o.amount, o.own ? o.payWay : 2, o.status,
                          now - (n + 1) * 86400000LL, o.withdrawn, o.type,
                          o.status >= 3 ? QVariant(o.status == 3 ? o.amount / 2 : o.amount) : QVariant(),
                          o.own ? QVariant(QStringLiteral("1900000109")) : QVariant()})
                     .isActive())
                return false;
        }
        return true;
    }

    // A long history: with the sending entry, 120 entries over three weeks,
    // every third one by a staff member.
    bool longHistory(qint64 pid)
    {
        static const char *const titles[] = {"上传底片", "修改设置", "客户选片", "发送选片", "上传精修"};
        // Entries lie four hours apart and go back from one day ago, so the last (i = 118) is 24 +
        // 472 = 496 hours old, a little under 21 days. Ids rise while the times fall, so sorting
        // by id and sorting by time give opposite orders.
        for (int i = 0; i < 119; ++i) {
            if (!db.insert(QStringLiteral("INSERT INTO project_logs (gid, project_id, title, detail, staff_id, create_time)"
                                          " VALUES (?, ?, ?, ?, ?, ?)"),
                           {gid, pid, QString::fromUtf8(titles[i % 5]), QStringLiteral("第%1条记录：项目操作").arg(i + 1),
                            i % 3 == 0 ? QVariant(DemoData::staffId) : QVariant(), now - 86400000LL - i * 4 * 3600000LL}))
                return false;
        }
        return true;
    }

    // A cover of 1200 px, painted when the CDN is first asked for it.
    bool cover(qint64 pid, int height)
    {
        // The key holds the project id and the height, so each project has a cover of its own.
        const QString key = QStringLiteral("cover/project%1-1200x%2-.jpg").arg(pid).arg(height);
        // The picture is declared before the project points to it, so a failure here leaves the
        // project's cover as it was.
        if (!CdnPictures::declare(db, key, PictureSpec{PictureKind::Cover, {1200, height}, key}))
            return false;
        return db.exec(QStringLiteral("UPDATE projects SET cover = ? WHERE id = ?"), {key, pid}).isActive();
    }

    // The start of the local month `back` months before now's.
    qint64 monthStart(int back) const
    {
        // The month is that of the local date, like the midnight in paidAgo().
        const QDate today = QDateTime::fromMSecsSinceEpoch(now).date();
        // Stepping back from the first of the month avoids clipped dates: from 31 March, one month
        // back by the day itself would land at the end of February. Year ends work too, so one
        // month back from January is December of the year before.
        return QDate(today.year(), today.month(), 1).addMonths(-back).startOfDay().toMSecsSinceEpoch();
    }

    // A time in the month `back` months ago, the `step`-th of its month
    // (older steps earlier); the current month only up to now.
    qint64 timeIn(int back, int step) const
    {
        constexpr qint64 hour = 3600000LL;
        // Steps lie seven hours apart, starting seven hours ago. Early in a month they would slip
        // into the month before, so they stop at its first moment, and several steps may then
        // share that one time.
        if (back == 0)
            return std::max(monthStart(0), now - (step + 1) * 7 * hour);
        // Counts back from the end of the month's 20th day in steps of 31 hours, which also varies
        // the time of day. Steps up to 15 stay within the month (465 of 480 hours); the highest
        // one used here is 11, in the recycle bin.
        return monthStart(back) + 20 * 24 * hour - step * 31 * hour;
    }

    // Thirty fast projects over four months by the owner and the staff
    // member, most filed in a column; their last updates run across the
    // months, so a list by last update interleaves them.
    bool fastProjects(const QList<qint64> &tags)
    {
        static const char *const places[] = {"大理", "三亚", "厦门", "丽江", "青岛", "成都"};
        static const char *const kinds[] = {"旅拍", "婚礼跟拍", "年会", "毕业季", "亲子游"};
        // Cycled over the thirty projects, so statuses 1, 2 and 6 turn up ten times each.
        static const qint64 fastStatus[] = {1, 2, 2, 6, 1, 6};
        constexpr qint64 hour = 3600000LL;
        for (int i = 0; i < 30; ++i) {
            // Gives 0, 3, 2, 1 and then repeats, so neighbouring ids fall into different months.
            // With i / 4 as the step, each month is filled from its newest time backwards.
            const int back = (i * 7) % 4;
            const qint64 created = timeIn(back, i / 4);
            // Updates go back nine hours per project, from nine hours to 270 hours ago, regardless
            // of the creation month. The insert below takes the later of this and the creation
            // time, so no project is updated before it exists: the first was created seven hours
            // ago at most and therefore keeps its creation time.
            const qint64 updated = std::min(now, now - (i + 1) * 9 * hour);
            const QString title = QStringLiteral("极速选片 %1%2 %3")
                                      .arg(QString::fromUtf8(places[i % 6]), QString::fromUtf8(kinds[i % 5]))
                                      .arg(i + 1);
            // Type 3 marks a fast project. Those with i % 3 == 1 belong to the staff member, ten
            // of the thirty; the rest have no staff id.
            const auto fast = db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, settings,"
                                                       " staff_id, create_time, last_update_time)"
                                                       " VALUES (?, 3, ?, ?, ?, ?, ?, ?)"),
                                        {gid, title, fastStatus[i % 6],
                                         QString::fromStdString(ProjectRecords::defaultSettings().dump()),
                                         i % 3 == 1 ? QVariant(DemoData::staffId) : QVariant(), created,
                                         std::max(created, updated)});
            if (!fast || !cover(*fast, i % 2 ? 800 : 1600))
                return false;
            // Every fifth project stays without a tag, so six of the thirty are not filed in any
            // column. The remainder needs a list that is not empty; seedTags() supplies eight.
            if (i % 5 != 4)
                db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"),
                        {tags.at(i % tags.size()), *fast});
        }
        return true;
    }

    // Many standard projects over four months, fast projects, a second
    // group and a full recycle bin over two months; covers are lazy.
    bool moreProjects(const QList<qint64> &tags)
    {
        static const char *const names[] = {"孙", "钱", "吴", "郑", "冯", "蒋", "沈", "韩", "杨", "朱", "秦", "许"};
        static const char *const kinds[] = {"婚纱照", "亲子照", "个人写真", "全家福", "毕业照", "孕妇照", "情侣照"};
        // The month comes from i % 4 and the step within it from i / 4, so 42 projects reach step
        // 10 at most.
        for (int i = 0; i < 42; ++i) {
            const int back = i % 4;
            const qint64 created = timeIn(back, i / 4);
            const qint64 status = 1 + i % 6;
            // The name repeats after 12 and the kind after 7, so a pair would only return after 84
            // projects and these 42 titles are all different.
            const QString title = QString::fromUtf8(names[i % 12]) + (i % 2 ? QStringLiteral("先生 ") : QStringLiteral("女士 "))
                                  + QString::fromUtf8(kinds[i % 7]);
            // The last update is an hour after creation, capped at now. The cap matters in the
            // first hour of a month, when timeIn() returns the month's start and an hour later is
            // still ahead. Locking needs both a status of 3 or more and i % 7 == 3, which leaves
            // four locked projects (i = 3, 10, 17 and 38).
            const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, settings,"
                                                      " staff_id, has_trailer, trailer_save, status_locked,"
                                                      " create_time, last_update_time)"
                                                      " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                       {gid, title, status, QString::fromStdString(ProjectRecords::defaultSettings().dump()),
                                        i % 4 == 1 ? QVariant(DemoData::staffId) : QVariant(), i % 5 == 0 ? 1 : 0,
                                        i % 5 == 0 ? 1 : 0, status >= 3 && i % 7 == 3 ? 1 : 0, created,
                                        std::min(now, created + 3600000LL)});
            // No photos are added here, so nothing else would set a cover for these projects.
            if (!pid || !cover(*pid, i % 3 ? 800 : 1600))
                return false;
            db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"),
                    {tags.at(i % tags.size()), *pid});
        }
        if (!fastProjects(tags))
            return false;
        const auto group = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings,"
                                                    " create_time, last_update_time) VALUES (?, ?, 1, ?, ?, ?)"),
                                     {gid, QStringLiteral("星光幼儿园 六一活动"),
                                      QString::fromStdString(ProjectRecords::defaultSettings().dump()), timeIn(2, 0),
                                      timeIn(2, 0)});
        if (!group)
            return false;
        // Position 5 is 活动, the third of the extra tags in seedTags(). The group's id goes into
        // pgid, so the link belongs to the group and not to its members.
        db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pgid) VALUES (?, ?)"), {tags.at(5), *group});
        static const char *const children[] = {"小明", "小红"};
        // Raised before it is stored, so the children sort as 1 and 2.
        int place = 0;
        for (const char *child : children) {
            const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings,"
                                                      " sort_num, create_time, last_update_time)"
                                                      " VALUES (?, 1, ?, ?, 1, ?, ?, ?, ?)"),
                                       {gid, *group, QString::fromUtf8(child),
                                        QString::fromStdString(ProjectRecords::defaultSettings().dump()), ++place,
                                        timeIn(2, 0), timeIn(2, 0)});
            if (!pid || !cover(*pid, 800))
                return false;
        }
        // The bin: removed this month and the month before.
        for (int i = 0; i < 24; ++i) {
            // Even entries were removed this month and odd ones last month, twelve each. The
            // removal time is stored as the last update, and creation lies 40 days before it.
            const qint64 removedAt = timeIn(i % 2, i / 2);
            // status_removed puts a project in the bin while its status keeps its own value, here
            // still 1 to 6. Every sixth entry is a fast project, four in all.
            const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, status_removed,"
                                                      " settings, create_time, last_update_time)"
                                                      " VALUES (?, ?, ?, ?, 1, ?, ?, ?)"),
                                       {gid, i % 6 == 5 ? 3 : 1,
                                        QString::fromUtf8(names[(i + 5) % 12]) + QStringLiteral("家 旧样片 %1").arg(i + 1),
                                        1 + i % 6, QString::fromStdString(ProjectRecords::defaultSettings().dump()),
                                        removedAt - 40LL * 24 * 3600000, removedAt});
            if (!pid || !cover(*pid, 800))
                return false;
        }
        return true;
    }

    // Group projects over four months: of every status, some by the staff
    // member, one in the recycle bin, 0 to 12 members each with a cover;
    // and one group whose members have all picked, with tagged picks and
    // package orders (two for one member, one paying less than its packages).
    bool moreGroups(const QList<qint64> &tags)
    {
        // Holds exactly the 22 titles the loop below indexes, so its length and the loop's limit
        // must change together.
        static const char *const titles[] = {"阳光小学 六年级毕业照", "启航科技 年会合影", "蓝天幼儿园 大班毕业季",
                                             "实验中学 高三(1)班", "城市马拉松 跑友写真", "青禾律所 形象照",
                                             "第一中学 初三(4)班", "花园社区 亲子运动会", "理工大学 学位照",
                                             "星辰舞蹈 汇报演出", "远山户外 徒步团", "明德小学 五年级春游",
                                             "海韵合唱团 演出", "博雅书院 游学营", "晨曦幼儿园 六一",
                                             "锦程集团 团建", "育才中学 篮球队", "艺术学院 毕业展",
                                             "红叶养老院 重阳节", "未来少年 夏令营", "外国语学校 合唱节",
                                             "新风公司 入职照"};
        static const char *const people[] = {"陈一鸣", "林小雨", "周子涵", "吴思远", "郑可欣", "王浩然",
                                             "刘梓萱", "赵俊杰", "黄诗琪", "孙宇航", "朱雨桐", "胡博文"};
        const QString settings = QString::fromStdString(ProjectRecords::defaultSettings().dump());
        for (int i = 0; i < 22; ++i) {
            // The step starts at 1 here, so in past months no group shares its creation time with
            // the projects made at step 0.
            const qint64 created = timeIn(i % 4, i / 4 + 1);
            // Since 5 and 13 share no factor, the first thirteen groups run through each size from
            // 0 to 12 once (0, 5, 10, 2, 7, 12 and so on). The maximum of 12 equals the number of
            // names, so no name appears twice in a group.
            const int members = (i * 5) % 13;
            // The tenth group (i = 9) goes into the recycle bin, and its six members get the same
            // flag below, so they do not show up as live projects of a removed group.
            const auto group = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, status_removed,"
                                                        " settings, staff_id, create_time, last_update_time)"
                                                        " VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                         {gid, QString::fromUtf8(titles[i]), 1 + i % 6, i == 9 ? 1 : 0, settings,
                                          i % 3 == 1 ? QVariant(DemoData::staffId) : QVariant(), created,
                                          std::min(now, created + 2 * 3600000LL)});
            if (!group)
                return false;
            // Only every other group is tagged, so a list also holds groups without a column.
            if (i % 2 == 0)
                db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pgid) VALUES (?, ?)"),
                        {tags.at(i % tags.size()), *group});
            for (int m = 0; m < members; ++m) {
                // Member statuses start at the group's own and go up by one per member, wrapping
                // after 6, so a larger group holds a mix of them.
                const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status,"
                                                          " status_removed, settings, sort_num, create_time,"
                                                          " last_update_time) VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                           {gid, *group, QString::fromUtf8(people[m % 12]), 1 + (i + m) % 6,
                                            i == 9 ? 1 : 0, settings, m + 1, created, created});
                if (!pid || !cover(*pid, m % 2 ? 1600 : 800))
                    return false;
            }
        }
        // Every member has picked: the spreadsheet has something to add up.
        const qint64 created = timeIn(0, 0);
        // Group status 3, with the last update at now, which puts it at the top of a list by last
        // update.
        const auto done = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings,"
                                                   " create_time, last_update_time) VALUES (?, ?, 3, ?, ?, ?)"),
                                    {gid, QStringLiteral("华章中学 2026届毕业照"), settings, created, now});
        if (!done)
            return false;
        db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pgid) VALUES (?, ?)"), {tags.at(2), *done});
        // Statuses run 3, 4, 5, 6, 3, so the fifth member is back at 3, the state
        // extractionPicks() needs for the one without picks. Nothing else may insert a project
        // inside this loop, because that step finds the second member as the first id plus one.
        for (int m = 0; m < 5; ++m) {
            const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, group_id, title, status, settings,"
                                                      " sort_num, create_time, last_update_time)"
                                                      " VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                                       {gid, *done, QString::fromUtf8(people[m]), 3 + m % 4, settings, m + 1, created,
                                        now});
            // Four drafts with three picks give each member IMG_1000 to IMG_1002 as picks. The
            // first draft also becomes the cover, so cover() is not called.
            if (!pid || !photos(*pid, ProjectRecords::Draft, 4, 3))
                return false;
            // The first member has two package orders, paid two hours and one hour ago, so amounts
            // and packages have to be added up per member.
            if (m == 0
                && (!order(QStringLiteral("VG%1A").arg(now / 1000), *pid, 15000, QStringLiteral("10-0-10000-加10张-0-0-##"), 0,
                           7200000)
                    || !order(QStringLiteral("VG%1B").arg(now / 1000), *pid, 20000,
                              QStringLiteral("20-0-18000-加20张-0-0-##"), 0, 3600000)))
                return false;
            if (m == 1 && !order(QStringLiteral("VG%1C").arg(now / 1000), *pid, 5000,
                                 QStringLiteral("10-0-10000-加10张-0-0-##"), 0, 3600000))
                return false;
            // The third member's order has no packages, so order() stores it as type 2 with NULL
            // in add_service_price.
            if (m == 2 && !order(QStringLiteral("VG%1D").arg(now / 1000), *pid, 3000, QString(), 0, 5400000))
                return false;
            // The group's order list: every status, paid to the temporary
            // account or to the studio's own merchant account, withdrawn or not.
            if (m == 3) {
                const struct
                {
                    qint64 status, withdrawn;
                    bool own;
                    qint64 payWay, type, amount;
                } rows[] = {{0, 0, false, 1, 1, 1200}, {1, 0, false, 1, 1, 1990}, {1, 1, false, 2, 2, 2000},
                            {1, 1, true, 1, 3, 9900},  {2, 0, false, 1, 1, 1500}, {3, 0, true, 1, 2, 5000},
                            {4, 0, false, 2, 1, 3000}, {1, 0, true, 1, 1, 880}};
                // Numbers the orders from 1 for both the id and the time: the first was paid an
                // hour and a half ago, the eighth twelve hours ago.
                int n = 0;
                for (const auto &o : rows) {
                    ++n;
                    // The same rules as in ordersOfEveryKind() set the pay way, merchant account
                    // and refund. These times are counted straight from now without paidAgo(), so
                    // in the first half of a day some of them fall on the day before.
                    if (!db.exec(QStringLiteral("INSERT INTO project_orders (id, gid, project_id, amount, pay_way, status,"
                                                " pay_time, status_withdraw, type, refund_amount, sub_mchid)"
                                                " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                                 {QStringLiteral("VGO%1%2").arg(now / 1000).arg(n), gid, *pid, o.amount, o.own ? o.payWay : 2, o.status,
                                  now - n * 5400000LL, o.withdrawn, o.type,
                                  o.status >= 3 ? QVariant(o.status == 3 ? o.amount / 2 : o.amount) : QVariant(),
                                  o.own ? QVariant(QStringLiteral("1900000109")) : QVariant()})
                             .isActive())
                        return false;
                }
            }
        }
        // Has to follow the loop, since it edits photos of members found by their lowest and
        // highest ids.
        if (!extractionPicks(*done))
            return false;
        return true;
    }

    // The extraction's picks in the group whose members have all picked:
    // the same file names across members (IMG_1000 to IMG_1002), tags one
    // of which ends in "!", a remark of 140 characters and a blank one, and
    // its last member (at status 3) without any pick.
    bool extractionPicks(qint64 group)
    {
        // Ids rise in the order of insertion, so the lowest is the group's first member.
        const auto first = db.scalar(QStringLiteral("SELECT MIN(id) FROM projects WHERE group_id = ?"), {group});
        if (!first)
            return false;
        // The sentence has 21 characters, so seven copies make 147, which are cut to exactly 140
        // below. A change to the sentence must keep the repeated text at 140 or more.
        const QString longRemark = QStringLiteral("帮我P瘦一点，脸再白一些，背景的路人去掉。").repeated(7);
        // Both the project and the name are needed in the condition, because the file names repeat
        // across members.
        db.exec(QStringLiteral("UPDATE project_photos SET tags = ?, remark = ? WHERE project_id = ? AND name = ?"),
                {QStringLiteral("入册,放大!"), longRemark.left(140), *first, QStringLiteral("IMG_1000.JPG")});
        // Three spaces and not NULL, so code that reads remarks meets one that is present but
        // blank.
        db.exec(QStringLiteral("UPDATE project_photos SET remark = ? WHERE project_id = ? AND name = ?"),
                {QStringLiteral("   "), *first, QStringLiteral("IMG_1002.JPG")});
        // The second member is reached as the first id plus one, which holds because the five were
        // inserted one after another.
        db.exec(QStringLiteral("UPDATE project_photos SET remark = ? WHERE project_id = ? AND name = ?"),
                {QStringLiteral("要原图"), first->toLongLong() + 1, QStringLiteral("IMG_1001.JPG")});
        const auto last = db.scalar(QStringLiteral("SELECT MAX(id) FROM projects WHERE group_id = ?"), {group});
        if (!last)
            return false;
        // Takes back what photos() set for the last member's picks: the status, tags, customer and
        // time.
        db.exec(QStringLiteral("UPDATE project_photos SET status = 0, tags = NULL, remark = NULL, select_user_id = NULL,"
                               " select_time = NULL WHERE project_id = ?"),
                {*last});
        return true;
    }

    // A preset of the settings given.
    bool preset(const QString &title, bool isDefault, const Json &settings)
    {
        // The settings are stored as one complete JSON text, so a preset does not follow later
        // changes to the defaults.
        return db
            .insert(QStringLiteral("INSERT INTO project_presets (gid, title, is_default, settings) VALUES (?, ?, ?, ?)"),
                    {gid, title, isDefault ? 1 : 0, QString::fromStdString(settings.dump())})
            .has_value();
    }

    // The tags ("栏目"): 婚纱, 亲子 and 毕业照 first, then five more.
    bool seedTags(QList<qint64> &tags)
    {
        // The order numbers 1 to 3 are written out here; the further tags continue from them.
        const auto wedding = db.insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, 1)"),
                                       {gid, QStringLiteral("婚纱")});
        const auto family = db.insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, 2)"),
                                      {gid, QStringLiteral("亲子")});
        const auto school = db.insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, 3)"),
                                      {gid, QStringLiteral("毕业照")});
        if (!wedding || !family || !school)
            return false;
        // Positions in this list matter to other steps: run() takes the first three by index,
        // moreGroups() uses position 2 and moreProjects() position 5. New tags belong at the end.
        tags = {*wedding, *family, *school};
        static const char *const moreTags[] = {"写真", "商业", "活动", "证件照", "孕妇照"};
        for (const char *title : moreTags) {
            // The order number comes from the growing list: three tags are in it at first, so the
            // extra ones get 4 to 8.
            const auto tag = db.insert(QStringLiteral("INSERT INTO project_tags (gid, title, order_num) VALUES (?, ?, ?)"),
                                       {gid, QString::fromUtf8(title), tags.size() + 1});
            if (!tag)
                return false;
            tags.append(*tag);
        }
        return true;
    }

    // Standard projects of every status, each with its drafts, customers,
    // orders and tag.
    bool standardProjects(qint64 wedding, qint64 family)
    {
        static const char *const titles[] = {"张先生 & 李小姐 婚纱照", "王女士 亲子写真", "陈同学 个人写真",
                                             "赵家 全家福", "刘先生 商务形象照", "周小姐 闺蜜照"};
        for (int status = 1; status <= 6; ++status) {
            // Only the project at status 3 is given to the staff member, the same one that later
            // gets the long history.
            const auto pid = project(1, QString::fromUtf8(titles[status - 1]), status, std::nullopt,
                                     status == 3 ? std::optional<qint64>(DemoData::staffId) : std::nullopt);
            if (!pid)
                return false;
            // Customer picks start at status 3; below that only the must-pick is marked.
            if (!photos(*pid, ProjectRecords::Draft, 8, status >= 3 ? 4 : 0))
                return false;
            // The project not sent yet has its drafts but no free count: sending it asks for one.
            if (status == 1) {
                // Starts again from the defaults and replaces the whole settings text, which works
                // because project() stored nothing but those defaults.
                Json settings = ProjectRecords::defaultSettings();
                settings["basicServiceNum"] = 0;
                db.exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                        {QString::fromStdString(settings.dump()), *pid});
            }
            // Finals come in from status 5 on. They are added after the drafts and leave the cover
            // unchanged.
            if (status >= 5 && !photos(*pid, ProjectRecords::Final, 3, 0))
                return false;
            if (status == 2) {
                // The project waiting for its customer asks for a tag count its
                // eight drafts can meet, so its picks can be submitted on the web.
                Json settings = ProjectRecords::defaultSettings();
                // The names match the tags that photos() writes on picks. The first asks for two
                // photos, and the second has a JSON null as its count.
                settings["tagsNew"] = Json::array({{{"name", "精修"}, {"count", 2}}, {{"name", "放大"}, {"count", nullptr}}});
                db.exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                        {QString::fromStdString(settings.dump()), *pid});
                // The trailer flags live on the project and are not set by photos(), so they are
                // written separately along with the three trailer photos.
                db.exec(QStringLiteral("UPDATE projects SET has_trailer = 1, trailer_save = 1 WHERE id = ?"), {*pid});
                if (!photos(*pid, ProjectRecords::Trailer, 3, 0))
                    return false;
            }
            if (status == 4)
                db.exec(QStringLiteral("UPDATE projects SET status_locked = 1 WHERE id = ?"), {*pid});
            // Odd statuses go to the wedding tag and even ones to the family tag, three projects
            // each.
            db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pid) VALUES (?, ?)"),
                    {status % 2 ? wedding : family, *pid});
            // The main picker's id is 30000 plus the status, so 30002 to 30006. Status 1 has no
            // customer and no log entry, as it has not been sent.
            if (status >= 2 && (!customer(*pid, 30000 + status, QStringLiteral("客户%1").arg(status), true)
                                || !log(*pid, QStringLiteral("发送选片"), QStringLiteral("项目已发送给客户选片"))))
                return false;
            // This is the user that photos() books the picks to, so from status 3 on each pick's
            // customer exists in the project.
            if (status >= 3 && !customer(*pid, 30001, QStringLiteral("小美"), false))
                return false;
            // Three pickers on the project a staff member made: the main one,
            // one with an alias and one without; with orders of every kind and
            // a long history.
            if (status == 3
                && (!customer(*pid, 30002, QStringLiteral("阿杰"), false, QStringLiteral("伴郎"))
                    || !ordersOfEveryKind(*pid) || !longHistory(*pid)))
                return false;
            // The amount grows with the status, from 15000 at 3 to 30000 at 6, and odd statuses
            // carry a package. Only status 6 is withdrawn. Status 3 was paid an hour ago, so
            // paidAgo() keeps it within today; the others were paid as many days ago as their
            // status.
            if (status >= 3
                && !order(QStringLiteral("VT%1%2").arg(now / 1000).arg(status), *pid, 5000 * status,
                          status % 2 ? QStringLiteral("10-0-10000-加10张-0-0-##") : QString(), status == 6 ? 1 : 0,
                          status == 3 ? 3600000 : 86400000LL * status))
                return false;
        }
        return true;
    }

    // The group project with its four member projects.
    bool graduationGroup(qint64 school)
    {
        const auto group = db.insert(QStringLiteral("INSERT INTO project_groups (gid, title, status, settings,"
                                                    " create_time, last_update_time) VALUES (?, ?, 2, ?, ?, ?)"),
                                     {gid, QStringLiteral("2026届 三年二班 毕业照"),
                                      QString::fromStdString(ProjectRecords::defaultSettings().dump()), now - 86400000LL,
                                      now});
        if (!group)
            return false;
        // Only the group is tagged; its members get no link of their own.
        db.exec(QStringLiteral("INSERT INTO project_tag_maps (tag_id, pgid) VALUES (?, ?)"), {school, *group});
        static const char *const members[] = {"李同学", "王同学", "张同学", "刘同学"};
        int place = 0;
        for (const char *member : members) {
            // `place` still counts from 0 here, so the first two members are at status 3 with two
            // picks each and the other two at status 2 without any.
            const auto pid = project(1, QString::fromUtf8(member), place < 2 ? 3 : 2, *group, std::nullopt);
            if (!pid || !photos(*pid, ProjectRecords::Draft, 4, place < 2 ? 2 : 0))
                return false;
            // project() has no parameter for the position, so it is set afterwards. From here on
            // `place` counts from 1, which makes the customers 31001 to 31004.
            db.exec(QStringLiteral("UPDATE projects SET sort_num = ? WHERE id = ?"), {++place, *pid});
            if (!customer(*pid, 31000 + place, QString::fromUtf8(member), true))
                return false;
        }
        return true;
    }

    // Runs the steps in a fixed order and stops at the first one that fails. Rows and stored
    // pictures from earlier steps are not removed here.
    bool run()
    {
        QList<qint64> tags;
        if (!seedTags(tags))
            return false;
        const qint64 wedding = tags[0];
        const qint64 family = tags[1];
        const qint64 school = tags[2];
        // Three variations on the default settings, each from its own call, so a change to one
        // does not reach the others.
        Json standard = ProjectRecords::defaultSettings();
        standard["basicServiceNum"] = 30;
        Json wide = ProjectRecords::defaultSettings();
        wide["basicServiceNum"] = 60;
        wide["addServiceType"] = 3;
        wide["addServicePrice"] = "10-0-10000-加10张-0-0-##,20-0-18000-加20张-0-0-##";
        Json retouch = ProjectRecords::defaultSettings();
        retouch["basicServiceNum"] = 20;
        retouch["addServiceType"] = 3;
        retouch["addServicePrice"] = "1500.0,10-0-9900-精修十张-12000-1-#送相册#,20-2-16800-超值二十张-22000-0-#送相册#送摆台#";
        // Made in this order, which the rows' ids follow: the presets around
        // the standard projects, then a few fast ones and one in the recycle bin.
        if (!preset(QStringLiteral("标准套餐（30张）"), true, standard)
            || !preset(QStringLiteral("婚纱全套（60张）"), false, wide) || !standardProjects(wedding, family)
            || !preset(QStringLiteral("精修优选（20张）"), false, retouch))
            return false;
        // One fast project that is still waiting and one with two customer picks, both without a
        // group or staff member.
        for (int status : {2, 3}) {
            const auto fast = project(3, QStringLiteral("极速选片 %1").arg(status == 2 ? QStringLiteral("活动跟拍") : QStringLiteral("证件照")),
                                      status, std::nullopt, std::nullopt);
            if (!fast || !photos(*fast, ProjectRecords::Draft, 6, status == 3 ? 2 : 0))
                return false;
        }
        // The last argument sets status_removed, so this one is in the bin although its status is
        // 2. It gets neither photos nor a cover.
        const auto removed = project(1, QStringLiteral("已删除的样片"), 2, std::nullopt, std::nullopt, 1);
        if (!removed)
            return false;
        // The && runs these from left to right and skips the rest after a failure. The order also
        // decides which ids the rows get.
        return graduationGroup(school) && moreProjects(tags) && moreGroups(tags);
    }
};

} // namespace

SchemaModule ProjectRecords::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("projects");
    // Read as Latin-1, which is enough while the SQL is plain ASCII; a Chinese default value in a
    // statement would come out garbled.
    for (const char *statement : kProjectSchema)
        module.statements << QString::fromLatin1(statement);
    // The callback captures nothing and works only on the context it is given when it runs, so the
    // module can outlive this call.
    module.seed = [](StandInContext &context) {
        // The studio row has to be in place before this seed runs. It is looked up and not
        // assumed, because a missing studio counts as success and leaves the project tables empty.
        const auto gid = context.database.scalar(QStringLiteral("SELECT id FROM studios WHERE id = ?"),
                                                 {DemoData::studioId});
        if (!gid)
            return true; // no demo studio: nothing to show
        // The clock is read here once for the whole run, and `pictures` keeps its default of 0.
        // The seeder holds references to the context and its database, so it must not outlive this
        // callback.
        ProjectSeeder seeder{context, context.database, gid->toLongLong(), context.clock.nowMs()};
        return seeder.run();
    };
    return module;
}

} // namespace vantrel::standin
