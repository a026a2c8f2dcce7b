#include "support/photo_fixtures.h"

#include <QBuffer>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <random>

namespace vantrel::test {

ExifEntry ExifEntry::ascii(Directory d, uint16_t tag, const QByteArray &text)
{
    ExifEntry e;
    e.directory = d;
    e.tag = tag;
    e.type = 2;
    e.text = text;
    return e;
}

ExifEntry ExifEntry::shorts(Directory d, uint16_t tag, std::vector<int64_t> values)
{
    ExifEntry e;
    e.directory = d;
    e.tag = tag;
    e.type = 3;
    e.numbers = std::move(values);
    return e;
}

ExifEntry ExifEntry::longs(Directory d, uint16_t tag, std::vector<int64_t> values)
{
    ExifEntry e = shorts(d, tag, std::move(values));
    e.type = 4;
    return e;
}

ExifEntry ExifEntry::rational(Directory d, uint16_t tag, std::vector<int64_t> pairs, bool isSigned)
{
    ExifEntry e = shorts(d, tag, std::move(pairs));
    e.type = isSigned ? 10 : 5;
    return e;
}

namespace {

class Writer
{
public:
    explicit Writer(bool bigEndian) : _big(bigEndian) {}
    void u16(QByteArray &out, uint32_t v) const
    {
        if (_big) {
            out.append(char((v >> 8) & 0xff));
            out.append(char(v & 0xff));
        } else {
            out.append(char(v & 0xff));
            out.append(char((v >> 8) & 0xff));
        }
    }
    void u32(QByteArray &out, uint32_t v) const
    {
        if (_big) {
            u16(out, v >> 16);
            u16(out, v & 0xffff);
        } else {
            u16(out, v & 0xffff);
            u16(out, v >> 16);
        }
    }
    void put32(QByteArray &out, qsizetype at, uint32_t v) const
    {
        QByteArray b;
        u32(b, v);
        out.replace(at, 4, b);
    }

private:
    bool _big;
};

QByteArray valueBytes(const ExifEntry &e, const Writer &w, uint32_t &count)
{
    QByteArray v;
    switch (e.type) {
    case 2:
        v = e.text;
        v.append('\0');
        count = uint32_t(v.size());
        break;
    case 3:
        for (int64_t n : e.numbers)
            w.u16(v, uint32_t(n));
        count = uint32_t(e.numbers.size());
        break;
    case 4:
        for (int64_t n : e.numbers)
            w.u32(v, uint32_t(n));
        count = uint32_t(e.numbers.size());
        break;
    default:
        for (int64_t n : e.numbers)
            w.u32(v, uint32_t(int32_t(n)));
        count = uint32_t(e.numbers.size() / 2);
        break;
    }
    return v;
}

// Writes one IFD at the end of out; answers the position of its "next IFD"
// field and, when pointerTag is given, the position of that entry's value.
void writeIfd(QByteArray &out, const Writer &w, std::vector<ExifEntry> entries, uint16_t pointerTag,
              qsizetype *pointerValueAt)
{
    if (pointerTag)
        entries.push_back(ExifEntry::longs(ExifEntry::Image, pointerTag, {0}));
    std::sort(entries.begin(), entries.end(), [](const ExifEntry &a, const ExifEntry &b) { return a.tag < b.tag; });
    const qsizetype start = out.size();
    const qsizetype dataStart = start + 2 + qsizetype(entries.size()) * 12 + 4;
    QByteArray data;
    w.u16(out, uint32_t(entries.size()));
    for (const ExifEntry &e : entries) {
        uint32_t count = 0;
        QByteArray v = valueBytes(e, w, count);
        w.u16(out, e.tag);
        w.u16(out, e.type);
        w.u32(out, count);
        if (e.tag == pointerTag && pointerValueAt)
            *pointerValueAt = out.size();
        if (v.size() <= 4) {
            v.append(QByteArray(4 - v.size(), '\0'));
            out.append(v);
        } else {
            w.u32(out, uint32_t(dataStart + data.size()));
            data.append(v);
            if (data.size() % 2)
                data.append('\0');
        }
    }
    w.u32(out, 0); // no next IFD
    out.append(data);
}

QByteArray segment(uchar marker, const QByteArray &payload)
{
    QByteArray s;
    s.append(char(0xFF));
    s.append(char(marker));
    const qsizetype length = payload.size() + 2;
    s.append(char((length >> 8) & 0xff));
    s.append(char(length & 0xff));
    s.append(payload);
    return s;
}

QByteArray insertAfterSoi(const QByteArray &jpeg, const QByteArray &segmentBytes)
{
    QByteArray out = jpeg.left(2);
    out.append(segmentBytes);
    out.append(jpeg.mid(2));
    return out;
}

} // namespace

QByteArray tiffBlock(const std::vector<ExifEntry> &entries, bool bigEndian)
{
    Writer w(bigEndian);
    std::vector<ExifEntry> image;
    std::vector<ExifEntry> photo;
    for (const ExifEntry &e : entries)
        (e.directory == ExifEntry::Image ? image : photo).push_back(e);
    QByteArray out(bigEndian ? "MM" : "II");
    w.u16(out, 42);
    w.u32(out, 8);
    qsizetype pointerAt = -1;
    writeIfd(out, w, image, photo.empty() ? 0 : 0x8769, &pointerAt);
    if (!photo.empty()) {
        w.put32(out, pointerAt, uint32_t(out.size()));
        writeIfd(out, w, photo, 0, nullptr);
    }
    return out;
}

QByteArray withExif(const QByteArray &jpeg, const std::vector<ExifEntry> &entries, bool bigEndian)
{
    QByteArray payload("Exif\0\0", 6);
    payload.append(tiffBlock(entries, bigEndian));
    return insertAfterSoi(jpeg, segment(0xE1, payload));
}

QByteArray withXmp(const QByteArray &jpeg, const QByteArray &packet)
{
    QByteArray payload("http://ns.adobe.com/xap/1.0/");
    payload.append('\0');
    payload.append(packet);
    return insertAfterSoi(jpeg, segment(0xE1, payload));
}

QByteArray paddedTo(const QByteArray &jpeg, qsizetype length)
{
    QByteArray out = jpeg;
    while (out.size() < length) {
        const qsizetype missing = length - out.size();
        // A comment segment adds its payload plus 4 bytes; at most 65,533 of payload.
        qsizetype payload = std::min<qsizetype>(missing - 4, 60000);
        if (missing - 4 - payload > 0 && missing - 4 - payload < 4)
            payload -= 4;
        out = insertAfterSoi(out, segment(0xFE, QByteArray(std::max<qsizetype>(payload, 0), 'p')));
    }
    return out;
}

QImage noisyImage(int width, int height, uint32_t seed)
{
    QImage image(width, height, QImage::Format_RGB888);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            const uint32_t r = random();
            uchar *p = line + 3 * x;
            if (y < height / 2 && x < width / 2) {
                p[0] = uchar(230 + (r & 7));
                p[1] = uchar(r >> 8 & 7);
                p[2] = uchar(r >> 16 & 7);
            } else if (y < height / 2) {
                p[0] = uchar(r & 7);
                p[1] = uchar(230 + (r >> 8 & 7));
                p[2] = uchar(r >> 16 & 7);
            } else {
                p[0] = uchar(r);
                p[1] = uchar(r >> 8);
                p[2] = uchar(r >> 16);
            }
        }
    }
    return image;
}

QByteArray encodeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", quality);
    return bytes;
}

QByteArray encodePng(const QImage &image, int qtQuality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG", qtQuality);
    return bytes;
}

JpegFrame readFrame(const QByteArray &jpeg)
{
    JpegFrame frame;
    qsizetype at = 2;
    while (at + 4 <= jpeg.size()) {
        if (uchar(jpeg[at]) != 0xFF)
            return frame;
        const uchar marker = uchar(jpeg[at + 1]);
        const qsizetype length = (qsizetype(uchar(jpeg[at + 2])) << 8) | uchar(jpeg[at + 3]);
        if (marker >= 0xC0 && marker <= 0xC2) {
            const char *p = jpeg.constData() + at + 4;
            frame.height = (uchar(p[1]) << 8) | uchar(p[2]);
            frame.width = (uchar(p[3]) << 8) | uchar(p[4]);
            const int components = uchar(p[5]);
            for (int i = 0; i < components; ++i)
                frame.sampling.push_back(uchar(p[6 + 3 * i + 1]));
            return frame;
        }
        at += 2 + length;
    }
    return frame;
}

PngStream readPngStream(const QByteArray &png)
{
    PngStream stream;
    QByteArray idat;
    int channels = 0;
    qsizetype at = 8;
    while (at + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + at);
        const QByteArray type = png.mid(at + 4, 4);
        const QByteArray body = png.mid(at + 8, qsizetype(length));
        if (type == "IHDR" && body.size() >= 13) {
            stream.width = int(qFromBigEndian<quint32>(body.constData()));
            stream.height = int(qFromBigEndian<quint32>(body.constData() + 4));
            const int colorType = uchar(body[9]);
            channels = colorType == 0 ? 1 : colorType == 4 ? 2 : colorType == 2 ? 3 : colorType == 6 ? 4 : 1;
        } else if (type == "IDAT") {
            idat.append(body);
        }
        at += 12 + qsizetype(length);
    }
    if (idat.size() < 2 || stream.width <= 0 || stream.height <= 0)
        return stream;
    const qsizetype rowBytes = qsizetype(stream.width) * channels + 1;
    // qUncompress wants the expected length in front of the zlib stream.
    QByteArray sized(4, '\0');
    qToBigEndian<quint32>(quint32(rowBytes * stream.height), sized.data());
    const QByteArray raw = qUncompress(sized + idat);
    if (raw.size() != rowBytes * stream.height)
        return stream;
    stream.level = (uchar(idat[1]) >> 6) & 3;
    for (int y = 0; y < stream.height; ++y)
        stream.rowFilters.push_back(uchar(raw[y * rowBytes]));
    return stream;
}

QRgb meanColor(const QImage &image, const QRect &rect)
{
    qint64 r = 0, g = 0, b = 0, n = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
            ++n;
        }
    }
    return n ? qRgb(int(r / n), int(g / n), int(b / n)) : 0;
}

} // namespace vantrel::test
