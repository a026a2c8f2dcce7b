/*
 * Keeps a table of declared pictures and turns a row into encoded image bytes when they are asked
 * for. A declaration stores only kind, size and EXIF text; materialise reads the row back, takes
 * the encoding from the key's ending and hands a PictureSpec to render. Render goes through
 * PictureMemo first, so painting and encoding happen only on a miss there. Kinds are stored by
 * name, so the name table has to read back what it wrote.
 */
#include "cdn/cdn_pictures.h"

#include "cdn/exif_segment.h"
#include "cdn/picture_painter.h"
#include "cdn/picture_memo.h"
#include "database.h"
#include "object_store.h"
#include "stand_in_context.h"

#include <QBuffer>
#include <QDebug>
#include <QImageWriter>
#include <QSqlQuery>

namespace vantrel::standin {

namespace {

struct Named
{
    PictureKind kind;
    const char *name;
};

// These names are written to the kind column and into the memo ids. Renaming one leaves rows
// already stored under the old name unreadable, and materialise then answers nothing for them.
constexpr Named kKindNames[] = {
    {PictureKind::Login, "login"},       {PictureKind::Avatar, "avatar"},     {PictureKind::Cover, "cover"},
    {PictureKind::Notice, "notice"},     {PictureKind::Tutorial, "tutorial"}, {PictureKind::Photo, "photo"},
    {PictureKind::Watermark, "watermark"}, {PictureKind::Document, "document"},
};

// Each step runs only while the ones before it succeeded, so the first failed declare ends the
// seeding with false. Running it again on a filled table succeeds, since declare leaves existing
// keys alone.
bool seed(StandInContext &context)
{
    const Database &db = context.database;
    bool ok = CdnPictures::declare(db, QStringLiteral("image/login.jpg"), {PictureKind::Login, {1280, 1440}})
              && CdnPictures::declare(db, QStringLiteral("image/default_watermark.png"),
                                      {PictureKind::Watermark, {480, 160}})
              // What a group's card shows for a member without a cover.
              && CdnPictures::declare(db, QStringLiteral("image/default_project_cover.png"),
                                      {PictureKind::Cover, {480, 360}});
    // The merchant application's example pictures: a licence and both sides of an ID card.
    for (int n = 1; ok && n <= 3; ++n)
        ok = CdnPictures::declare(db, QStringLiteral("image/auth/example/auth_%1.png").arg(n, 2, 10, QLatin1Char('0')),
                                  {PictureKind::Document, {640, 400}});
    // The loop condition tests ok before the call, so a failure earlier in this function is not
    // overwritten by a later success.
    for (int n = 1; ok && n <= CdnPictures::defaultAvatarCount; ++n)
        ok = CdnPictures::declare(db, CdnPictures::defaultAvatarKey(n), {PictureKind::Avatar, {200, 200}});
    return ok && CdnPictures::declare(db, CdnPictures::accountDefaultAvatarKey(), {PictureKind::Avatar, {200, 200}});
}

} // namespace

QString pictureKindName(PictureKind kind)
{
    for (const Named &n : kKindNames)
        if (n.kind == kind)
            return QLatin1String(n.name);
    return {};
}

std::optional<PictureKind> pictureKindNamed(const QString &name)
{
    for (const Named &n : kKindNames)
        if (name == QLatin1String(n.name))
            return n.kind;
    return std::nullopt;
}

SchemaModule CdnPictures::schema()
{
    SchemaModule module;
    module.name = QStringLiteral("cdn");
    module.statements = {
        QStringLiteral("CREATE TABLE IF NOT EXISTS cdn_pictures (object_key TEXT PRIMARY KEY, kind TEXT NOT NULL,"
                       " width INTEGER NOT NULL, height INTEGER NOT NULL, exif TEXT NOT NULL DEFAULT '')"),
    };
    module.seed = seed;
    return module;
}

// The number is not checked: one outside 1 to defaultAvatarCount gives a key that seed does not
// declare.
QString CdnPictures::defaultAvatarKey(int n)
{
    return QStringLiteral("image/u/dafault_avatars/u-default-avatar-%1.jpg").arg(n);
}

QString CdnPictures::accountDefaultAvatarKey()
{
    return QStringLiteral("image/u/default_avatar.jpg");
}

bool CdnPictures::declare(const Database &db, const QString &key, const PictureSpec &spec)
{
    // Both edges must be from 1 to 8000: 8000 passes, 8001 is refused, and so is a zero or
    // negative edge, before the database is touched.
    if (key.isEmpty() || spec.size.isEmpty() || spec.size.width() > 8000 || spec.size.height() > 8000)
        return false;
    // A conflict still counts as an executed statement, so declaring a key twice answers true.
    // COALESCE is there because a null exifJson would otherwise break the NOT NULL rule of the
    // column.
    return db
        .exec(QStringLiteral("INSERT INTO cdn_pictures (object_key, kind, width, height, exif) VALUES (?, ?, ?, ?,"
                             " COALESCE(?, '')) ON CONFLICT (object_key) DO NOTHING"),
              {key, pictureKindName(spec.kind), spec.size.width(), spec.size.height(), spec.exifJson})
        .isActive();
}

std::optional<QByteArray> CdnPictures::materialise(const Database &db, ObjectStore &objects, const QString &key)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT kind, width, height, exif FROM cdn_pictures WHERE object_key = ?"),
                          {key});
    if (!q.next())
        return std::nullopt;
    const auto kind = pictureKindNamed(q.value(0).toString());
    if (!kind)
        return std::nullopt;
    // The key goes into the spec, so two declared pictures of the same kind and size still differ
    // in their hash and their memo id.
    PictureSpec spec{*kind, QSize(q.value(1).toInt(), q.value(2).toInt()), key, q.value(3).toString()};
    spec.format = key.endsWith(QLatin1String(".png"), Qt::CaseInsensitive) ? QStringLiteral("png") : QStringLiteral("jpg");
    const QByteArray bytes = render(spec);
    if (bytes.isEmpty())
        return std::nullopt;
    QString error;
    // A failed put is only logged; the caller still gets the bytes.
    if (!objects.put(key, bytes, &error))
        qWarning().noquote() << "standin: cannot keep a generated picture:" << error;
    return bytes;
}

QByteArray CdnPictures::render(const PictureSpec &spec)
{
    // The id must hold everything that influences the bytes, or two different pictures would share
    // one memo entry. The last three texts are filled in by one arg call, so a percent sign with a
    // digit inside a key is not taken for a placeholder.
    const QByteArray id = QStringLiteral("picture|%1|%2x%3|%4|%5|%6")
                              .arg(pictureKindName(spec.kind))
                              .arg(spec.size.width())
                              .arg(spec.size.height())
                              .arg(spec.format, spec.variant, spec.exifJson)
                              .toUtf8();
    if (auto kept = PictureMemo::find(id))
        return *kept;
    // An empty result is not kept, so a failed picture is tried again on the next call.
    QByteArray bytes = paintedAndEncoded(spec);
    if (!bytes.isEmpty())
        PictureMemo::keep(id, bytes);
    return bytes;
}

QByteArray CdnPictures::paintedAndEncoded(const PictureSpec &spec)
{
    const QImage image = PicturePainter::paint(spec);
    if (image.isNull())
        return {};
    const bool png = spec.format == QLatin1String("png");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, png ? "png" : "jpeg");
    // JPEG is written at quality 88; -1 leaves PNG at the writer's default.
    writer.setQuality(png ? -1 : 88);
    if (!writer.write(image))
        return {};
    if (png || spec.exifJson.isEmpty())
        return bytes;
    return ExifSegment::embed(bytes, ExifSegment::tiffBlock(spec.exifJson, spec.size));
}

} // namespace vantrel::standin
