/*
 * Reads the kept metadata fields, the orientation and an EXIF block from a photo, and inserts such
 * a block into a JPEG. Bytes in memory go to exiv2 as a whole, while a file on disk first has its
 * JPEG segments read directly and goes to exiv2 only when that fails. Both paths run initialize()
 * first, fill an ExifMap from the EXIF data and then let the XMP rating override the EXIF one. The
 * date and star helpers work on the filled map alone.
 */
#include "utils/image/exif_util.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QXmlStreamReader>

#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <mutex>
#include <numeric>

namespace vantrel {

namespace {

// With QtWarningMsg as the threshold, the debug messages written here stay silent until a logging
// rule turns the category on.
Q_LOGGING_CATEGORY(lcExif, "vantrel.exif", QtWarningMsg)

// Room for the TIFF block in one APP1 segment: 65,535 bytes less the length
// field (2) and the "Exif\0\0" identifier (6).
constexpr qsizetype kMaxExifBlock = 65535 - 2 - 6;

// The explicit length keeps the two zero bytes, at which a plain C string would end.
const QByteArray kExifIdentifier("Exif\0\0", 6);

void routeExivLog(int level, const char *message)
{
    // exiv2 ends its messages with a line break of its own.
    QByteArray text(message);
    while (text.endsWith('\n'))
        text.chop(1);
    qCDebug(lcExif).noquote() << "exiv2" << level << QString::fromUtf8(text);
}

// The group belongs to the match because one tag number can occur in several directories, the
// thumbnail's among them.
struct FieldSource
{
    const char *key;   // ExifMap key
    const char *group; // exiv2 group: "Image" is IFD0, "Photo" the EXIF directory
    uint16_t tag;
};

// Where each of the ten fields is read.
constexpr FieldSource kExifFields[] = {
    {"Make", "Image", 0x010f},
    {"Model", "Image", 0x0110},
    {"Software", "Image", 0x0131},
    {"ExposureTime", "Photo", 0x829a},
    {"FNumber", "Photo", 0x829d},
    {"ISOSpeedRatings", "Photo", 0x8827},
    {"DateTimeOriginal", "Photo", 0x9003},
    {"Rating", "Photo", 0x4746},
    {"ExifImageWidth", "Photo", 0xa002},
    {"ExifImageLength", "Photo", 0xa003},
};

constexpr uint16_t kOrientationTag = 0x0112;

// Puts the sign on the numerator and reduces: 28/10 has the divisor 2 and gives "14/5", while 50/1
// gives "50". A zero denominator skips the reduction, which would divide by it in no useful way,
// and is printed as it stands, so 0/0 gives "0/0".
QString rationalText(int64_t numerator, int64_t denominator)
{
    if (denominator != 0) {
        const int64_t divisor = std::gcd(numerator, denominator);
        if (divisor > 1) {
            numerator /= divisor;
            denominator /= divisor;
        }
        if (denominator < 0) {
            numerator = -numerator;
            denominator = -denominator;
        }
    }
    if (denominator == 1)
        return QString::number(numerator);
    return QString::number(numerator) + QLatin1Char('/') + QString::number(denominator);
}

// The printable text of a tag: a text as it stands (UTF-8), a number in
// decimal, a rational in lowest terms, several values as "[a, b]".
QString printable(const Exiv2::Value &value)
{
    if (value.typeId() == Exiv2::asciiString)
        return QString::fromUtf8(value.toString().c_str());
    const long count = value.count();
    const bool rational = value.typeId() == Exiv2::unsignedRational || value.typeId() == Exiv2::signedRational;
    QStringList texts;
    for (long i = 0; i < count; ++i) {
        if (rational) {
            const Exiv2::Rational r = value.toRational(i);
            texts << rationalText(r.first, r.second);
        } else {
            texts << QString::number(int64_t(value.toLong(i)));
        }
    }
    // A single value stands without brackets; two give a form like "[100, 200]", and none at all
    // gives "[]".
    if (texts.size() == 1)
        return texts.first();
    return QLatin1Char('[') + texts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// The TIFF block of the EXIF data without its orientation, or empty when
// it does not fit one JPEG segment even without the thumbnail.
QByteArray exifBlockOf(Exiv2::ExifData exif, Exiv2::ByteOrder byteOrder, bool dropOrientation)
{
    // erase returns the entry after the removed one, so only the other branch steps forward. The
    // data is this function's own copy, so the caller's keeps its orientation.
    for (auto it = exif.begin(); dropOrientation && it != exif.end();) {
        if (it->tag() == kOrientationTag && it->groupName() == "Image")
            it = exif.erase(it);
        else
            ++it;
    }
    if (exif.empty())
        return {};
    if (byteOrder == Exiv2::invalidByteOrder)
        byteOrder = Exiv2::littleEndian;
    // Two rounds at most: the second encodes without the thumbnail entries, which are removed when
    // the first block comes out empty or above 65,527 bytes.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Exiv2::Blob blob;
        Exiv2::ExifParser::encode(blob, byteOrder, exif);
        if (!blob.empty() && qsizetype(blob.size()) <= kMaxExifBlock)
            return QByteArray(reinterpret_cast<const char *>(blob.data()), qsizetype(blob.size()));
        // The embedded thumbnail is the usual reason for an oversized block.
        for (auto it = exif.begin(); it != exif.end();) {
            if (it->groupName() == "Thumbnail")
                it = exif.erase(it);
            else
                ++it;
        }
    }
    qCDebug(lcExif) << "EXIF too large for one segment; the re-encoded photo goes without it";
    return {};
}

// The first entry with the right tag and group wins, and later duplicates are not looked at. A
// field the photo lacks leaves the map's value as it was.
void takeFields(const Exiv2::ExifData &exif, ExifMap &map)
{
    for (const FieldSource &field : kExifFields) {
        for (const Exiv2::Exifdatum &datum : exif) {
            if (datum.tag() == field.tag && datum.groupName() == field.group) {
                map.setValue(QString::fromLatin1(field.key), printable(datum.value()));
                break;
            }
        }
    }
}

// What a JPEG file holds before its image data: the EXIF TIFF block and
// the XMP packet (null when absent).
struct JpegHeaderSegments
{
    QByteArray exif;
    QByteArray xmp;
};

// Reads a JPEG file's segments up to its start of scan, keeping the first
// EXIF and XMP segments. False when the file is no JPEG whose segments run
// cleanly up to the image data (exiv2 then has its say).
bool readJpegHeaderSegments(QFile &file, JpegHeaderSegments &header)
{
    // The 29 bytes include the zero byte that ends the identifier, so the packet starts right
    // behind it.
    static const QByteArray xmpIdentifier("http://ns.adobe.com/xap/1.0/\0", 29);
    uchar marker[2];
    if (file.read(reinterpret_cast<char *>(marker), 2) != 2 || marker[0] != 0xFF || marker[1] != 0xD8)
        return false;
    // The cap bounds the work on a file with a very long run of segments; reaching it answers
    // false, and the caller turns to exiv2.
    for (int segment = 0; segment < 1024; ++segment) {
        if (file.read(reinterpret_cast<char *>(marker), 2) != 2 || marker[0] != 0xFF)
            return false;
        uchar type = marker[1];
        while (type == 0xFF) { // fill bytes before the marker
            char next = 0;
            if (!file.getChar(&next))
                return false;
            type = uchar(next);
        }
        if (type == 0xDA)
            return true; // start of scan: the metadata lies before it
        if (type == 0xD9)
            return false;
        if ((type >= 0xD0 && type <= 0xD7) || type == 0x01)
            continue; // markers without a length
        if (file.read(reinterpret_cast<char *>(marker), 2) != 2)
            return false;
        // The stored length is big-endian and counts its own two bytes: 0x00 0x10 is 16 and leaves
        // 14 to read or skip. A stored 0 or 1 becomes negative and ends the reading.
        const qint64 length = (qint64(marker[0]) << 8 | marker[1]) - 2;
        if (length < 0)
            return false;
        // Reading the body also moves the file to the next marker, so an APP1 segment with neither
        // identifier needs no seek. Once both blocks are found, further APP1 segments are skipped
        // unread.
        if (type == 0xE1 && (header.exif.isNull() || header.xmp.isNull())) {
            const QByteArray body = file.read(length);
            if (body.size() != length)
                return false;
            if (header.exif.isNull() && body.startsWith(kExifIdentifier))
                header.exif = body.mid(kExifIdentifier.size());
            else if (header.xmp.isNull() && body.startsWith(xmpIdentifier))
                header.xmp = body.mid(xmpIdentifier.size());
        } else if (!file.seek(file.pos() + length)) {
            return false;
        }
    }
    return false;
}

} // namespace

// May be called repeatedly and from several threads: call_once lets one caller do the setup while
// the others wait for it to finish.
void ExifUtil::initialize()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setHandler(routeExivLog);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::warn);
        // An exception leaving the lambda would make call_once treat the setup as not done and run
        // it again on the next call.
        try {
            Exiv2::XmpParser::initialize();
        } catch (...) {
            qCDebug(lcExif) << "the XMP parser could not be prepared";
        }
    });
}

// A failure in exiv2 does not discard the result: what was set before the exception stays, and the
// rest keeps its defaults. Bytes that exiv2 cannot open still get the XMP search, which needs no
// known image format.
PhotoMetadata ExifUtil::readMetadata(const QByteArray &bytes, bool withExifBlock, bool withWholeBlock)
{
    initialize();
    PhotoMetadata result;
    if (!bytes.isEmpty()) {
        try {
            Exiv2::Image::AutoPtr image =
                Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
            if (image.get()) {
                image->readMetadata();
                const Exiv2::ExifData &exif = image->exifData();
                takeFields(exif, result.map);
                for (const Exiv2::Exifdatum &datum : exif) {
                    if (datum.tag() == kOrientationTag && datum.groupName() == "Image" && datum.count() > 0) {
                        const long value = datum.toLong(0);
                        // EXIF defines the orientations 1 to 8; another number, such as 0 or 9,
                        // leaves the default in place.
                        if (value >= 1 && value <= 8)
                            result.orientation = int(value);
                        break;
                    }
                }
                if (withExifBlock && !exif.empty())
                    result.exifWithoutOrientation = exifBlockOf(exif, image->byteOrder(), true);
                if (withWholeBlock && !exif.empty())
                    result.exifWhole = exifBlockOf(exif, image->byteOrder(), false);
            }
        } catch (const std::exception &error) {
            qCDebug(lcExif) << "metadata not readable:" << error.what();
        } catch (...) {
            qCDebug(lcExif) << "metadata not readable";
        }
    }
    // Must come after takeFields: in the reverse order the EXIF rating would overwrite the XMP
    // one.
    applyXmpRating(bytes, result.map);
    return result;
}

ExifMap ExifUtil::getExifMap(const QByteArray &bytes)
{
    return readMetadata(bytes).map;
}

// Gives nothing only when neither way of reading succeeds. A readable photo without metadata gives
// a map whose values are all absent, so the two cases can be told apart.
std::optional<ExifMap> ExifUtil::getExifMapOfFile(const QString &path)
{
    initialize();
    // A JPEG's segments are read here, up to its image data: exiv2 would
    // also build its whole XMP model, which the rating does not need.
    QFile file(path);
    JpegHeaderSegments header;
    if (file.open(QIODevice::ReadOnly) && readJpegHeaderSegments(file, header)) {
        ExifMap map;
        if (!header.exif.isEmpty()) {
            // A damaged EXIF block does not end the reading: the map is still returned, and the
            // XMP rating is still tried.
            try {
                Exiv2::ExifData exif;
                Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte *>(header.exif.constData()),
                                          uint32_t(header.exif.size()));
                takeFields(exif, map);
            } catch (const std::exception &error) {
                qCDebug(lcExif) << "EXIF not readable:" << error.what();
            } catch (...) {
                qCDebug(lcExif) << "EXIF not readable";
            }
        }
        if (!header.xmp.isEmpty())
            applyXmpRating(header.xmp, map);
        return map;
    }
    // Reached by other formats, by a JPEG whose segments are irregular, and by a file that could
    // not be opened above.
    try {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(std::string(QFile::encodeName(path).constData()));
        if (!image.get())
            return std::nullopt;
        image->readMetadata();
        ExifMap map;
        takeFields(image->exifData(), map);
        const std::string &packet = image->xmpPacket();
        if (!packet.empty())
            applyXmpRating(QByteArray(packet.data(), qsizetype(packet.size())), map);
        return map;
    } catch (const std::exception &error) {
        qCDebug(lcExif) << "metadata not readable:" << error.what();
    } catch (...) {
        qCDebug(lcExif) << "metadata not readable";
    }
    return std::nullopt;
}

// Parses all the metadata for this one number; a caller that also needs the fields gets both from
// a single readMetadata.
int ExifUtil::readOrientation(const QByteArray &bytes)
{
    return readMetadata(bytes).orientation;
}

// Cuts the first xmpmeta element out of the bytes and streams through its XML. A rating written as
// an element wins over one written as an attribute of the first rdf:Description. The map stays as
// it was when the tags are missing, the XML is not well-formed, or it holds neither a rating
// element nor a description.
void ExifUtil::applyXmpRating(const QByteArray &bytes, ExifMap &map)
{
    static const QByteArray open("<x:xmpmeta");
    static const QByteArray close("</x:xmpmeta>");
    const qsizetype start = findIndexOf(bytes, open);
    if (start < 0)
        return;
    // Searching from the opening tag keeps an earlier, stray closing tag from being paired with
    // it. The result is where the closing tag begins, so the cut below adds its 12 bytes: from 100
    // to 400 it takes 312.
    const qsizetype end = findIndexOf(bytes, close, start);
    if (end < 0)
        return;
    // One character per byte: the rating is plain digits whatever the encoding.
    const QString text = QString::fromLatin1(bytes.mid(start, end + close.size() - start));

    QXmlStreamReader reader(text);
    // Names are then compared with their prefix as written, and a prefix without a declaration is
    // no error.
    reader.setNamespaceProcessing(false);
    std::optional<QString> ratingElement; // text content of the first xmp:Rating element
    bool inRating = false;
    int ratingDepth = 0;
    QString ratingText;
    bool hasDescription = false;
    std::optional<QString> descriptionRating;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = reader.qualifiedName();
            // Counts the elements nested in the rating: one child takes the depth from 0 to 1 and
            // back, so the end tag met at 0 is the rating's own. Text inside such children is
            // collected too.
            if (inRating) {
                ++ratingDepth;
            } else if (!ratingElement && name == QLatin1String("xmp:Rating")) {
                inRating = true;
                ratingDepth = 0;
                ratingText.clear();
            }
            // Only the first rdf:Description counts, even when it has no rating and a later one
            // does.
            if (!hasDescription && name == QLatin1String("rdf:Description")) {
                hasDescription = true;
                const QXmlStreamAttributes attributes = reader.attributes();
                if (attributes.hasAttribute(QLatin1String("xmp:Rating")))
                    descriptionRating = attributes.value(QLatin1String("xmp:Rating")).toString();
            }
        } else if (token == QXmlStreamReader::EndElement && inRating) {
            if (ratingDepth == 0) {
                inRating = false;
                ratingElement = ratingText;
            } else {
                --ratingDepth;
            }
        } else if (token == QXmlStreamReader::Characters && inRating) {
            ratingText += reader.text();
        }
    }
    // Checked once the reader has stopped, so an error behind a rating that was already found
    // discards that rating as well.
    if (reader.hasError()) {
        qCDebug(lcExif) << "XMP packet is not well-formed:" << reader.errorString();
        return;
    }
    // When the description lacks the attribute, descriptionRating is empty, and setting it clears
    // a rating that came from EXIF.
    if (ratingElement)
        map.setValue(QStringLiteral("Rating"), ratingElement);
    else if (hasDescription)
        map.setValue(QStringLiteral("Rating"), descriptionRating);
}

// A negative start counts as 0, and one beyond the end gives -1, the same answer as for a pattern
// that is not found.
qsizetype ExifUtil::findIndexOf(const QByteArray &bytes, const QByteArray &pattern, qsizetype start)
{
    if (start < 0)
        start = 0;
    if (start > bytes.size())
        return -1;
    return bytes.indexOf(pattern, start);
}

// Rewrites the EXIF form YYYY:MM:DD hh:mm:ss as YYYY-MM-DDThh:mm:ss, which Qt's ISO parser
// accepts. A text without an offset is read as local time, so the milliseconds depend on the time
// zone of the machine.
std::optional<qint64> ExifUtil::getShootingTime(const ExifMap &map)
{
    const std::optional<QString> original = map.value(QStringLiteral("DateTimeOriginal"));
    if (!original)
        return std::nullopt;
    const QStringList parts = original->split(QLatin1Char(' '));
    // Exactly one space is accepted: a second one, even at the end, makes three parts and gives
    // nothing.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    QString date = parts[0];
    date.replace(QLatin1Char(':'), QLatin1Char('-'));
    const QDateTime moment = QDateTime::fromString(date + QLatin1Char('T') + parts[1], Qt::ISODate);
    if (!moment.isValid())
        return std::nullopt;
    return moment.toMSecsSinceEpoch();
}

// An absent rating counts as 0 stars, while a text that is no whole number, such as "4.5", gives
// nothing. The number is not limited to a range, so "-1" comes back as -1.
std::optional<int> ExifUtil::getStarRating(const ExifMap &map)
{
    const std::optional<QString> rating = map.value(QStringLiteral("Rating"));
    if (!rating)
        return 0;
    bool ok = false;
    const int value = rating->trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

// Copies the JPEG with a new APP1 segment near its start and leaves the input as it was. An empty
// block returns the JPEG unchanged; a block over 65,527 bytes, or bytes that do not begin like a
// JPEG, give nothing. An EXIF segment already present is not looked for and would stay behind the
// new one.
std::optional<QByteArray> ExifUtil::embedExif(const QByteArray &jpeg, const QByteArray &exifBlock)
{
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8)
        return std::nullopt;
    if (exifBlock.isEmpty())
        return jpeg;
    if (exifBlock.size() > kMaxExifBlock)
        return std::nullopt;
    qsizetype at = 2;
    // A JFIF segment stays first.
    if (jpeg.size() >= at + 4 && uchar(jpeg[at]) == 0xFF && uchar(jpeg[at + 1]) == 0xE0) {
        // The length covers its own field but not the marker: 16 moves the insertion point from 2
        // to 2 + 2 + 16 = 20. A segment that claims to run past the end leaves it at 2.
        const qsizetype length = (qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3]);
        if (at + 2 + length <= jpeg.size())
            at += 2 + length;
    }
    // Counts the length field, the identifier and the block, but not the marker: 100 bytes of EXIF
    // give 2 + 6 + 100 = 108, stored as 0x00 0x6C. The size check above keeps the sum at 65,535 or
    // less, the most two bytes can hold.
    const qsizetype segmentLength = 2 + kExifIdentifier.size() + exifBlock.size();
    QByteArray out;
    out.reserve(jpeg.size() + 2 + segmentLength);
    out.append(jpeg.constData(), at);
    out.append(char(0xFF));
    out.append(char(0xE1));
    out.append(char((segmentLength >> 8) & 0xFF));
    out.append(char(segmentLength & 0xFF));
    out.append(kExifIdentifier);
    out.append(exifBlock);
    out.append(jpeg.constData() + at, jpeg.size() - at);
    return out;
}

} // namespace vantrel
