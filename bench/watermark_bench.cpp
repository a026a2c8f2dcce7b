// Watermark tool benchmark: marking a batch with a tiled picture, against
// ImageMagick's composite with the same tile.
//
// 20 photos of 6000 x 4000 (the photo benchmarks' generator) get a tiled
// picture mark at 45° and 50 % as the tool's export draws it (one photo at a
// time: decode upright, draw the grid, JPEG at quality 100, the safe
// writer). ImageMagick's composite then lays the same tile (one grid cell
// with the turned mark) over every photo with -dissolve 50 -tile at quality
// 100, one job with one thread, taking turns with the tool photo by photo.
//
// Needs (Debian): apt-get install imagemagick
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench watermark_bench && build-bench/bench/watermark_bench [photos]
#include "bench_photos.h"

#include "utils/file/safe_file_writer.h"
#include "utils/water_mark_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kWatermarkAngle = 45;
constexpr double kWatermarkOpacity = 0.5;
// The preview area the export takes as its reference, three times for tiled pictures.
const QSizeF kWatermarkReference = QSizeF(700, 467) * 3;
// A mark at 100 %: 360 reference pixels wide.
const QSizeF kWatermarkMarkSize(360, 180);

QImage watermarkLogo()
{
    QImage logo(400, 200, QImage::Format_ARGB32_Premultiplied);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0, 230, 75));
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(10, 10, 380, 180), 40, 40);
    painter.setPen(Qt::white);
    QFont font;
    font.setPixelSize(90);
    painter.setFont(font);
    painter.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("VT"));
    return logo;
}

// One cell of the grid with the turned mark in its middle, as the tool draws it on a 6000 x 4000 photo.
QImage watermarkTile(const QImage &logo)
{
    const double s = WaterMarkUtil::photoScale(QSizeF(bench::kPhotoWidth, bench::kPhotoHeight), kWatermarkReference);
    const QImage mark = logo.scaledToWidth(int(kWatermarkMarkSize.width() * s), Qt::SmoothTransformation);
    const WaterMarkUtil::Grid grid =
        WaterMarkUtil::grid(QSizeF(bench::kPhotoWidth, bench::kPhotoHeight), QSizeF(mark.size()), 1.6);
    QImage tile(int(grid.cw), int(grid.ch), QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter painter(&tile);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.translate(tile.width() / 2.0, tile.height() / 2.0);
    painter.rotate(kWatermarkAngle);
    painter.drawImage(QPointF(-mark.width() / 2.0, -mark.height() / 2.0), mark);
    return tile;
}

// A marked photo is a JPEG of the photo's full size (upright or as stored).
bool fullSizeJpeg(const QString &path)
{
    QFile file(path);
    const std::optional<JpegCodec::Header> header =
        file.open(QIODevice::ReadOnly) ? JpegCodec::readHeader(file.readAll()) : std::nullopt;
    return header && qint64(header->width) * header->height == qint64(bench::kPhotoWidth) * bench::kPhotoHeight;
}

} // namespace

int main(int argc, char **argv)
{
    // Text and picture drawing needs the GUI side of Qt; no window is shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ExifUtil::initialize();
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    QTemporaryDir dir;
    std::printf("generating %d photos of %dx%d ...\n", count, bench::kPhotoWidth, bench::kPhotoHeight);
    const QList<bench::Photo> photos = bench::generatePhotos(dir.path(), count);
    const QImage logo = watermarkLogo();
    const QString logoPath = dir.filePath("logo.png");
    logo.save(logoPath);
    const QString tilePath = dir.filePath("tile.png");
    watermarkTile(logo).save(tilePath);

    // The two sides take turns photo by photo, so a machine shared with
    // other work slows both alike.
    const QString composite = bench::findTool({"/usr/bin/composite", "/usr/bin/composite-im6.q16"});
    const QString ours = dir.filePath("ours");
    const QString theirs = dir.filePath("magick");
    QDir().mkpath(ours);
    QDir().mkpath(theirs);
    const QProcessEnvironment env = bench::singleThreaded();
    QElapsedTimer timer;
    qint64 ourNs = 0;
    qint64 theirNs = 0;
    int written = 0;
    bool theirsFit = !composite.isEmpty();
    for (int i = 0; i < count; ++i) {
        const bench::Photo &photo = photos[i];
        timer.start();
        const std::optional<RawImageData> marked = WaterMarkUtil::addMultiImageMark(
            photo.path, logoPath, kWatermarkMarkSize, kWatermarkReference, kWatermarkAngle, kWatermarkOpacity);
        const SafeFileWriter::Outcome outcome = marked ? SafeFileWriter().writeBytes(WaterMarkUtil::getJpgData(*marked), ours,
                                                                                     QFileInfo(photo.path).fileName())
                                                       : SafeFileWriter::Outcome{};
        ourNs += timer.nsecsElapsed();
        written += outcome.ok() && fullSizeJpeg(outcome.path) ? 1 : 0;
        if (!theirsFit)
            continue;
        const QString out = QDir(theirs).filePath(QStringLiteral("out_%1.jpg").arg(i));
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        timer.start();
        process.start(composite, {"-dissolve", "50", "-tile", tilePath, photo.path, "-quality", "100", out});
        const bool finished = process.waitForFinished(-1);
        theirNs += timer.nsecsElapsed();
        theirsFit = finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 && fullSizeJpeg(out);
    }
    const double ourSeconds = ourNs / 1e9;
    std::printf("watermark: %6.2f s for %d photos (%.2f photos/s)%s\n", ourSeconds, count, count / ourSeconds,
                written == count ? "" : "  (A PHOTO FAILED)");
    if (composite.isEmpty()) {
        std::printf("composite: not installed\n");
        std::printf("watermark vs magick: n/a (ImageMagick not installed)\n");
        return 0;
    }
    if (!theirsFit) {
        std::printf("composite: failed\n");
        std::printf("watermark vs magick: n/a (composite failed)\n");
        return 0;
    }
    const double theirSeconds = theirNs / 1e9;
    std::printf("composite: %6.2f s for %d photos (%.2f photos/s)\n", theirSeconds, count, count / theirSeconds);
    std::printf("watermark vs magick: %.2f\n", theirSeconds / ourSeconds);
    return 0;
}
