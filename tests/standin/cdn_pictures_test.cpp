// The CDN's pictures: every picture address of the seed answers a picture
// of its kind, made when first asked for; the image view gives thumbnails
// of the asked size, quality and format; photos carry their EXIF.
#include "support/standin_fixture.h"

#include "cdn/cdn_pictures.h"
#include "cdn/exif_segment.h"
#include "cdn/image_view.h"
#include "database.h"
#include "object_store.h"
#include "utils/image/exif_util.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

#include <gtest/gtest.h>

namespace vantrel::standin {
namespace {

class CdnPicturesTest : public StandInFixture
{
protected:
    HttpAnswer fetch(const QString &key, const QString &suffix = {})
    {
        return get(standIn().cloud().cdnPrefix + QString::fromLatin1(QUrl::toPercentEncoding(key, "/")) + suffix);
    }

    // Every picture address held anywhere in the database, with the table
    // it was found in: text values, or JSON texts that contain them, naming
    // a .jpg or .png below a folder.
    QMap<QString, QString> seededAddresses()
    {
        static const QRegularExpression address(QStringLiteral("[A-Za-z0-9_./-]*/[A-Za-z0-9_.-]+\\.(?:jpe?g|png)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QMap<QString, QString> found;
        const Database &db = standIn().database();
        QSqlQuery tables = db.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &table : std::as_const(names)) {
            QSqlQuery rows = db.exec(QStringLiteral("SELECT * FROM \"%1\"").arg(table));
            while (rows.next()) {
                for (int c = 0; c < rows.record().count(); ++c) {
                    const QVariant value = rows.value(c);
                    if (value.typeId() != QMetaType::QString)
                        continue;
                    auto matches = address.globalMatch(value.toString());
                    while (matches.hasNext())
                        found.insert(matches.next().captured(0), table);
                }
            }
        }
        return found;
    }
};

QImage decoded(const HttpAnswer &answer, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(answer.body);
    QImageReader reader(&buffer);
    if (format)
        *format = reader.format();
    return reader.read();
}

// "-<w>x<h>-" in a key, as uploads name their photos.
std::optional<QSize> sizeInKey(const QString &key)
{
    static const QRegularExpression size(QStringLiteral("-(\\d+)x(\\d+)-"));
    const auto match = size.match(key);
    if (!match.hasMatch())
        return std::nullopt;
    return QSize(match.captured(1).toInt(), match.captured(2).toInt());
}

TEST_F(CdnPicturesTest, EveryPictureAddressOfTheSeedAnswersAPictureOfItsKind)
{
    const QMap<QString, QString> addresses = seededAddresses();
    // The kinds the seed holds, so that a seed that stops naming its
    // pictures does not pass by finding nothing.
    for (const char *expected : {"image/login.jpg", "image/default_watermark.png", "image/teaching/1.jpg",
                                 "image/avatar/user-1.png", "image/combo/1.jpg"})
        EXPECT_TRUE(addresses.contains(QLatin1String(expected))) << expected;
    EXPECT_GE(addresses.size(), 60);

    // Hundreds of seeded photos share a few shapes of address (numbers and
    // ids aside): each shape of each table is fetched twice, since a kind is
    // made by the shape of its address, not by its numbers.
    static const QRegularExpression numbers(QStringLiteral("[0-9a-fA-F]{32}|\\d+"));
    QHash<QString, int> fetchedOfShape;
    for (auto it = addresses.cbegin(); it != addresses.cend(); ++it) {
        const QString &key = it.key();
        QString shape = key;
        shape.replace(numbers, QStringLiteral("#"));
        if (++fetchedOfShape[shape + QLatin1Char(' ') + it.value()] > 2)
            continue;
        SCOPED_TRACE((key + QStringLiteral(" in ") + it.value()).toStdString());
        const HttpAnswer answer = fetch(key);
        ASSERT_EQ(answer.status, 200);
        QByteArray format;
        const QImage image = decoded(answer, &format);
        ASSERT_FALSE(image.isNull());
        const bool png = key.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
        EXPECT_EQ(format, png ? "png" : "jpeg");
        EXPECT_EQ(answer.contentType, png ? "image/png" : "image/jpeg");
        if (const auto size = sizeInKey(key)) {
            EXPECT_EQ(image.size(), *size);
        }
        if (key.contains(QLatin1String("avatar"))) {
            EXPECT_EQ(image.width(), image.height());
        }
    }
}

TEST_F(CdnPicturesTest, PicturesOfTheApplicationsOwnAddressesHaveTheirKinds)
{
    const struct
    {
        const char *key;
        QSize size;
        bool transparent;
    } cases[] = {
        {"image/login.jpg", {1280, 1440}, false},
        {"image/default_watermark.png", {480, 160}, true},
        {"image/u/dafault_avatars/u-default-avatar-1.jpg", {200, 200}, false},
        {"image/u/dafault_avatars/u-default-avatar-14.jpg", {200, 200}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        const QImage image = decoded(fetch(QLatin1String(c.key)));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(image.hasAlphaChannel(), c.transparent);
        if (c.transparent) {
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        }
    }

    // A few distinct faces, not one picture fourteen times.
    QSet<QByteArray> faces;
    for (int n = 1; n <= CdnPictures::defaultAvatarCount; ++n)
        faces.insert(fetch(CdnPictures::defaultAvatarKey(n)).body);
    EXPECT_GE(faces.size(), 10);
}

TEST_F(CdnPicturesTest, PicturesAreMadeOnFirstAskAndKept)
{
    const QString key = QStringLiteral("image/login.jpg");
    // A start paints nothing that nobody asked for.
    EXPECT_FALSE(standIn().objects().get(key).has_value());
    const HttpAnswer first = fetch(key);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(standIn().objects().get(key).value_or(QByteArray()), first.body);
    EXPECT_EQ(fetch(key).body, first.body);

    // The same spec paints the same bytes in every run.
    const PictureSpec spec{PictureKind::Cover, {300, 200}, QStringLiteral("cover/a.jpg")};
    EXPECT_EQ(CdnPictures::render(spec), CdnPictures::render(spec));
    EXPECT_NE(CdnPictures::render(spec),
              CdnPictures::render({PictureKind::Cover, {300, 200}, QStringLiteral("cover/b.jpg")}));

    // Declared: answered; declared again: the first spec stays.
    const Database &db = standIn().database();
    ASSERT_TRUE(CdnPictures::declare(db, QStringLiteral("later/p-640x480-.png"), {PictureKind::Photo, {640, 480}}));
    ASSERT_TRUE(CdnPictures::declare(db, QStringLiteral("later/p-640x480-.png"), {PictureKind::Photo, {10, 10}}));
    const QImage later = decoded(fetch(QStringLiteral("later/p-640x480-.png")));
    EXPECT_EQ(later.size(), QSize(640, 480));
    EXPECT_FALSE(CdnPictures::declare(db, QStringLiteral("later/empty.jpg"), {PictureKind::Photo, {0, 10}}));
    EXPECT_FALSE(CdnPictures::declare(db, QString(), {PictureKind::Photo, {10, 10}}));
}

TEST_F(CdnPicturesTest, UnknownAddressesAreNotFound)
{
    for (const char *key : {"image/nothing.jpg", "image/u/dafault_avatars/u-default-avatar-15.jpg",
                            "image/u/dafault_avatars/u-default-avatar-0.jpg", "/image/login.jpg", "IMAGE/LOGIN.JPG"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(fetch(QLatin1String(key)).status, 404);
        EXPECT_EQ(fetch(QLatin1String(key), QStringLiteral("?imageView2/2/w/46/q/90!/format/webp")).status, 404);
    }
    EXPECT_EQ(get(QStringLiteral("/cdn/")).status, 404);
    // The doubled "/" that a careless join sends.
    EXPECT_EQ(get(QStringLiteral("/cdn//image/login.jpg")).status, 404);
}

TEST_F(CdnPicturesTest, TheImageViewAnswersAThumbnailOfTheAskedSizeAndFormat)
{
    // The sign-in picture is 1280 x 1440.
    const struct
    {
        const char *suffix;
        QSize size;
        const char *format;
        const char *contentType;
    } cases[] = {
        {"?imageView2/2/w/46/q/90!/format/webp", {46, 51}, "webp", "image/webp"},
        {"?imageView2/2/w/46/q/90%21/format/webp", {46, 51}, "webp", "image/webp"},
        {"?imageView2/2/w/200/q/90/format/png", {200, 225}, "png", "image/png"},
        {"?imageView2/2/w/400/format/jpg", {400, 450}, "jpeg", "image/jpeg"},
        {"?imageView2/2/w/120/h/60", {53, 60}, "jpeg", "image/jpeg"},
        {"?imageView2/2/h/144", {128, 144}, "jpeg", "image/jpeg"},
        // Never larger than the picture itself.
        {"?imageView2/2/w/4000/format/webp", {1280, 1440}, "webp", "image/webp"},
        {"?imageView2/2/format/png", {1280, 1440}, "png", "image/png"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        const HttpAnswer answer = fetch(QStringLiteral("image/login.jpg"), QLatin1String(c.suffix));
        ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
        QByteArray format;
        const QImage image = decoded(answer, &format);
        EXPECT_EQ(image.size(), c.size);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(answer.contentType, c.contentType);
    }

    // The quality is the one asked for, and a thumbnail is smaller than the
    // picture.
    const qsizetype original = fetch(QStringLiteral("image/login.jpg")).body.size();
    const qsizetype low = fetch(QStringLiteral("image/login.jpg"), QStringLiteral("?imageView2/2/w/400/q/10/format/jpg")).body.size();
    const qsizetype high = fetch(QStringLiteral("image/login.jpg"), QStringLiteral("?imageView2/2/w/400/q/95/format/jpg")).body.size();
    EXPECT_LT(low, high / 2);
    EXPECT_LT(high, original);

    // A transparent PNG as JPEG gets a white ground, not a black one.
    const QImage flat = decoded(fetch(QStringLiteral("image/default_watermark.png"),
                                      QStringLiteral("?imageView2/2/w/100/format/jpg")));
    EXPECT_GT(qGray(flat.pixel(0, 0)), 240);
}

TEST_F(CdnPicturesTest, QueriesThatAreNoValidImageViewAreRefusedOrIgnored)
{
    const QByteArray original = fetch(QStringLiteral("image/login.jpg")).body;
    for (const char *bad : {"?imageView2/1/w/100", "?imageView2/2/w/abc", "?imageView2/2/w/0", "?imageView2/2/w/10000",
                            "?imageView2/2/q/0", "?imageView2/2/q/101", "?imageView2/2/format/gif", "?imageView2/2/w",
                            "?imageView2/2/x/10", "?imageView2"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(fetch(QStringLiteral("image/login.jpg"), QLatin1String(bad)).status, 400);
    }
    // A query that asks for no view serves the picture itself.
    EXPECT_EQ(fetch(QStringLiteral("image/login.jpg"), QStringLiteral("?v=2")).body, original);
    // An object that is no picture is served as it is, view or not.
    QString error;
    ASSERT_TRUE(standIn().objects().put(QStringLiteral("doc/a.jpg"), "not a picture", &error));
    const HttpAnswer doc = fetch(QStringLiteral("doc/a.jpg"), QStringLiteral("?imageView2/2/w/46/q/90!/format/webp"));
    EXPECT_EQ(doc.status, 200);
    EXPECT_EQ(doc.body, "not a picture");
}

TEST_F(CdnPicturesTest, SeededPhotosCarryTheirMetadataInExif)
{
    // Photos seeded with camera data (some drafts are seeded without); a
    // few of each project and of each package and portfolio are enough to
    // show the rule. (The owner is a column: a showcase photo's key holds
    // no folder of its owner.)
    QSqlQuery q = standIn().database().exec(QStringLiteral(
        "SELECT 'project-' || project_id, object_key, exif FROM project_photos WHERE exif NOT IN ('', '{}')"
        " UNION ALL SELECT kind || '-' || owner_id, object_key, exif FROM showcase_photos"
        " WHERE exif NOT IN ('', '{}')"));
    int photos = 0;
    QHash<QString, int> perOwner;
    while (q.next()) {
        const QString key = q.value(1).toString();
        if (++perOwner[q.value(0).toString()] > 12)
            continue;
        ++photos;
        SCOPED_TRACE(key.toStdString());
        const auto stored = nlohmann::json::parse(q.value(2).toString().toStdString());
        const HttpAnswer answer = fetch(key);
        ASSERT_EQ(answer.status, 200);
        const ExifMap exif = ExifUtil::getExifMap(answer.body);
        for (const char *field : {"Model", "ISOSpeedRatings", "Rating"})
            if (stored.contains(field)) {
                EXPECT_EQ(exif.value(QLatin1String(field)), QString::fromStdString(stored[field].get<std::string>()))
                    << field;
            }
        const QSize size = decoded(answer).size();
        EXPECT_EQ(exif.value(QStringLiteral("ExifImageWidth")), QString::number(size.width()));
        EXPECT_EQ(exif.value(QStringLiteral("ExifImageLength")), QString::number(size.height()));
    }
    EXPECT_GT(photos, 20);
}

TEST(ExifSegmentTest, TheFieldsReadBackAsTheApplicationReadsThem)
{
    const QString json = QStringLiteral(
        R"({"Make":"Canon","Model":"Canon EOS R5","Software":"Vantrel","ExposureTime":"1/200","FNumber":"2.8",)"
        R"("ISOSpeedRatings":"400","DateTimeOriginal":"2024:05:01 10:30:00","Rating":"4","Lens":"ignored"})");
    const QByteArray jpeg = CdnPictures::render({PictureKind::Photo, {64, 48}, QStringLiteral("p.jpg"), json});
    const ExifMap map = ExifUtil::getExifMap(jpeg);
    const struct
    {
        const char *key;
        const char *value;
    } fields[] = {{"Make", "Canon"},         {"Model", "Canon EOS R5"},
                  {"Software", "Vantrel"},   {"ExposureTime", "1/200"},
                  {"FNumber", "14/5"},       {"ISOSpeedRatings", "400"},
                  {"DateTimeOriginal", "2024:05:01 10:30:00"},
                  {"Rating", "4"},           {"ExifImageWidth", "64"},
                  {"ExifImageLength", "48"}};
    for (const auto &f : fields)
        EXPECT_EQ(map.value(QLatin1String(f.key)), QString::fromUtf8(f.value)) << f.key;
    EXPECT_EQ(ExifUtil::readOrientation(jpeg), 1);
    EXPECT_FALSE(QImage::fromData(jpeg).isNull());

    // Nothing to write, or no JPEG: unchanged.
    for (const char *empty : {"", "{}", "[1]", "not json", R"({"FNumber":"f/2"})"})
        EXPECT_TRUE(ExifSegment::tiffBlock(QLatin1String(empty), {}).isEmpty()) << empty;
    EXPECT_EQ(ExifSegment::embed("not a jpeg", ExifSegment::tiffBlock(json, {})), "not a jpeg");
    const QByteArray plain = CdnPictures::render({PictureKind::Photo, {64, 48}, QStringLiteral("p.jpg")});
    EXPECT_TRUE(ExifUtil::getExifMap(plain).isEmpty());
}

} // namespace
} // namespace vantrel::standin
