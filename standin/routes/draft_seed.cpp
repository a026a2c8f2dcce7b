/*
 * Fills the demo studio with photo projects at different stages of picking and delivery, and
 * builds the sort clause for a project's draft list. Each seeded photo gets its size, name,
 * folder, tags and pick state from its index through remainders, so the same count gives the same
 * mix on each run. A picture is declared to the CDN before the row that refers to its key is
 * inserted, and project covers are set after the drafts exist. The schema module runs the whole
 * set, while the two add methods write one project inside a transaction. The draft_orders table
 * holds the seed that orderBy reads and reshuffle changes.
 */
#include "routes/draft_seed.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "routes/project_records.h"
#include "stand_in_context.h"

#include <QSize>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

#include <iterator>

namespace vantrel::standin {

namespace {

// The picking customer of the demo drafts.
constexpr qint64 kDraftCustomerId = 30501;
using Json = ProjectRecords::Json;

const QSize kDraftSizes[] = {{1600, 1067}, {1067, 1600}, {1200, 1200}, {2000, 1125}, {900, 1350}};
const char *const kDraftFolders[] = {"外景", "内景", "花絮"};
const char *const kDraftCameras[] = {"Canon EOS R5", "Sony ILCE-7M4", "Nikon Z 6_2"};

// Writes rows for one studio with one fixed time. Its methods report the first failed insert or
// declaration to the caller and undo nothing themselves, so a caller that wants all or nothing has
// to hold a transaction around them.
struct DraftSeeder
{
    StandInContext &context;
    const Database &db;
    qint64 gid;
    // Milliseconds, read once by the creator of the seeder, so that the create, shooting, upload
    // and pick times of a run keep their distances from one another however long the inserts take.
    qint64 now;

    // Inserts a project with the default settings, created one day before now, and answers its id.
    // Projects that need other settings are inserted by onsite itself.
    std::optional<qint64> project(qint64 type, const QString &title, qint64 status, qint64 locked)
    {
        return db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, status_locked, settings,"
                                        " create_time, last_update_time) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {gid, type, title, status, locked,
                          QString::fromStdString(ProjectRecords::defaultSettings().dump()), now - 86400000LL, now});
    }

    // The project's drafts; with folders, three of them get a quarter each
    // and the rest stays in none.
    bool drafts(qint64 pid, int count, bool withFolders, bool withPicks)
    {
        QList<qint64> folders;
        if (withFolders) {
            // Counts down from the number of folders, so the first title gets 3, the second 2 and
            // the last 1.
            int order = int(std::size(kDraftFolders));
            for (const char *title : kDraftFolders) {
                const auto id = db.insert(QStringLiteral("INSERT INTO project_draft_folders (gid, project_id, title,"
                                                         " order_num) VALUES (?, ?, ?, ?)"),
                                          {gid, pid, QString::fromUtf8(title), order--});
                if (!id)
                    return false;
                folders << *id;
            }
        }
        // The customer row comes before the photos whose select_user_id names it. OR IGNORE lets a
        // row that already exists stand, and the statement still counts as successful.
        if (withPicks
            && !db.exec(QStringLiteral("INSERT OR IGNORE INTO project_customers (project_id, gid, user_id, nickname,"
                                       " gender, mobile_num, is_chief) VALUES (?, ?, ?, ?, 2, '13700005001', 1)"),
                        {pid, gid, kDraftCustomerId, QStringLiteral("林小姐")})
                    .isActive())
            return false;
        for (int i = 0; i < count; ++i) {
            const QSize size = kDraftSizes[i % std::size(kDraftSizes)];
            const QString name = i % 7 == 3 ? QStringLiteral("img_%1.jpg").arg(5000 + i)
                                            : QStringLiteral("DSC_%1.JPG").arg(1000 + i, 4, 10, QLatin1Char('0'));
            // The key carries the project id, the name with its dot replaced and the pixel size.
            // Photo 0 of project 12 becomes draft/12/DSC_1000_JPG-1600x1067-.jpg. Within a project
            // the index makes each name different, so the keys do not collide.
            const QString key = QStringLiteral("draft/%1/%2-%3x%4-.jpg")
                                    .arg(pid)
                                    .arg(QString(name).replace(QLatin1Char('.'), QLatin1Char('_')))
                                    .arg(size.width())
                                    .arg(size.height());
            // Every fourth photo comes without camera data.
            const QString exif = i % 4 == 3 ? QString()
                                            : QStringLiteral(R"({"Model":"%1","ExposureTime":"1/%2","FNumber":"%3",)"
                                                             R"("ISOSpeedRatings":"%4"})")
                                                  .arg(QLatin1String(kDraftCameras[i % 3]))
                                                  .arg(QStringList{"125", "200", "500"}.at(i % 3))
                                                  .arg(QStringList{"1.8", "2.8", "4"}.at(i % 3))
                                                  .arg(100 * (1 + i % 8));
            if (!CdnPictures::declare(db, key, PictureSpec{PictureKind::Photo, size, key, exif}))
                return false;
            // Must-pick photos are 2, 27, 52 and so on, and they are picked as well; the rule of
            // five adds 1, 6, 11 and so on. The two series never meet, so 600 drafts give 24 plus
            // 120, or 144 picked.
            const bool mustPick = withPicks && i % 25 == 2;
            const bool picked = withPicks && (mustPick || i % 5 == 1);
            // The remainder by four picks the folder: 0 means none, and 1, 2 and 3 mean the first,
            // second and third. Photo 6 goes into the second folder. The index relies on
            // kDraftFolders having at least three entries.
            const QVariant folder = folders.isEmpty() || i % 4 == 0 ? QVariant() : QVariant(folders.at(i % 4 - 1));
            // Picked photos take turns by the remainder of three: photo 6 gets one tag, photo 1
            // gets two joined by a comma, and photo 11 gets NULL.
            const QVariant tags = picked && i % 3 != 2 ? QVariant(i % 3 ? QStringLiteral("精修,放大") : QStringLiteral("精修"))
                                                       : QVariant();
            // Of the picked photos 1, 6, 11, 16 and so on, every other one gets a remark: 1, 11,
            // 21. Must-pick photos end in 2 or 7 and so get none.
            const QVariant remark = picked && i % 10 == 1 ? QVariant(QStringLiteral("背景调亮一点，皮肤柔和些")) : QVariant();
            // Shooting times in another order than the upload.
            const qint64 shot = now - 5 * 86400000LL + qint64((i * 7919) % (count + 1)) * 60000;
            // Upload times rise by one second per photo while shooting times jump about: with 600
            // drafts, photo 1 is shot at minute 106 and photo 6 at minute 35. Only picks with an
            // odd index name the customer; the other picks have a select_time but no
            // select_user_id.
            if (!db.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, folder_id, object_key,"
                                          " name, size, exif, score, shooting_time, upload_time, status, lock_status,"
                                          " is_recommend, tags, remark, select_user_id, select_time)"
                                          " VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                           {gid, pid, folder, key, name, qint64(size.width()) * size.height() / 3,
                            exif.isEmpty() ? QStringLiteral("{}") : exif, i % 6, shot, now - 86400000LL + i * 1000,
                            picked ? 1 : 0, mustPick ? 1 : 0, i % 9 == 0 ? 1 : 0, tags, remark,
                            picked && i % 2 ? QVariant(kDraftCustomerId) : QVariant(),
                            picked ? QVariant(now - 3600000LL + i) : QVariant()}))
                return false;
        }
        // Without drafts the subquery would yield NULL, so an empty project keeps the cover it was
        // inserted with.
        if (count > 0)
            db.exec(QStringLiteral("UPDATE projects SET cover = (SELECT object_key FROM project_photos WHERE"
                                   " project_id = ? AND kind = 1 ORDER BY id LIMIT 1) WHERE id = ?"),
                    {pid, pid});
        return true;
    }

    // One photo of any kind, its picture declared for the CDN.
    bool photo(qint64 pid, int kind, int i, const QString &name, const QVariantList &pick)
    {
        // The kind is used as an index into the three key prefixes below, so it has to be 0, 1 or
        // 2. An empty pick stores the photo as unpicked.
        const QSize size = kDraftSizes[i % std::size(kDraftSizes)];
        const QString key = QStringLiteral("%1/%2/%3-%4x%5-.jpg")
                                .arg(QStringList{"trailer", "draft", "final"}.at(kind))
                                .arg(pid)
                                .arg(QString(name).replace(QLatin1Char('.'), QLatin1Char('_')))
                                .arg(size.width())
                                .arg(size.height());
        if (!CdnPictures::declare(db, key, PictureSpec{PictureKind::Photo, size, key, QString()}))
            return false;
        QVariantList values{gid, pid, kind, key, name, qint64(size.width()) * size.height() / 3, i % 6,
                            now - 86400000LL + i * 1000};
        // A pick has to hold exactly six values in the order of the last six columns: status,
        // lock_status, tags, remark, select_user_id, select_time. They are bound by position, so a
        // missing or swapped value would shift the rest.
        values << (pick.isEmpty() ? QVariantList{0, 0, QVariant(), QVariant(), QVariant(), QVariant()} : pick);
        return db.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif,"
                                        " score, upload_time, status, lock_status, tags, remark, select_user_id,"
                                        " select_time) VALUES (?, ?, ?, ?, ?, ?, '{}', ?, ?, ?, ?, ?, ?, ?, ?)"),
                         values)
            .has_value();
    }

    // The mobile number is built from the last four digits of the user id, padded with zeros:
    // 30501 gives 0501 and so 13700000501. A customer already in the project is left as it is,
    // which also counts as success.
    bool customer(qint64 pid, qint64 uid, const QString &nickname, bool chief)
    {
        return db.exec(QStringLiteral("INSERT OR IGNORE INTO project_customers (project_id, gid, user_id, nickname,"
                                      " gender, mobile_num, is_chief) VALUES (?, ?, ?, ?, 2, ?, ?)"),
                       {pid, gid, uid, nickname, QStringLiteral("1370000%1").arg(uid % 10000, 4, 10, QLatin1Char('0')),
                        chief ? 1 : 0})
            .isActive();
    }

    // The project's card shows its first draft.
    bool cover(qint64 pid)
    {
        // Takes the draft with the lowest id, so it has to run after the drafts are inserted.
        return db.exec(QStringLiteral("UPDATE projects SET cover = (SELECT object_key FROM project_photos WHERE"
                                      " project_id = ? AND kind = 1 ORDER BY id LIMIT 1) WHERE id = ?"),
                       {pid, pid})
            .isActive();
    }

    // 150 drafts of which 120 are picked by two customers and on this
    // computer; the tags and remarks an export has to carry as they are.
    bool picks(qint64 pid, int drafts, int picked)
    {
        // A null entry means no tag. The remarks hold a comma, quotation marks, a line break and a
        // leading equals sign, all of which have a meaning in CSV files or spreadsheet cells.
        static const char *const tags[] = {nullptr, "精修", "精修,放大", "调色", "放大"};
        static const char *const remarks[] = {"背景调亮一点，皮肤柔和些", "去掉路人, 脸部修瘦一点",
                                              "客户说\"要自然\"，别磨太狠", "第一行\n第二行：裙摆拉长",
                                              "=SUM(A1:A9)"};
        if (!customer(pid, kDraftCustomerId, QStringLiteral("林小姐"), true)
            || !customer(pid, kDraftCustomerId + 1, QStringLiteral("周先生"), false))
            return false;
        for (int i = 0; i < drafts; ++i) {
            const QString name = i % 9 == 4 ? QStringLiteral("婚纱_%1.jpg").arg(i) : QStringLiteral("IMG_%1.JPG").arg(3000 + i);
            QVariantList pick;
            // The first `picked` drafts are picked and the rest pass an empty list. Photo 0
            // carries the same tag twice, and photos 5, 11, 17 and so on have no remark. The
            // remainder of three names the first customer, the second or nobody, so photo 4
            // belongs to 30502 and photo 5 to no customer.
            if (i < picked) {
                const char *tag = i == 0 ? "精修,精修" : tags[i % 5];
                const char *remark = i % 6 == 5 ? nullptr : remarks[i % 5];
                const QVariant user = i % 3 == 2 ? QVariant() : QVariant(kDraftCustomerId + i % 3);
                pick = {1, i % 20 == 7 ? 1 : 0, tag ? QVariant(QString::fromUtf8(tag)) : QVariant(),
                        remark ? QVariant(QString::fromUtf8(remark)) : QVariant(), user, now - 7200000LL + i * 1000};
            }
            if (!photo(pid, ProjectRecords::Draft, i, name, pick))
                return false;
        }
        return cover(pid);
    }

    // Adds projects for the later stages, each through picks so that its drafts and customers
    // exist first. The three arrays below are read by the same index and have to stay the same
    // length.
    bool finalsAndTrailers()
    {
        const auto picked = project(1, QStringLiteral("周小姐 婚纱照（120张已选）"), 4, 0);
        if (!picked || !picks(*picked, 150, 120))
            return false;
        // Finals: submitted without finals, retouched, delivered.
        const int finals[] = {0, 16, 16};
        const qint64 statuses[] = {3, 5, 6};
        const char *const titles[] = {"吴先生 全家福（待上传精修）", "郑小姐 写真（精修中）", "钱女士 亲子照（已交片）"};
        for (int k = 0; k < 3; ++k) {
            const auto pid = project(1, QString::fromUtf8(titles[k]), statuses[k], 0);
            if (!pid || !picks(*pid, 40, 30))
                return false;
            for (int i = 0; i < finals[k]; ++i)
                if (!photo(*pid, ProjectRecords::Final, i, QStringLiteral("精修_%1.jpg").arg(i + 1), {}))
                    return false;
        }
        // Trailers with stars, before the customer picks.
        const auto trailer = project(1, QStringLiteral("陈小姐 旅拍（预告12张）"), 2, 0);
        // Calling picks with zero picked photos still adds both customers and the cover, which
        // gives a project whose customers have chosen nothing yet.
        if (!trailer || !db.exec(QStringLiteral("UPDATE projects SET has_trailer = 1 WHERE id = ?"), {*trailer}).isActive()
            || !picks(*trailer, 30, 0))
            return false;
        for (int i = 0; i < 12; ++i)
            if (!photo(*trailer, ProjectRecords::Trailer, i, QStringLiteral("预告_%1.jpg").arg(i + 1), {}))
                return false;
        // One customer who picked 1,200.
        const auto many = project(1, QStringLiteral("许小姐 毕业照（1200张已选）"), 4, 0);
        if (!many || !customer(*many, kDraftCustomerId + 2, QStringLiteral("许小姐"), true))
            return false;
        // The first 1,200 of the 1,250 drafts are picked by customer 30503, and 50 stay unpicked.
        // Pick times are one millisecond apart, so sorting by them gives the order of the index.
        for (int i = 0; i < 1250; ++i) {
            const QVariantList pick = i < 1200 ? QVariantList{1, 0, QVariant(), QVariant(), kDraftCustomerId + 2,
                                                              now - 3600000LL + i}
                                               : QVariantList{};
            if (!photo(*many, ProjectRecords::Draft, i, QStringLiteral("GRAD_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0')), pick))
                return false;
        }
        return cover(*many);
    }

    // A project for picking on site: its tags, free count and remarks
    // set, the drafts in three folders (the demo's with a few at 6000 x
    // 4000), picks with tags and remarks, must-pick photos picked and not,
    // recommended ones.
    std::optional<qint64> onsite(const QString &title, qint64 status, int count, qint64 statusTags,
                                 DraftSeed::OnsiteSizes sizes = DraftSeed::OnsiteSizes::someHuge)
    {
        // Starts from the default settings and replaces only the values that matter here, so other
        // defaults carry over to on-site projects. The third tag has a null count.
        Json settings = ProjectRecords::defaultSettings();
        settings["tagsNew"] = Json::array({{{"name", "精修"}, {"count", 10}}, {{"name", "放大"}, {"count", 5}},
                                           {{"name", "黑白"}, {"count", nullptr}}});
        settings["basicServiceNum"] = 20;
        settings["statusRemark"] = 1;
        settings["statusTags"] = statusTags;
        const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, status_locked,"
                                                  " settings, create_time, last_update_time)"
                                                  " VALUES (?, 1, ?, ?, 0, ?, ?, ?)"),
                                   {gid, title, status, QString::fromStdString(settings.dump()), now - 2 * 86400000LL, now});
        if (!pid)
            return std::nullopt;
        QList<qint64> folders;
        int order = int(std::size(kDraftFolders));
        for (const char *name : kDraftFolders) {
            const auto id = db.insert(QStringLiteral("INSERT INTO project_draft_folders (gid, project_id, title,"
                                                     " order_num) VALUES (?, ?, ?, ?)"),
                                      {gid, *pid, QString::fromUtf8(name), order--});
            if (!id)
                return std::nullopt;
            folders << *id;
        }
        static const char *const tags[] = {"精修", "精修,放大", "黑白", "放大,黑白", nullptr};
        for (int i = 0; i < count; ++i) {
            QSize size = kDraftSizes[i % std::size(kDraftSizes)];
            // With someHuge, photos 7, 47, 87 and so on are enlarged, six of them in 240. With
            // quarter, both sides are divided by four and rounded, so 1600 x 1067 becomes 400 x
            // 267. The size has to be settled before the key, which contains it.
            if (sizes == DraftSeed::OnsiteSizes::someHuge && i % 40 == 7)
                size = QSize(6000, 4000);
            else if (sizes == DraftSeed::OnsiteSizes::quarter)
                size /= 4;
            const QString name = QStringLiteral("IMG_%1.JPG").arg(6000 + i);
            const QString key = QStringLiteral("draft/%1/onsite_%2-%3x%4-.jpg").arg(*pid).arg(i).arg(size.width()).arg(size.height());
            if (!CdnPictures::declare(db, key, PictureSpec{PictureKind::Photo, size, key, QString()}))
                return std::nullopt;
            // Must-pick photos are 4, 34, 64, 94 and so on. Of these 4 and 64 are picked while 34
            // and 94 are not, so both states occur. The rule of 13 adds 2, 15, 28 and so on.
            const bool mustPick = i % 30 == 4;
            const bool picked = (i % 30 == 4 && i % 60 != 34) || i % 13 == 2;
            // The remainder of five chooses the tags, with none for 4: photo 2 gets 黑白, photo 15
            // gets 精修 and photo 4 is picked without a tag.
            const char *tag = picked ? tags[i % 5] : nullptr;
            const QVariant remark = picked && i % 4 == 2 ? QVariant(QStringLiteral("皮肤柔和些，背景再亮一点")) : QVariant();
            // Photos go round the three folders in turn, so none is left outside a folder. Picks
            // store a time but no customer, since onsite adds no customer to the project.
            if (!db.insert(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, folder_id, object_key,"
                                          " name, size, exif, score, shooting_time, upload_time, status, lock_status,"
                                          " is_recommend, tags, remark, select_user_id, select_time)"
                                          " VALUES (?, ?, 1, ?, ?, ?, ?, '{}', 0, ?, ?, ?, ?, ?, ?, ?, NULL, ?)"),
                           {gid, *pid, folders.at(i % 3), key, name, qint64(size.width()) * size.height() / 3,
                            now - 3 * 86400000LL + i * 60000, now - 86400000LL + i * 1000, picked ? 1 : 0,
                            mustPick ? 1 : 0, i % 11 == 0 ? 1 : 0, tag ? QVariant(QString::fromUtf8(tag)) : QVariant(),
                            remark, picked ? QVariant(now - 3600000LL + i) : QVariant()}))
                return std::nullopt;
        }
        if (!cover(*pid))
            return std::nullopt;
        return pid;
    }

    // Writes the projects one after another and stops at the first that fails. The on-site ones
    // leave out the size argument and so take someHuge, unlike addOnsiteProject, whose default is
    // usual.
    bool run()
    {
        if (!onsite(QStringLiteral("赵小姐 婚纱照（本地选片）"), 2, 240, 1)
            || !onsite(QStringLiteral("孙先生 写真（不打标签）"), 2, 60, 0)
            || !onsite(QStringLiteral("李女士 亲子照（已提交选片）"), 3, 60, 1))
            return false;
        const auto big = project(1, QStringLiteral("林小姐 婚纱大片（600张）"), 3, 0);
        if (!big || !drafts(*big, 600, true, true))
            return false;
        const auto locked = project(1, QStringLiteral("何先生 写真（已锁定）"), 3, 1);
        if (!locked || !drafts(*locked, 40, false, true))
            return false;
        const auto fast = project(3, QStringLiteral("极速选片 公司年会（95张）"), 2, 0);
        return fast && drafts(*fast, 95, false, false) && finalsAndTrailers();
    }
};

// Answers the studio's id only if its row exists, so that nothing is seeded for a studio that is
// not in the database.
std::optional<qint64> demoStudio(const Database &db)
{
    const auto gid = db.scalar(QStringLiteral("SELECT id FROM studios WHERE id = ?"), {DemoData::studioId});
    return gid ? std::optional<qint64>(gid->toLongLong()) : std::nullopt;
}

} // namespace

SchemaModule DraftSeed::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("drafts");
    module.statements << QStringLiteral("CREATE TABLE IF NOT EXISTS draft_orders (project_id INTEGER PRIMARY KEY,"
                                        " seed INTEGER NOT NULL)");
    // A database without the demo studio has nothing to seed, which is reported as success; false
    // is left for a write that failed.
    module.seed = [](StandInContext &context) {
        const auto gid = demoStudio(context.database);
        if (!gid)
            return true;
        DraftSeeder seeder{context, context.database, *gid, context.clock.nowMs()};
        return seeder.run();
    };
    return module;
}

qint64 DraftSeed::addOnsiteProject(StandInContext &context, int count, qint64 status, qint64 statusTags,
                                   OnsiteSizes sizes)
{
    const auto gid = demoStudio(context.database);
    if (!gid || count < 0)
        return 0;
    // The project, its folders and its photos are kept or dropped together. This depends on the
    // seeder writing through the same connection as this handle.
    QSqlDatabase handle = context.database.handle();
    handle.transaction();
    DraftSeeder seeder{context, context.database, *gid, context.clock.nowMs()};
    const auto pid = seeder.onsite(QStringLiteral("本地选片（%1张）").arg(count), status, count, statusTags, sizes);
    if (!pid) {
        handle.rollback();
        return 0;
    }
    handle.commit();
    return *pid;
}

qint64 DraftSeed::addProject(StandInContext &context, int count, const QString &title)
{
    const auto gid = demoStudio(context.database);
    if (!gid || count < 0)
        return 0;
    QSqlDatabase handle = context.database.handle();
    handle.transaction();
    DraftSeeder seeder{context, context.database, *gid, context.clock.nowMs()};
    // An empty title is replaced by one that contains the count. The project starts in status 3,
    // unlocked, with folders and picks.
    const auto pid = seeder.project(1, title.isEmpty() ? QStringLiteral("演示底片（%1张）").arg(count) : title, 3, 0);
    if (!pid || !seeder.drafts(*pid, count, true, true)) {
        handle.rollback();
        return 0;
    }
    handle.commit();
    return *pid;
}

// Returns only the terms, without the words ORDER BY. Each variant ends in id, so photos with
// equal names, times or random values keep a fixed order between queries.
QString DraftSeed::orderBy(const ProjectRecords &records, qint64 pid)
{
    QSqlQuery q = records.exec(QStringLiteral("SELECT p.order_type, p.recommend_top, o.seed FROM projects p"
                                              " LEFT JOIN draft_orders o ON o.project_id = p.id WHERE p.id = ?"),
                               {pid});
    // If the project has no row, type 1 applies and recommended photos are not put first. A
    // project that was never reshuffled has no stored seed, so one is derived from its id, which
    // keeps its random order the same from query to query.
    const qint64 type = q.next() ? q.value(0).toLongLong() : 1;
    const bool top = q.isValid() && q.value(1).toLongLong() > 0;
    const qint64 seed = q.isValid() && !q.value(2).isNull() ? q.value(2).toLongLong() : pid % 1000003 + 1;
    QString order = top ? QStringLiteral("is_recommend DESC, ") : QString();
    if (type == 2)
        order += QStringLiteral("name, id");
    else if (type == 3)
        order += QStringLiteral("((id * 2654435761 + ") + QString::number(seed) + QStringLiteral(") % 1000003), id");
    else
        order += QStringLiteral("COALESCE(shooting_time, upload_time), id");
    return order;
}

// The first call stores a seed taken from the clock; later calls mix the stored seed with a new
// one. A stored 5 and a new 10 give 5 * 31 + 10 + 1 = 166. Both paths keep the seed between 1 and
// 1000003. The new order shows only while the project's order type is 3.
void DraftSeed::reshuffle(const ProjectRecords &records, qint64 pid)
{
    records.exec(QStringLiteral("INSERT INTO draft_orders (project_id, seed) VALUES (?, ?) ON CONFLICT (project_id)"
                                " DO UPDATE SET seed = (seed * 31 + excluded.seed) % 1000003 + 1"),
                 {pid, records.now() % 1000003 + 1});
}

} // namespace vantrel::standin
