// Photo preparation benchmark: how fast photos are made ready for upload,
// against libvips and ImageMagick doing the same job.
//
// 40 photos of 6000 x 4000 (noisy, 8 to 12 MB, every fourth stored turned
// with EXIF orientation 6) are generated into a temporary folder. Each is
// prepared at quality 90 with a limit of 2,000,000 pixels on all cores;
// then vipsthumbnail and ImageMagick's convert make the same pixel size at
// the same quality with the same number of parallel jobs (one thread each).
// Last, the photos are prepared again with 10 in flight, for the peak memory.
//
// Needs (Debian): apt-get install libvips-tools imagemagick
// Build without sanitizers:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF
//   cmake --build build-bench --target prepare_bench && build-bench/bench/prepare_bench [photos]
#include "utils/image/exif_util.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"
#include "utils/image/photo_prepare.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent>

#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

using namespace vantrel;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kQuality = 90;
constexpr qint64 kMaxPixels = 2000000;

struct Photo
{
    QString path;
    qint64 size = 0;
    int orientation = 1;
};

// A TIFF block (little-endian) with IFD0 holding Make and Orientation.
QByteArray exifBlock(int orientation)
{
    QByteArray tiff("II*\0\x08\0\0\0", 8);
    auto u16 = [&](uint16_t v) { tiff.append(char(v & 0xff)).append(char(v >> 8)); };
    auto u32 = [&](uint32_t v) { u16(uint16_t(v & 0xffff)); u16(uint16_t(v >> 16)); };
    const QByteArray make("BenchCam\0", 9);
    u16(2);
    u16(0x010f); u16(2); u32(uint32_t(make.size())); u32(8 + 2 + 2 * 12 + 4); // Make, value after the IFD
    u16(0x0112); u16(3); u32(1); u16(uint16_t(orientation)); u16(0);          // Orientation
    u32(0);
    tiff.append(make);
    return tiff;
}

// Smooth light with sensor-like noise; amplitude 8 to 10 gives 8 to 12 MB at quality 92.
DecodedImage noisyPhoto(uint32_t seed, int amplitude)
{
    DecodedImage image;
    image.width = kWidth;
    image.height = kHeight;
    image.channels = 3;
    image.pixels = QByteArray(qsizetype(kWidth) * kHeight * 3, Qt::Uninitialized);
    uint32_t state = seed * 2654435761u + 1;
    const uint32_t span = uint32_t(2 * amplitude + 1);
    auto *p = reinterpret_cast<uint8_t *>(image.pixels.data());
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int base = 60 + (x * 120) / kWidth + (y * 60) / kHeight;
            const int noise = int(state % span) - amplitude;
            *p++ = uint8_t(std::clamp(base + noise, 0, 255));
            *p++ = uint8_t(std::clamp(base / 2 + 40 + int((state >> 8) % span) - amplitude, 0, 255));
            *p++ = uint8_t(std::clamp(200 - base / 2 + int((state >> 16) % span) - amplitude, 0, 255));
        }
    }
    return image;
}

QList<Photo> generate(const QString &folder, int count)
{
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes << i;
    return QtConcurrent::blockingMapped(indexes, [folder](int i) {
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

QSize targetOf(const Photo &photo)
{
    return ImageScaler::limitedSize(ImageScaler::orientedSize(QSize(kWidth, kHeight), photo.orientation), kMaxPixels);
}

// Prepares every photo with jobs threads; answers photos per second.
double runOurs(const QList<Photo> &photos, int jobs, bool *allExact)
{
    QThreadPool pool;
    pool.setMaxThreadCount(jobs);
    QElapsedTimer timer;
    timer.start();
    const QList<bool> exact = QtConcurrent::blockingMapped(&pool, photos, [](const Photo &photo) {
        PhotoPrepare::Request request{photo.path, QFileInfo(photo.path).fileName(), photo.size, kQuality, kMaxPixels};
        const std::optional<ImageFile> file = PhotoPrepare::compressImage(request);
        return file && QSize(file->width, file->height) == targetOf(photo) && file->length < photo.size;
    });
    const double seconds = timer.nsecsElapsed() / 1e9;
    *allExact = !exact.contains(false);
    return photos.size() / seconds;
}

// Runs one command per photo, jobs at a time; answers photos per second, or 0 when a command failed.
double runTool(const QList<Photo> &photos, int jobs, const std::function<QStringList(const Photo &, const QString &)> &args,
               const QString &program, const QString &outFolder, const QProcessEnvironment &env)
{
    QElapsedTimer timer;
    timer.start();
    int next = 0;
    int running = 0;
    bool failed = false;
    QList<QProcess *> processes;
    QEventLoop loop;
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
                if (code != 0 || status != QProcess::NormalExit)
                    failed = true;
                process->deleteLater();
                --running;
                startMore();
                if (running == 0 && next >= photos.size())
                    loop.quit();
            });
            process->start(program, args(photo, out));
        }
    };
    startMore();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    return failed ? 0.0 : photos.size() / seconds;
}

qint64 peakResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6));
    }
    return -1;
}

void resetPeakResident()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

QString findTool(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isExecutable())
            return candidate;
        const QString found = QStandardPaths::findExecutable(candidate);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ExifUtil::initialize();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    const int jobs = QThread::idealThreadCount();
    QTemporaryDir dir;
    const QString outFolder = dir.filePath("out");
    QDir().mkpath(outFolder);

    std::printf("generating %d photos of %dx%d ...\n", count, kWidth, kHeight);
    const QList<Photo> photos = generate(dir.path(), count);
    qint64 smallest = photos.first().size, largest = smallest;
    for (const Photo &p : photos) {
        smallest = std::min(smallest, p.size);
        largest = std::max(largest, p.size);
    }
    std::printf("photos: %.1f to %.1f MB; quality %d, limit %lld pixels, %d parallel jobs\n", smallest / 1e6,
                largest / 1e6, kQuality, static_cast<long long>(kMaxPixels), jobs);

    bool exact = false;
    runOurs(photos.mid(0, std::min<qsizetype>(jobs, photos.size())), jobs, &exact); // warm the file cache and the pool
    const double ours = runOurs(photos, jobs, &exact);
    std::printf("prepare:     %6.2f photos/s%s\n", ours, exact ? "" : "  (SIZE MISMATCH)");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VIPS_CONCURRENCY", "1");
    env.insert("MAGICK_THREAD_LIMIT", "1");
    env.insert("OMP_NUM_THREADS", "1");

    double vips = 0;
    const QString vipsthumbnail = findTool({"/usr/bin/vipsthumbnail", "vipsthumbnail"});
    if (vipsthumbnail.isEmpty()) {
        std::printf("vipsthumbnail: not installed (apt-get install libvips-tools)\n");
    } else {
        vips = runTool(photos, jobs, [](const Photo &photo, const QString &out) {
            const QSize t = targetOf(photo);
            return QStringList{photo.path, "--size", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                               "-o", out + QStringLiteral("[Q=%1,strip]").arg(kQuality)};
        }, vipsthumbnail, outFolder, env);
        std::printf("vipsthumbnail: %6.2f photos/s\n", vips);
    }

    double magick = 0;
    // The real convert: a wrapper of the same name elsewhere on the path is skipped.
    const QString convert = findTool({"/usr/bin/convert", "/usr/bin/convert-im6.q16", "convert"});
    if (convert.isEmpty()) {
        std::printf("convert: not installed (apt-get install imagemagick)\n");
    } else {
        magick = runTool(photos, jobs, [](const Photo &photo, const QString &out) {
            const QSize t = targetOf(photo);
            return QStringList{photo.path, "-auto-orient", "-resize", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                               "-quality", QString::number(kQuality), out};
        }, convert, outFolder, env);
        std::printf("convert:     %6.2f photos/s\n", magick);
    }

    resetPeakResident();
    const qint64 before = peakResidentKiB();
    runOurs(photos, 10, &exact);
    const qint64 peak = peakResidentKiB();
    std::printf("peak memory, 10 in flight: %.0f MB (%.0f MB above the resting process)\n", peak / 1024.0,
                (peak - before) / 1024.0);

    if (magick > 0)
        std::printf("prepare vs convert: %.2f\n", ours / magick);
    if (vips > 0)
        std::printf("prepare vs vips: %.2f\n", ours / vips);
    else
        std::printf("prepare vs vips: n/a\n");
    return 0;
}
