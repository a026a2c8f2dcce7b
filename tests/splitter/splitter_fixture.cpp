/*
 * Makes photo records for the splitter tests and writes small real JPEG files, with an EXIF date
 * on request. The date goes into a little-endian TIFF block that is put together by hand, wrapped
 * in an APP1 segment and spliced into the encoded image. The offsets in that block are fixed
 * numbers, so adding an entry means working them out again.
 */
#include "splitter_fixture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>

namespace vantrel::test {

namespace {

void splitterPut16(QByteArray &out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

void splitterPut32(QByteArray &out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

} // namespace

PhotoItemPtr splitterPhoto(const QString &name, std::optional<qint64> time, const QString &path)
{
    auto photo = std::make_shared<PhotoItem>();
    photo->name = name;
    photo->path = path.isEmpty() ? QStringLiteral("/photos/") + name : path;
    photo->time = time;
    photo->rating = 0;
    return photo;
}

bool splitterWriteJpeg(const QString &path, const std::optional<QString> &dateTimeOriginal, int shade)
{
    QImage image(48, 32, QImage::Format_RGB32);
    image.fill(QColor(shade, 255 - shade, 90));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "JPG", 85))
        return false;
    if (dateTimeOriginal) {
        // The closing zero byte is part of an EXIF text and is counted in its length: "2023:05:01
        // 10:20:30" has 19 characters and is stored as 20.
        const QByteArray text = dateTimeOriginal->toLatin1() + '\0';
        QByteArray tiff("II*\0", 4);
        splitterPut32(tiff, 8);
        splitterPut16(tiff, 1);        // IFD0: the EXIF pointer
        splitterPut16(tiff, 0x8769);
        splitterPut16(tiff, 4);
        splitterPut32(tiff, 1);
        // Offset of the EXIF directory from the start of the TIFF block: 8 bytes of header, 2 for
        // the entry count, 12 for the entry and 4 for the next-directory link make 26.
        splitterPut32(tiff, 26);
        splitterPut32(tiff, 0);
        splitterPut16(tiff, 1);        // EXIF IFD: DateTimeOriginal
        splitterPut16(tiff, 0x9003);
        splitterPut16(tiff, 2);
        splitterPut32(tiff, quint32(text.size()));
        // The text follows the second directory, which takes another 2 + 12 + 4 bytes: 26 + 18 =
        // 44.
        splitterPut32(tiff, 44);
        splitterPut32(tiff, 0);
        tiff.append(text);
        QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray segment("\xFF\xE1", 2);
        // The segment length counts its own two bytes, hence the 2 added, and is written high byte
        // first, unlike the little-endian block inside.
        segment.append(char((app1.size() + 2) >> 8));
        segment.append(char((app1.size() + 2) & 0xFF));
        segment.append(app1);
        // Position 2 lies just behind the two-byte marker that starts a JPEG, so the segment comes
        // before the others.
        jpeg.insert(2, segment);
    }
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(jpeg) == jpeg.size();
}

bool splitterWait(const std::function<bool()> &done, int timeoutMs)
{
    return test::waitUntil(done, timeoutMs);
}

} // namespace vantrel::test
