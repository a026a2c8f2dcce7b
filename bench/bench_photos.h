/*
 * Writes the input photos and times command-line programs over them. generatePhotos() runs
 * noisyPhoto(), the JPEG encoder and exifBlock() for each photo on the thread pool, and its list
 * is what runTool() takes, along with a program and environment such as findTool() and
 * singleThreaded() give. For a memory figure, call resetPeakResident() before the measured work
 * and peakResidentKiB() after it; both concern this process, not the tools it starts.
 */
#pragma once

// What the photo benchmarks share: the generator of camera-like photos (24
// megapixels of smooth light with sensor noise, every fourth stored turned
// with EXIF orientation 6), the runner of outside tools with a number of
// parallel jobs, and the process's peak memory.
#include "bench_frames.h"
#include "utils/image/exif_util.h"
#include "utils/image/jpeg_codec.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtConcurrent>

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>

namespace vantrel::bench {

constexpr int kPhotoWidth = 6000;
constexpr int kPhotoHeight = 4000;

struct Photo
{
    QString path;
    qint64 size = 0;
    int orientation = 1;
};

// A TIFF block (little-endian) with IFD0 holding Make and Orientation.
inline QByteArray exifBlock(int orientation)
{
    // The length is given because the header holds zero bytes, which would otherwise end the
    // literal early.
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint16_t v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xffff)); u16(uint16_t(v >> 16)); };
    const QByteArray make("BenchCam\0", 9);
    u16(2);
    // A value of more than 4 bytes is stored by offset: 8 header + 2 count + 2 * 12 entries + 4
    // next-IFD = 38, where the 9 bytes of make are appended. Adding an entry moves this offset and
    // the count above.
    u16(0x010f); u16(2); u32(uint32_t(make.size())); u32(8 + 2 + 2 * 12 + 4); // Make, value after the IFD
    // A 2-byte value sits in the entry itself, padded to 4 bytes by the last zero.
    u16(0x0112); u16(3); u32(1); u16(uint16_t(orientation)); u16(0);          // Orientation
    u32(0);
    tiff.append(make);
    return tiff;
}

// Smooth light with sensor-like noise; amplitude 8 to 10 gives 8 to 12 MB at quality 92.
inline DecodedImage noisyPhoto(uint32_t seed, int amplitude)
{
    DecodedImage image;
    image.width = kPhotoWidth;
    image.height = kPhotoHeight;
    image.channels = 3;
    // 6000 * 4000 * 3 = 72,000,000 bytes, left unset because the loop writes every one.
    image.pixels = QByteArray(qsizetype(kPhotoWidth) * kPhotoHeight * 3, Qt::Uninitialized);
    // The same seed gives the same picture. The + 1 keeps seed 0 from giving state 0, which the
    // xorshift steps below could never leave.
    uint32_t state = seed * 2654435761u + 1;
    const uint32_t span = uint32_t(2 * amplitude + 1);
    auto *p = reinterpret_cast<uint8_t *>(image.pixels.data());
    for (int y = 0; y < kPhotoHeight; ++y) {
        for (int x = 0; x < kPhotoWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            // Runs from 60 at the top left to 60 + 119 + 59 = 238 at the bottom right. The three
            // channels take their noise from different bits of one state, so their grain differs.
            const int base = 60 + (x * 120) / kPhotoWidth + (y * 60) / kPhotoHeight;
            const int noise = int(state % span) - amplitude;
            *p++ = uint8_t(std::clamp(base + noise, 0, 255));
            *p++ = uint8_t(std::clamp(base / 2 + 40 + int((state >> 8) % span) - amplitude, 0, 255));
            *p++ = uint8_t(std::clamp(200 - base / 2 + int((state >> 16) % span) - amplitude, 0, 255));
        }
    }
    return image;
}

inline QList<Photo> generatePhotos(const QString &folder, int count)
{
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes << i;
    // Blocks until all photos are written and keeps the order of the indexes. Each job holds its
    // own raw picture, so memory use grows with the number of pool threads.
    return QtConcurrent::blockingMapped(indexes, [folder](int i) {
        // Of 10 photos, 0, 4 and 8 are tagged 6. Only the tag differs; the pixels are not turned.
        const int orientation = i % 4 == 0 ? 6 : 1;
        const QByteArray jpeg = *JpegCodec::encode(noisyPhoto(uint32_t(i + 1), 8 + i % 3), 92);
        const QByteArray bytes = *ExifUtil::embedExif(jpeg, exifBlock(orientation));
        Photo photo{QDir(folder).filePath(QStringLiteral("photo_%1.jpg").arg(i, 2, 10, QLatin1Char('0'))),
                    bytes.size(), orientation};
        QFile file(photo.path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return photo;
    });
}

// Runs one command per photo, jobs at a time; answers photos per second, or 0 when a command failed.
inline double runTool(const QList<Photo> &photos, int jobs,
                      const std::function<QStringList(const Photo &, const QString &)> &args, const QString &program,
                      const QString &outFolder, const QProcessEnvironment &env)
{
    QElapsedTimer timer;
    timer.start();
    int next = 0;
    int running = 0;
    bool failed = false;
    QEventLoop loop;
    // Fills the free job slots, first here and then from each finished process. Capturing by
    // reference works because loop.exec() keeps this frame alive while the handlers run.
    std::function<void()> startMore = [&] {
        while (running < jobs && next < photos.size()) {
            const Photo &photo = photos[next];
            const QString out = QDir(outFolder).filePath(QStringLiteral("out_%1.jpg").arg(next));
            ++next;
            ++running;
            auto *process = new QProcess;
            process->setProcessEnvironment(env);
            process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QObject::connect(process, &QProcess::finished, &loop, [&, process](int code, QProcess::ExitStatus status) {
                // A failure does not stop the run: the remaining photos are still processed, and
                // only the result becomes 0.
                if (code != 0 || status != QProcess::NormalExit)
                    failed = true;
                process->deleteLater();
                --running;
                startMore();
                // Checked after startMore(), which may have raised running again; the loop ends
                // once nothing runs and nothing is left to start.
                if (running == 0 && next >= photos.size())
                    loop.quit();
            });
            process->start(program, args(photo, out));
        }
    };
    startMore();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    // Wall time over the whole batch, process start-up included: 40 photos in 8 s give 5.0.
    return failed ? 0.0 : photos.size() / seconds;
}

inline qint64 peakResidentKiB()
{
    return statusKb("VmHWM:");
}

inline void resetPeakResident()
{
    // Returns freed heap pages to the system first, so that the peak restarts from a lower
    // resident size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

inline QString findTool(const QStringList &candidates)
{
    // Earlier candidates win. Each is tried as a path as it stands, then by name on PATH; an empty
    // string means none was found.
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

// The environment for outside tools: one thread each, as every job of ours.
inline QProcessEnvironment singleThreaded()
{
    // A copy of this process's environment with three values replaced, so the parallelism measured
    // comes from runTool()'s jobs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIPS_CONCURRENCY", "1");
    env.insert("MAGICK_THREAD_LIMIT", "1");
    env.insert("OMP_NUM_THREADS", "1");
    return env;
}

} // namespace vantrel::bench
