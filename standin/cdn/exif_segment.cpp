/*
 * Writes metadata as a big-endian TIFF block and splices it into a finished JPEG. tiffBlock reads
 * the JSON fields into two lists of entries, and directory lays each list out as fixed 12-byte
 * records followed by the values that do not fit in them. Offsets count from the start of the
 * block, so each directory has to be told where it will stand. embed then wraps the block in a
 * segment near the start of the JPEG.
 */
#include "cdn/exif_segment.h"

#include <QtEndian>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace vantrel::standin {

namespace {

// These are the TIFF type codes and are written to the file as they are, so the values are fixed.
enum Type : quint16 { Ascii = 2, Short = 3, Long = 4, Rational = 5, Undefined = 7 };

// The count is in units of the type, not in bytes: a Rational with count 1 has a value of 8 bytes.
struct Entry
{
    quint16 tag;
    quint16 type;
    quint32 count;
    QByteArray value; // big-endian
};

QByteArray be16(quint16 v)
{
    QByteArray b(2, '\0');
    qToBigEndian(v, b.data());
    return b;
}

QByteArray be32(quint32 v)
{
    QByteArray b(4, '\0');
    qToBigEndian(v, b.data());
    return b;
}

// The count includes the closing NUL: "ABC" gives 4 bytes and fits in the record, "ABCD" gives 5
// and moves to the data area.
Entry ascii(quint16 tag, const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\0';
    return {tag, Ascii, quint32(bytes.size()), bytes};
}

// "1/200", "2.8" or "200" as a fraction; nothing for anything else.
std::optional<std::pair<quint32, quint32>> fraction(const QString &text)
{
    bool ok = false, ok2 = false;
    // A slash in first place is not taken as a fraction; the text then fails as a plain number
    // below. A zero denominator is refused here.
    if (const qsizetype slash = text.indexOf(QLatin1Char('/')); slash > 0) {
        const quint32 n = text.left(slash).toUInt(&ok), d = text.mid(slash + 1).toUInt(&ok2);
        return ok && ok2 && d ? std::optional(std::pair(n, d)) : std::nullopt;
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const qsizetype decimals = point < 0 ? 0 : text.size() - point - 1;
    if (decimals > 6)
        return std::nullopt;
    // The point is dropped and the decimals become the denominator: "2.8" gives 28/10 and "200"
    // gives 200/1. An empty text fails in toUInt, which is how a missing field is left out.
    QString digits = text;
    digits.remove(QLatin1Char('.'));
    const quint32 n = digits.toUInt(&ok);
    quint32 d = 1;
    for (qsizetype i = 0; i < decimals; ++i)
        d *= 10;
    return ok ? std::optional(std::pair(n, d)) : std::nullopt;
}

// One directory at offset `at` of the block, values of more than four bytes
// after it; answers its bytes.
QByteArray directory(const std::vector<Entry> &entries, quint32 at)
{
    QByteArray head = be16(quint16(entries.size()));
    QByteArray data;
    // Two bytes of entry count, 12 per entry and 4 for the link to a next directory: two entries
    // at offset 8 put the data at 8 + 2 + 24 + 4 = 38.
    const quint32 dataStart = at + 2 + 12 * quint32(entries.size()) + 4;
    for (const Entry &e : entries) {
        head += be16(e.tag) + be16(e.type) + be32(e.count);
        if (e.value.size() <= 4) {
            head += e.value + QByteArray(4 - e.value.size(), '\0');
        } else {
            head += be32(dataStart + quint32(data.size()));
            data += e.value;
            // Padding keeps the next value on an even offset, as TIFF asks.
            if (data.size() % 2)
                data += '\0';
        }
    }
    return head + be32(0) + data;
}

} // namespace

QByteArray ExifSegment::tiffBlock(const QString &exifJson, QSize pixelSize)
{
    // With exceptions turned off, text that does not parse becomes a discarded value, which is no
    // object and so gives an empty block.
    const auto json = nlohmann::json::parse(exifJson.toStdString(), nullptr, false);
    if (!json.is_object())
        return {};
    const auto text = [&](const char *key) {
        const auto it = json.find(key);
        return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()).trimmed() : QString();
    };

    struct Field
    {
        quint16 tag;
        const char *key;
    };
    static constexpr Field kTexts[] = {{0x010f, "Make"}, {0x0110, "Model"}};
    static constexpr Field kFractions[] = {{0x829a, "ExposureTime"}, {0x829d, "FNumber"}};

    // TIFF wants the entries of a directory in ascending tag order. Nothing sorts them later, so
    // the order of these pushes, here and for the second list, is the order in the file.
    std::vector<Entry> image;
    for (const Field &f : kTexts)
        if (const QString value = text(f.key); !value.isEmpty())
            image.push_back(ascii(f.tag, value));
    image.push_back({0x0112, Short, 1, be16(1)}); // orientation: upright
    if (const QString value = text("Software"); !value.isEmpty())
        image.push_back(ascii(0x0131, value));

    std::vector<Entry> photo;
    bool ok = false;
    if (const quint16 rating = text("Rating").toUShort(&ok); ok && rating <= 5)
        photo.push_back({0x4746, Short, 1, be16(rating)});
    for (const Field &field : kFractions)
        if (const auto f = fraction(text(field.key)))
            photo.push_back({field.tag, Rational, 1, be32(f->first) + be32(f->second)});
    if (const quint16 iso = text("ISOSpeedRatings").toUShort(&ok); ok)
        photo.push_back({0x8827, Short, 1, be16(iso)});
    photo.push_back({0x9000, Undefined, 4, QByteArrayLiteral("0232")});
    // Only the length is tested: "2024:05:01 10:00:00" has 19 characters.
    if (const QString value = text("DateTimeOriginal"); value.size() == 19)
        photo.push_back(ascii(0x9003, value));
    if (pixelSize.isValid()) {
        photo.push_back({0xa002, Long, 1, be32(quint32(pixelSize.width()))});
        photo.push_back({0xa003, Long, 1, be32(quint32(pixelSize.height()))});
    }
    if (image.size() == 1 && photo.size() <= 3)
        return {}; // orientation, version and size only: nothing worth a segment

    // IFD0 at 8 points at the EXIF directory, which follows it.
    image.push_back({0x8769, Long, 1, be32(0)});
    const quint32 imageAt = 8;
    // The pointer entry is already in the list with a zero, so the measured length is final; its
    // value fits in the record, and filling it in moves nothing. With only orientation and pointer
    // the length is 30 and photoAt is 38. The pointer must stay the last entry, because back() is
    // what gets patched.
    const quint32 photoAt = imageAt + quint32(directory(image, imageAt).size());
    image.back().value = be32(photoAt);
    return QByteArrayLiteral("MM") + be16(42) + be32(imageAt) + directory(image, imageAt) + directory(photo, photoAt);
}

QByteArray ExifSegment::embed(const QByteArray &jpeg, const QByteArray &tiffBlock)
{
    // The length is given because the text contains NULs, at which a plain C string would end.
    static const QByteArray identifier("Exif\0\0", 6);
    // The length field counts itself but not the marker, and has 16 bits. A block too long for it
    // leaves the JPEG unchanged.
    const qsizetype segmentLength = 2 + identifier.size() + tiffBlock.size();
    if (jpeg.size() < 4 || uchar(jpeg[0]) != 0xFF || uchar(jpeg[1]) != 0xD8 || tiffBlock.isEmpty()
        || segmentLength > 0xFFFF)
        return jpeg;
    qsizetype at = 2;
    if (uchar(jpeg[2]) == 0xFF && uchar(jpeg[3]) == 0xE0 && jpeg.size() >= 6) {
        // This length also counts its own two bytes, so the marker's two are added: a length of 16
        // moves the insertion point from 2 to 20. If it would run past the end, the segment goes
        // right after the start marker.
        const qsizetype length = (qsizetype(uchar(jpeg[4])) << 8) | uchar(jpeg[5]);
        if (at + 2 + length <= jpeg.size())
            at += 2 + length;
    }
    return jpeg.left(at) + QByteArrayLiteral("\xFF\xE1") + be16(quint16(segmentLength)) + identifier + tiffBlock
           + jpeg.mid(at);
}

} // namespace vantrel::standin
