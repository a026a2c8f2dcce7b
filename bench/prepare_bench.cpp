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
#include "bench_photos.h"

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

constexpr int kWidth = bench::kPhotoWidth;
constexpr int kHeight = bench::kPhotoHeight;
constexpr int kQuality = 90;
constexpr qint64 kMaxPixels = 2000000;

using bench::Photo;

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
    const QList<Photo> photos = bench::generatePhotos(dir.path(), count);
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

    const QProcessEnvironment env = bench::singleThreaded();

    double vips = 0;
    const QString vipsthumbnail = bench::findTool({"/usr/bin/vipsthumbnail", "vipsthumbnail"});
    if (vipsthumbnail.isEmpty()) {
        std::printf("vipsthumbnail: not installed (apt-get install libvips-tools)\n");
    } else {
        vips = bench::runTool(photos, jobs, [](const Photo &photo, const QString &out) {
            const QSize t = targetOf(photo);
            return QStringList{photo.path, "--size", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                               "-o", out + QStringLiteral("[Q=%1,strip]").arg(kQuality)};
        }, vipsthumbnail, outFolder, env);
        std::printf("vipsthumbnail: %6.2f photos/s\n", vips);
    }

    double magick = 0;
    // The real convert: a wrapper of the same name elsewhere on the path is skipped.
    const QString convert = bench::findTool({"/usr/bin/convert", "/usr/bin/convert-im6.q16", "convert"});
    if (convert.isEmpty()) {
        std::printf("convert: not installed (apt-get install imagemagick)\n");
    } else {
        magick = bench::runTool(photos, jobs, [](const Photo &photo, const QString &out) {
            const QSize t = targetOf(photo);
            return QStringList{photo.path, "-auto-orient", "-resize", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                               "-quality", QString::number(kQuality), out};
        }, convert, outFolder, env);
        std::printf("convert:     %6.2f photos/s\n", magick);
    }

    bench::resetPeakResident();
    const qint64 before = bench::peakResidentKiB();
    runOurs(photos, 10, &exact);
    const qint64 peak = bench::peakResidentKiB();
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
