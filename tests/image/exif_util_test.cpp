/*
 * Builds small JPEGs in memory, splices EXIF entries or an XMP packet into them, and checks the
 * texts that ExifUtil puts into an ExifMap. Most cases go from a fixture through getExifMap to a
 * lookup by key, where an empty optional stands for an absent value. The packet cases run on top
 * of an EXIF rating, because the two sources compete for the same key. Further cases read the same
 * bytes back from a file, turn map texts into a time or a star count, and carry EXIF over into
 * another JPEG.
 */
#include "support/photo_fixtures.h"
#include "qt_printers.h"

#include "utils/image/exif_util.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace vantrel {
namespace {

using test::ExifEntry;

// Encoded on first use and shared by reference afterwards. The picture carries no metadata of its
// own, so a value found in a derived file comes from what the test spliced in.
const QByteArray &smallJpeg()
{
    static const QByteArray jpeg = test::encodeJpeg(test::noisyImage(64, 48), 90);
    return jpeg;
}

// Rationals are listed as numerator and denominator, unreduced on purpose: 10/2000 and 28/10 have
// to come out as 1/200 and 14/5. The directory matters as much as the tag, since the rating and
// the two sizes are looked up in the Photo directory and the orientation in the Image directory.
std::vector<ExifEntry> cameraEntries()
{
    return {
        ExifEntry::ascii(ExifEntry::Image, 0x010f, "Canon"),
        ExifEntry::ascii(ExifEntry::Image, 0x0110, "EOS R5"),
        ExifEntry::ascii(ExifEntry::Image, 0x0131, QByteArray("Lightroom 工作室")),
        ExifEntry::shorts(ExifEntry::Image, 0x0112, {6}),
        ExifEntry::rational(ExifEntry::Photo, 0x829a, {10, 2000}),
        ExifEntry::rational(ExifEntry::Photo, 0x829d, {28, 10}),
        ExifEntry::shorts(ExifEntry::Photo, 0x8827, {400}),
        ExifEntry::ascii(ExifEntry::Photo, 0x9003, "2023:10:05 09:30:00"),
        ExifEntry::shorts(ExifEntry::Photo, 0x4746, {3}),
        ExifEntry::longs(ExifEntry::Photo, 0xa002, {6000}),
        ExifEntry::shorts(ExifEntry::Photo, 0xa003, {4000}),
    };
}

TEST(ExifMapTest, PrintableFormsOfTheTenFieldsInBothByteOrders)
{
    // A reader that ignored the byte order would still pass one of the two rounds. In the other,
    // the ISO value 400 (0x0190) would come out as 0x9001, which is 36865.
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        const ExifMap map = ExifUtil::getExifMap(test::withExif(smallJpeg(), cameraEntries(), bigEndian));
        EXPECT_EQ(map.value("Make"), QString("Canon"));
        EXPECT_EQ(map.value("Model"), QString("EOS R5"));
        EXPECT_EQ(map.value("Software"), QString::fromUtf8("Lightroom 工作室"));
        EXPECT_EQ(map.value("ExposureTime"), QString("1/200"));
        EXPECT_EQ(map.value("FNumber"), QString("14/5"));
        EXPECT_EQ(map.value("ISOSpeedRatings"), QString("400"));
        EXPECT_EQ(map.value("DateTimeOriginal"), QString("2023:10:05 09:30:00"));
        EXPECT_EQ(map.value("Rating"), QString("3"));
        EXPECT_EQ(map.value("ExifImageWidth"), QString("6000"));
        EXPECT_EQ(map.value("ExifImageLength"), QString("4000"));
    }
}

TEST(ExifMapTest, ValueShapes)
{
    struct Case
    {
        const char *name;
        ExifEntry entry;
        const char *key;
        std::optional<QString> expected;
    };
    // A rational prints in lowest terms and drops a denominator of 1, and several values are
    // joined in brackets. For example {10, 4, 9, 3} is two pairs, 10/4 and 9/3, giving [5/2, 3].
    // The width 70000 does not fit in 16 bits, so it shows that long values are read in full.
    const Case cases[] = {
        {"whole rational", ExifEntry::rational(ExifEntry::Photo, 0x829d, {4, 1}), "FNumber", QString("4")},
        {"rational reduced", ExifEntry::rational(ExifEntry::Photo, 0x829a, {50, 100}), "ExposureTime",
         QString("1/2")},
        {"rational already lowest", ExifEntry::rational(ExifEntry::Photo, 0x829a, {1, 3}), "ExposureTime",
         QString("1/3")},
        {"several numbers", ExifEntry::shorts(ExifEntry::Photo, 0x8827, {100, 200}), "ISOSpeedRatings",
         QString("[100, 200]")},
        {"several rationals", ExifEntry::rational(ExifEntry::Photo, 0x829d, {10, 4, 9, 3}), "FNumber",
         QString("[5/2, 3]")},
        {"long width", ExifEntry::longs(ExifEntry::Photo, 0xa002, {70000}), "ExifImageWidth", QString("70000")},
        // The rating of the main directory is not the EXIF directory's.
        {"rating of IFD0 is not read", ExifEntry::shorts(ExifEntry::Image, 0x4746, {5}), "Rating", std::nullopt},
        // Make lives in the main directory only.
        {"make in the EXIF directory is not read", ExifEntry::ascii(ExifEntry::Photo, 0x010f, "X"), "Make",
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each entry is spliced in alone, so no other entry can supply the key that is looked up.
        const ExifMap map = ExifUtil::getExifMap(test::withExif(smallJpeg(), {c.entry}));
        EXPECT_EQ(map.value(c.key), c.expected);
    }
}

// Empty input, bytes that are no picture and a JPEG without EXIF all end the same way: an empty
// map rather than an error. Its JSON still lists each key, with null as the value.
TEST(ExifMapTest, UnreadableBytesGiveTheTenKeysAllAbsent)
{
    for (const QByteArray &bytes : {QByteArray(), QByteArray("not a photo at all"), smallJpeg()}) {
        const ExifMap map = ExifUtil::getExifMap(bytes);
        EXPECT_TRUE(map.isEmpty());
        const nlohmann::ordered_json json = map.toJson();
        // Asserted before the lookup below because json is const, and the const operator[] of
        // nlohmann::json requires the key to exist.
        ASSERT_EQ(json.size(), 10u);
        EXPECT_EQ(json.begin().key(), "Make");
        EXPECT_TRUE(json["Rating"].is_null());
    }
    EXPECT_TRUE(ExifMap().toJsonText().startsWith("{\"Make\":null,\"Model\":null,"));
}

TEST(ExifMapTest, JsonKeepsTheKeyOrderAndTheTexts)
{
    const ExifMap map = ExifUtil::getExifMap(test::withExif(smallJpeg(), cameraEntries()));
    // The ordered variant keeps the order of insertion. Plain nlohmann::json sorts its keys, which
    // would put DateTimeOriginal first and fail the comparison below.
    const nlohmann::ordered_json json = map.toJson();
    std::vector<std::string> keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"Make", "Model", "Software", "ExposureTime", "FNumber",
                                              "ISOSpeedRatings", "DateTimeOriginal", "Rating", "ExifImageWidth",
                                              "ExifImageLength"}));
    EXPECT_EQ(json["Software"], "Lightroom 工作室");
}

// Orientation falls back to 1, the upright value, both when the tag is absent and when it lies
// outside 1 to 8, as the 9 does here.
TEST(ExifUtilTest, OrientationIsReadFromTheMainDirectory)
{
    EXPECT_EQ(ExifUtil::readOrientation(test::withExif(smallJpeg(), cameraEntries())), 6);
    EXPECT_EQ(ExifUtil::readOrientation(smallJpeg()), 1);
    EXPECT_EQ(ExifUtil::readOrientation(test::withExif(smallJpeg(), {ExifEntry::shorts(ExifEntry::Image, 0x0112, {9})})),
              1);
}

// Binds only the x and rdf prefixes. Several callers use xmp:Rating without declaring xmp and
// still expect the rating to be found, so a reader that insists on declared prefixes would fail
// them.
QByteArray xmpPacket(const QByteArray &description)
{
    return "<?xpacket begin=\"\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
           "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        + description + "</rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
}

// A description that parses decides the rating, even when it has none: the EXIF value is then
// cleared. If there is no description, or the packet cannot be parsed or has no end, the EXIF
// value stays.
TEST(XmpRatingTest, PacketRatingReplacesTheExifRating)
{
    struct Case
    {
        const char *name;
        QByteArray packet; // empty: no packet
        std::optional<QString> rating;
    };
    // The EXIF rating underneath is 3 and no packet here says 3, so a result of 3 means that the
    // packet had no effect and an absent value means that it cleared the rating.
    const Case cases[] = {
        {"no packet leaves the EXIF rating", {}, QString("3")},
        {"element", xmpPacket("<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">"
                              "<xmp:Rating>4</xmp:Rating></rdf:Description>"),
         QString("4")},
        {"attribute", xmpPacket("<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"5\"/>"),
         QString("5")},
        {"element wins over the attribute",
         xmpPacket("<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Rating=\"1\">"
                   "<xmp:Rating>2</xmp:Rating></rdf:Description>"),
         QString("2")},
        {"description without a rating clears it",
         xmpPacket("<rdf:Description xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmp:Label=\"Red\"/>"), std::nullopt},
        {"packet without a description leaves it", xmpPacket("<rdf:Bag/>"), QString("3")},
        {"broken XML leaves it",
         xmpPacket("<rdf:Description xmp:Rating=\"5\"><xmp:Rating>5</xmp:Rat></rdf:Description>"), QString("3")},
        {"no closing tag leaves it", "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:Description xmp:Rating=\"5\"/>",
         QString("3")},
        {"a fractional rating is kept as text",
         xmpPacket("<rdf:Description xmp:Rating=\"4.5\"/>"), QString("4.5")},
    };
    const QByteArray withRating =
        test::withExif(smallJpeg(), {ExifEntry::shorts(ExifEntry::Photo, 0x4746, {3}),
                                     ExifEntry::ascii(ExifEntry::Image, 0x010f, "Nikon")});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = c.packet.isEmpty() ? withRating : test::withXmp(withRating, c.packet);
        const ExifMap map = ExifUtil::getExifMap(bytes);
        EXPECT_EQ(map.value("Rating"), c.rating);
        EXPECT_EQ(map.value("Make"), QString("Nikon")); // a broken packet never costs the EXIF values
    }
}

TEST(ExifFileReadTest, ReadsWhatTheBytesReadFindsWithoutTheImageData)
{
    const QByteArray exif = test::withExif(smallJpeg(), cameraEntries(), true);
    const QByteArray rated = test::withXmp(exif, xmpPacket("<rdf:Description xmp:Rating=\"5\"/>"));
    // The marker of the image data's start, for the cut below.
    const qsizetype scan = rated.indexOf("\xFF\xDA");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        // False stands for no map at all. A readable picture without metadata, such as the PNG,
        // gives a map whose rating is absent instead.
        bool readable;
        std::optional<QString> rating;
    };
    // The two cuts lie on either side of the image data's start. At scan + 40 the metadata
    // segments are complete and the rating is still read. At scan - 20 the last segment before the
    // marker is broken, and the whole read fails although the XMP segment came earlier.
    const Case cases[] = {
        {"EXIF only", exif, true, QString("3")},
        {"XMP before EXIF", rated, true, QString("5")},
        {"XMP alone", test::withXmp(smallJpeg(), xmpPacket("<rdf:Description><xmp:Rating>2</xmp:Rating>"
                                                         "</rdf:Description>")),
         true, QString("2")},
        {"EXIF before XMP", test::withExif(test::withXmp(smallJpeg(), xmpPacket("<rdf:Description xmp:Rating=\"1\"/>")),
                                           cameraEntries()),
         true, QString("1")},
        {"neither", smallJpeg(), true, std::nullopt},
        {"cut off within the image data", rated.left(scan + 40), true, QString("5")},
        {"PNG", test::encodePng(test::noisyImage(16, 16), 50), true, std::nullopt},
        {"cut off in the segments", rated.left(scan - 20), false, std::nullopt},
        {"no image", QByteArray("not a photo at all"), false, std::nullopt},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + ".jpg");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, so the read by path below sees the complete file.
        file.close();
        const std::optional<ExifMap> map = ExifUtil::getExifMapOfFile(path);
        ASSERT_EQ(map.has_value(), c.readable);
        if (!map)
            continue;
        EXPECT_EQ(map->value("Rating"), c.rating);
        // The camera's fields, as a read of the whole bytes gives them.
        const ExifMap whole = ExifUtil::getExifMap(c.bytes);
        // The rating was compared with a fixed text above, and here the file read has to agree
        // with the in-memory read, including on keys that are absent in both.
        for (const char *key : {"Model", "ExposureTime", "DateTimeOriginal", "Rating"})
            EXPECT_EQ(map->value(key), whole.value(key)) << key;
    }
}

TEST(XmpRatingTest, PacketIsFoundByByteSearchAnywhere)
{
    // The packet needs no container: a plain byte search finds it.
    QByteArray bytes("\x00\x01garbage", 9);
    // The 0xff bytes are not valid UTF-8, and a parse that ran on past the packet's closing tag
    // would meet them.
    bytes += xmpPacket("<rdf:Description xmp:Rating=\"2\"/>") + QByteArray(10, '\xff');
    ExifMap map;
    ExifUtil::applyXmpRating(bytes, map);
    EXPECT_EQ(map.value("Rating"), QString("2"));
}

// The optional third argument is the offset where the search starts, while the result still counts
// from the beginning: from 2 the next "bc" is at 4. From 5 only "c" is left, and an offset past
// the end gives -1 too.
TEST(ExifUtilTest, FindIndexOf)
{
    const QByteArray bytes("abcabc");
    EXPECT_EQ(ExifUtil::findIndexOf(bytes, "bc"), 1);
    EXPECT_EQ(ExifUtil::findIndexOf(bytes, "bc", 2), 4);
    EXPECT_EQ(ExifUtil::findIndexOf(bytes, "bc", 5), -1);
    EXPECT_EQ(ExifUtil::findIndexOf(bytes, "x"), -1);
    EXPECT_EQ(ExifUtil::findIndexOf(bytes, "abc", 100), -1);
}

TEST(ExifUtilTest, ShootingTime)
{
    struct Case
    {
        const char *text; // nullptr: absent
        std::optional<qint64> expected;
    };
    // The text names no time zone, so the expected instant fixes one. In Asia/Shanghai, at UTC+8,
    // 09:30 is 01:30 UTC.
    const qint64 oct5 = QDateTime(QDate(2023, 10, 5), QTime(9, 30, 0), QTimeZone("Asia/Shanghai")).toMSecsSinceEpoch();
    // A time needs exactly one date part and one time part that form a real date. Blank and zero
    // fields, as well as month 13, give no value rather than a time at the epoch.
    const Case cases[] = {
        {"2023:10:05 09:30:00", oct5},
        {"2023:10:05", std::nullopt},
        {"2023:10:05  09:30:00", std::nullopt}, // two spaces: three parts
        {"2023:10:05 09:30:00 extra", std::nullopt},
        {"    :  :     :  :  ", std::nullopt},
        {"0000:00:00 00:00:00", std::nullopt},
        {"2023:13:05 09:30:00", std::nullopt},
        {nullptr, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "absent");
        ExifMap map;
        if (c.text)
            map.setValue("DateTimeOriginal", QString(c.text));
        EXPECT_EQ(ExifUtil::getShootingTime(map), c.expected);
    }
}

// A missing rating counts as 0 stars, but a text that is not a whole number gives no value, so a
// caller can tell unrated from unreadable. Negative numbers pass through without clamping.
TEST(ExifUtilTest, StarRating)
{
    struct Case
    {
        std::optional<QString> rating;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {std::nullopt, 0}, {QString("4"), 4}, {QString("0"), 0}, {QString("4.5"), std::nullopt},
        {QString("five"), std::nullopt}, {QString(""), std::nullopt}, {QString("-1"), -1},
    };
    for (const Case &c : cases) {
        ExifMap map;
        map.setValue("Rating", c.rating);
        EXPECT_EQ(ExifUtil::getStarRating(map), c.expected) << c.rating.value_or("absent").toStdString();
    }
}

TEST(ExifUtilTest, EmbeddedExifIsReadBackWithoutOrientation)
{
    const QByteArray source = test::withExif(smallJpeg(), cameraEntries());
    const PhotoMetadata meta = ExifUtil::readMetadata(source, true);
    ASSERT_FALSE(meta.exifWithoutOrientation.isEmpty());
    const std::optional<QByteArray> jpeg = ExifUtil::embedExif(smallJpeg(), meta.exifWithoutOrientation);
    ASSERT_TRUE(jpeg);
    const PhotoMetadata copied = ExifUtil::readMetadata(*jpeg);
    EXPECT_EQ(copied.orientation, 1);
    // The maps can match although the orientation was dropped, because orientation is not one of
    // the map's keys. It is compared separately above, where the source's 6 has become 1.
    EXPECT_EQ(copied.map, meta.map);
    EXPECT_FALSE(ExifUtil::embedExif("not a jpeg", meta.exifWithoutOrientation));
}

} // namespace
} // namespace vantrel
