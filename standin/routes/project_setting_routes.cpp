/*
 * Keeps per-project settings as one JSON text in the projects row, seeds demo projects that use
 * them, and generates song audio on request. Seeding lays chosen settings over the defaults,
 * inserts the rows, then marks two of them paid through the same setPaid that callers use. The
 * paid flags live inside that JSON beside the ordinary settings, so setPaid reads, changes and
 * writes back the whole object, and withoutPaid can strip them from a settings text. Song audio
 * needs no database: the key alone determines the sound.
 */
#include "routes/project_setting_routes.h"

#include "cdn/cdn_pictures.h"
#include "clock.h"
#include "database.h"
#include "demo_data.h"
#include "routes/project_records.h"
#include "stand_in_context.h"

#include <QDataStream>
#include <QIODevice>
#include <QRegularExpression>
#include <QSqlQuery>

#include <nlohmann/json.hpp>

#include <cmath>

namespace vantrel::standin {

namespace {

using SettingJson = ProjectRecords::Json;

// Gives nullopt only when the query yields no row. Text that is empty, malformed or not a JSON
// object becomes the defaults, because parsing here returns a discarded value instead of throwing.
std::optional<SettingJson> settingsOf(const Database &db, qint64 projectId)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT settings FROM projects WHERE id = ?"), {projectId});
    if (!row.next())
        return std::nullopt;
    SettingJson settings = SettingJson::parse(row.value(0).toString().toStdString(), nullptr, false);
    return settings.is_object() ? settings : ProjectRecords::defaultSettings();
}

// True means the statement ran, not that a row matched: an UPDATE for an unknown id also succeeds.
// setPaid rules that case out by reading first.
bool settingsWrite(const Database &db, qint64 projectId, const SettingJson &settings)
{
    return db.exec(QStringLiteral("UPDATE projects SET settings = ? WHERE id = ?"),
                   {QString::fromStdString(settings.dump()), projectId})
        .isActive();
}

// One project of the demo studio with these settings over the defaults.
std::optional<qint64> settingProject(StandInContext &context, qint64 gid, const QString &title, qint64 status,
                                     const SettingJson &changes)
{
    SettingJson settings = ProjectRecords::defaultSettings();
    // The merge is shallow: a given key replaces the whole default value, arrays included, and a
    // null is stored as null rather than removing the key.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        settings[it.key()] = it.value();
    const qint64 now = context.clock.nowMs();
    const Database &db = context.database;
    // The creation time is set one hour (3600000 ms) before the last update.
    const auto pid = db.insert(QStringLiteral("INSERT INTO projects (gid, type, title, status, settings,"
                                              " create_time, last_update_time) VALUES (?, 1, ?, ?, ?, ?, ?)"),
                               {gid, title, status, QString::fromStdString(settings.dump()), now - 3600000LL, now});
    if (!pid)
        return pid;
    // A cover like every seeded project's, painted when the CDN is first asked.
    const QString cover = QStringLiteral("cover/project%1-1200x800-.jpg").arg(*pid);
    // The cover key contains the new row's id, so the row has to be inserted before the cover can
    // be declared and linked.
    if (!CdnPictures::declare(db, cover, PictureSpec{PictureKind::Cover, {1200, 800}, cover})
        || !db.exec(QStringLiteral("UPDATE projects SET cover = ? WHERE id = ?"), {cover, *pid}).isActive())
        return std::nullopt;
    return pid;
}

bool settingSeed(StandInContext &context)
{
    const Database &db = context.database;
    // Without the demo studio there is nothing to attach projects to, so seeding ends as a success
    // and leaves the songs untouched too.
    const auto gid = db.scalar(QStringLiteral("SELECT id FROM studios WHERE id = ?"), {DemoData::studioId});
    if (!gid)
        return true;
    if (!CdnPictures::declare(db, QStringLiteral("image/cell.jpg"), {PictureKind::Photo, {600, 400}}))
        return false;
    // The songs are served as generated audio under their keys.
    if (!db.exec(QStringLiteral("UPDATE back_music SET url = 'music/' || id || '.wav'")).isActive())
        return false;

    const auto paidNegatives = settingProject(
        context, gid->toLongLong(), QStringLiteral("底片已付费 周女士 婚纱照"), 4,
        {{"downEnable", 1}, {"negativeDnWay", 2}, {"negativeDnLimit", 2}, {"negativePwd", "2468"},
         {"negativePrice", 19900}, {"negativeDnWhichStatus", 3}, {"addServiceType", 3},
         {"addServicePrice", "1500.0,10-0-9900-精修十张-12000-1-#送相册#"}});
    const auto paidFinals = settingProject(context, gid->toLongLong(), QStringLiteral("精修已付费 林先生 写真"), 5,
                                           {{"finalPrice", 9900}, {"finalDnWhichStatus", 5}});
    // Seven days ahead in milliseconds; it is stored below as a decimal string, not a number.
    const qint64 deadline = context.clock.nowMs() + 7 * 24 * 3600000LL;
    const auto full = settingProject(
        context, gid->toLongLong(), QStringLiteral("全部设置 陈女士 亲子照"), 2,
        {{"timeLimitCheck", 1}, {"timeLimit", std::to_string(deadline)}, {"password", "8642"}, {"limit", 3},
         {"downEnable", 1}, {"negativeDnWay", 1}, {"negativeDnUrl", "https://pan.baidu.com/s/1demoShareLink"},
         {"negativePwd", "ab12"}, {"negativePrice", 5000},
         {"tagsNew", SettingJson::array({{{"name", "精修"}, {"count", 10}}, {{"name", "放大"}, {"count", 2}},
                                         {{"name", "相册"}, {"count", nullptr}}})},
         {"music", "music/2.wav"}, {"addServiceType", 3},
         {"addServicePrice", "1000.0,10-0-9900-精修十张-12000-1-#送相册#,20-0-16800-超值二十张-22000-0-##"},
         {"watermark", nullptr}});
    if (!paidNegatives || !paidFinals || !full)
        return false;
    return ProjectSettingRoutes::setPaid(db, *paidNegatives, 1, std::nullopt)
           && ProjectSettingRoutes::setPaid(db, *paidFinals, std::nullopt, 1);
}

} // namespace

SchemaModule ProjectSettingRoutes::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("project_settings");
    module.seed = settingSeed;
    return module;
}

// An empty optional leaves that flag as it was, so either one can be set alone. Returns false if
// the project doesn't exist or the write fails.
bool ProjectSettingRoutes::setPaid(const Database &db, qint64 projectId, std::optional<qint64> statusNegative,
                                   std::optional<qint64> statusFinal)
{
    std::optional<SettingJson> settings = settingsOf(db, projectId);
    if (!settings)
        return false;
    if (statusNegative)
        (*settings)["statusNegative"] = *statusNegative;
    if (statusFinal)
        (*settings)["statusFinal"] = *statusFinal;
    return settingsWrite(db, projectId, *settings);
}

// Text that isn't a JSON object comes back unchanged. Otherwise it is serialised anew, so spacing
// may differ even when neither flag was present.
QString ProjectSettingRoutes::withoutPaid(const QString &settings)
{
    SettingJson parsed = SettingJson::parse(settings.toStdString(), nullptr, false);
    if (!parsed.is_object())
        return settings;
    parsed.erase("statusNegative");
    parsed.erase("statusFinal");
    return QString::fromStdString(parsed.dump());
}

std::optional<QByteArray> ProjectSettingRoutes::song(const QString &key)
{
    // Accepts ids 1 to 999 without leading zeros: "music/2.wav" matches, "music/02.wav" and
    // "music/1000.wav" don't.
    static const QRegularExpression pattern(QStringLiteral("^music/([1-9][0-9]{0,2})\\.wav$"));
    const QRegularExpressionMatch match = pattern.match(key);
    if (!match.hasMatch())
        return std::nullopt;
    constexpr quint32 rate = 8000;
    constexpr quint32 samples = rate * 2; // two seconds
    // Each id step raises the tone a semitone from 220 Hz, wrapping after twelve: id 2 gives about
    // 247 Hz, while 12 and 24 both give 220 Hz.
    const double pitch = 220.0 * std::pow(2.0, (match.captured(1).toInt() % 12) / 12.0);
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    // WAV fields are little-endian, whereas QDataStream defaults to big-endian. The tags go
    // through writeRawData because it adds no length prefix.
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // The RIFF size leaves out the first 8 bytes: 36 header bytes plus 32000 of samples gives
    // 32036.
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    // Describes 16-bit mono PCM. The casts fix each field's width in the stream, so changing a
    // type would shift everything after it.
    out << quint32(16) << quint16(1) << quint16(1) << rate << quint32(rate * 2) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    for (quint32 i = 0; i < samples; ++i) {
        // Ramps the volume over 800 samples (0.1 s) at both ends to avoid clicks: sample 400 plays
        // at half volume. The peak of 8000 fits well within qint16.
        const double fade = std::min(1.0, std::min(i, samples - i) / 800.0);
        out << qint16(std::lround(8000.0 * fade * std::sin(2 * M_PI * pitch * i / rate)));
    }
    return wav;
}

} // namespace vantrel::standin
