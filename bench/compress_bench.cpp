// Compress tool benchmark: how fast the tool shrinks a batch, against
// ImageMagick and libvips doing the same job.
//
// 40 photos of 6000 x 4000 (the photo benchmarks' generator) are compressed
// at "中" (75) with the limit 5 (500万像素) and 3 in parallel through the
// tool's controller, its pool and its writer, as the dialog runs it. Then
// ImageMagick's convert (-auto-orient -sample, quality 75, 4:4:4) and
// vipsthumbnail (the same size, Q 75, no chroma subsampling) make the same
// photos with as many jobs. Last, the batch runs again with 10 workers, for
// the peak memory.
//
// Needs (Debian): apt-get install libvips-tools imagemagick
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench compress_bench && build-bench/bench/compress_bench [photos]
#include "bench_photos.h"

#include "controller/tools/compress_tool_controller.h"
#include "utils/image/image_scaler.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kCompressQuality = 75;
constexpr int kCompressLimit = 5;
constexpr int kCompressJobs = 3;

QSize compressTarget(const bench::Photo &photo)
{
    return ImageScaler::limitedSize(
        ImageScaler::orientedSize(QSize(bench::kPhotoWidth, bench::kPhotoHeight), photo.orientation),
        qint64(kCompressLimit) * 1000000);
}

// Every photo made at the size the limit gives its upright picture.
bool outputsFit(const QList<bench::Photo> &photos, const std::function<QString(int)> &outputOf)
{
    for (int i = 0; i < photos.size(); ++i) {
        QFile file(outputOf(i));
        const std::optional<JpegCodec::Header> header =
            file.open(QIODevice::ReadOnly) ? JpegCodec::readHeader(file.readAll()) : std::nullopt;
        if (!header || QSize(header->width, header->height) != compressTarget(photos[i]))
            return false;
    }
    return true;
}

// One run of the tool; answers photos per second (0 when a photo failed or came out at the wrong size).
double compressRun(const QList<bench::Photo> &photos, const QString &destination, int workers)
{
    QDir(destination).removeRecursively();
    QDir().mkpath(destination);
    CompressToolController controller;
    QStringList files;
    for (const bench::Photo &photo : photos)
        files << photo.path;
    controller.push(files);
    controller.setQuality(kCompressQuality);
    controller.setSizeLimit(kCompressLimit);
    controller.setParallelCount(workers);
    controller.setDesPath(destination);
    QEventLoop loop;
    QObject::connect(&controller, &CompressToolController::changed, &loop, [&] {
        if (controller.state() == CompressToolController::finished)
            loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    controller.start();
    loop.exec();
    const double seconds = timer.nsecsElapsed() / 1e9;
    const QList<CompressItem> items = controller.items();
    for (const CompressItem &item : items)
        if (item.status != CompressItem::done)
            return 0;
    return outputsFit(photos, [&](int i) { return items[i].output; }) ? photos.size() / seconds : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ExifUtil::initialize();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 40;
    QTemporaryDir dir;
    const QString outFolder = dir.filePath("tools");
    QDir().mkpath(outFolder);

    std::printf("generating %d photos of %dx%d ...\n", count, bench::kPhotoWidth, bench::kPhotoHeight);
    const QList<bench::Photo> photos = bench::generatePhotos(dir.path(), count);
    std::printf("quality %d, limit %d MP, %d in parallel\n", kCompressQuality, kCompressLimit, kCompressJobs);

    compressRun(photos.mid(0, kCompressJobs), dir.filePath("warm"), kCompressJobs); // the file cache and the pool
    const double ours = compressRun(photos, dir.filePath("ours"), kCompressJobs);
    std::printf("compress:      %6.2f photos/s%s\n", ours, ours > 0 ? "" : "  (A PHOTO FAILED)");

    const QProcessEnvironment env = bench::singleThreaded();
    double magick = 0;
    const QString convert = bench::findTool({"/usr/bin/convert", "/usr/bin/convert-im6.q16"});
    if (convert.isEmpty()) {
        std::printf("convert: not installed\n");
    } else {
        magick = bench::runTool(photos, kCompressJobs, [](const bench::Photo &photo, const QString &out) {
            const QSize t = compressTarget(photo);
            return QStringList{photo.path, "-auto-orient", "-sample", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()),
                               "-quality", QString::number(kCompressQuality), "-sampling-factor", "4:4:4", out};
        }, convert, outFolder, env);
        if (!outputsFit(photos, [&](int i) { return QDir(outFolder).filePath(QStringLiteral("out_%1.jpg").arg(i)); }))
            magick = 0;
        std::printf("convert:       %6.2f photos/s%s\n", magick, magick > 0 ? "" : "  (FAILED)");
    }
    double vips = 0;
    const QString vipsthumbnail = bench::findTool({"/usr/bin/vipsthumbnail"});
    if (vipsthumbnail.isEmpty()) {
        std::printf("vipsthumbnail: not installed\n");
    } else {
        vips = bench::runTool(photos, kCompressJobs, [](const bench::Photo &photo, const QString &out) {
            const QSize t = compressTarget(photo);
            return QStringList{photo.path, "--size", QStringLiteral("%1x%2!").arg(t.width()).arg(t.height()), "-o",
                               out + QStringLiteral("[Q=%1,subsample_mode=off]").arg(kCompressQuality)};
        }, vipsthumbnail, outFolder, env);
        if (!outputsFit(photos, [&](int i) { return QDir(outFolder).filePath(QStringLiteral("out_%1.jpg").arg(i)); }))
            vips = 0;
        std::printf("vipsthumbnail: %6.2f photos/s%s\n", vips, vips > 0 ? "" : "  (FAILED)");
    }

    bench::resetPeakResident();
    const qint64 before = bench::peakResidentKiB();
    const double ten = compressRun(photos, dir.filePath("ten"), CompressToolController::kMaxParallel);
    const qint64 peak = bench::peakResidentKiB();
    std::printf("10 workers:    %6.2f photos/s, peak memory %.0f MB (%.0f MB above the resting process; goal < 2048)\n",
                ten, peak / 1024.0, (peak - before) / 1024.0);

    if (magick > 0)
        std::printf("compress vs magick: %.2f\n", ours / magick);
    if (vips > 0)
        std::printf("compress vs vips: %.2f\n", ours / vips);
    else
        std::printf("compress vs vips: n/a (vipsthumbnail %s)\n", vipsthumbnail.isEmpty() ? "not installed" : "failed");
    return 0;
}
