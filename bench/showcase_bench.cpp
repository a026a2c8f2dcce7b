// Showcase benchmark: the QR code and card cover compression, one photo at
// a time as a user waits, against vipsthumbnail making the same size at
// quality 70 without chroma subsampling; then the package picker's grid of
// 2,000 cards and the visitor footprints of 2,000 visits scrolled, each
// against a bare QListView on the same model. The last line is our total
// compression time divided by vipsthumbnail's (process start included, as a
// user would run it); goals: R <= 1.3, every photo under 0.5 s, the p95
// frame under 16 ms.
//
// 20 noisy photos of 6000 x 4000 are generated into a temporary folder.
// Build without sanitizers:
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench showcase_bench && QT_QPA_PLATFORM=offscreen build-bench/bench/showcase_bench [photos]
#include "bench_frames.h"

#include "controller/photog_home/footprint_list.h"
#include "controller/photog_home/showcase_rules.h"
#include "page/photog_home/footprint_dialogs.h"
#include "page/photog_home/home_pickers.h"
#include "utils/clock.h"
#include "utils/image/image_scaler.h"
#include "utils/image/jpeg_codec.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace vantrel;

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

QString writePhoto(const QTemporaryDir &dir, int index)
{
    DecodedImage image{kWidth, kHeight, 3, QByteArray()};
    image.pixels.resize(qsizetype(kWidth) * kHeight * 3);
    QRandomGenerator random(quint32(index + 1));
    auto *px = reinterpret_cast<quint32 *>(image.pixels.data());
    const qsizetype words = image.pixels.size() / 4;
    // Smooth gradients with noise over them, like a high-ISO photo.
    for (qsizetype i = 0; i < words; ++i)
        px[i] = (random.generate() & 0x1F1F1F1Fu) + 0x40404040u + quint32((i / 4000) & 0x3F);
    const auto jpeg = JpegCodec::encode(image, 90);
    const QString path = dir.filePath(QStringLiteral("photo-%1.jpg").arg(index));
    QFile file(path);
    if (!jpeg || !file.open(QIODevice::WriteOnly) || file.write(*jpeg) != jpeg->size())
        return {};
    return path;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double scrollFrames(QListView *view)
{
    // A view inside a dialog is sized and shown with its dialog.
    QWidget *top = view->window();
    if (top == view)
        view->resize(1118, 620);
    else
        top->resize(1118, 720);
    top->show();
    QApplication::processEvents();
    QList<double> frames;
    QScrollBar *bar = view->verticalScrollBar();
    for (int step = 0; step < 120 && bar->value() < bar->maximum(); ++step)
        frames << bench::timedFrame(view, [bar] { bar->setValue(bar->value() + 90); });
    std::sort(frames.begin(), frames.end());
    return frames.isEmpty() ? 0 : frames[int(frames.size() * 0.95)];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLatin1(argv[1]).toInt() : 20;
    QTemporaryDir dir;
    QStringList photos;
    for (int i = 0; i < count; ++i)
        photos << writePhoto(dir, i);
    std::printf("photos: %d of %d x %d\n", int(photos.size()), kWidth, kHeight);
    std::fflush(stdout);

    const QString vips = QStandardPaths::findExecutable(QStringLiteral("vipsthumbnail"));
    double ours = 0;
    double theirs = 0;
    for (const qint64 cap : {ShowcaseRules::kQrCodePixels, ShowcaseRules::kCoverPixels}) {
        QList<double> oursEach;
        QList<double> theirsEach;
        const QSize target = ImageScaler::limitedSize(QSize(kWidth, kHeight), cap);
        for (const QString &photo : std::as_const(photos)) {
            QElapsedTimer timer;
            timer.start();
            const auto out = ShowcaseRules::compressImage(photo, cap);
            oursEach << timer.nsecsElapsed() / 1e6;
            if (out.error != ShowcaseRules::CompressError::none)
                std::printf("compress failed: %s\n", qPrintable(photo));
            if (vips.isEmpty())
                continue;
            timer.restart();
            QProcess::execute(vips, {photo, QStringLiteral("-s"),
                                     QStringLiteral("%1x%2").arg(target.width()).arg(target.height()),
                                     QStringLiteral("-o"),
                                     dir.filePath(QStringLiteral("vips-%s.jpg[Q=70,no_subsample]"))});
            theirsEach << timer.nsecsElapsed() / 1e6;
        }
        double sumOurs = 0;
        double sumTheirs = 0;
        for (double v : oursEach)
            sumOurs += v;
        for (double v : theirsEach)
            sumTheirs += v;
        ours += sumOurs;
        theirs += sumTheirs;
        std::printf("cap %lld px -> %d x %d: ours median %.0f ms, max %.0f ms; vipsthumbnail median %.0f ms\n",
                    static_cast<long long>(cap), target.width(), target.height(), median(oursEach),
                    oursEach.isEmpty() ? 0.0 : *std::max_element(oursEach.begin(), oursEach.end()), median(theirsEach));
    }

    // The picker's grid against a bare list on the same model.
    FeaturedPickerDialog picker(true, {});
    picker.resize(1118, 620);
    picker.show();
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents();
    auto *model = qobject_cast<PickerItemsModel *>(picker.grid()->model());
    QList<PickerItem> items;
    for (int i = 0; i < 2000; ++i)
        items << PickerItem{i + 1, QStringLiteral("套系 %1").arg(i + 1), QString(), 1, 100 * i, i % 7 == 0, i % 30, 0};
    model->setItems(items);
    const double pickerFrame = scrollFrames(picker.grid());
    QListView bare;
    bare.setModel(model);
    const double bareFrame = scrollFrames(&bare);
    std::printf("picker grid of 2000: p95 frame %.2f ms; bare QListView %.2f ms\n", pickerFrame, bareFrame);

    // The visitor footprints: 2,000 visits over the last 200 days.
    UserFootprintDialog footprints;
    QList<UserFootprint> visits;
    const qint64 now = Clock::now().toMSecsSinceEpoch();
    for (int i = 0; i < 2000; ++i) {
        UserFootprint print;
        print.user.id = i % 150 + 1;
        print.user.nickname = QStringLiteral("访客%1").arg(i % 150 + 1);
        print.targetType = i % 6 + 1;
        print.target = FootTarget{i + 1, QStringLiteral("春日婚纱套系 %1").arg(i)};
        print.source = i % 3 + 1;
        if (print.source == 3)
            print.sourceUser = User{i % 40 + 1, QString(), QStringLiteral("好友%1").arg(i % 40), {}, {}};
        print.createTime = now - qint64(i) * 8'640'000;
        visits << print;
    }
    footprints.list()->takeFirstPage(visits);
    QApplication::processEvents();
    const double footFrame = scrollFrames(footprints.view());
    QListView bareFoot;
    bareFoot.setModel(footprints.view()->model());
    const double bareFootFrame = scrollFrames(&bareFoot);
    std::printf("footprints of 2000: p95 frame %.2f ms; bare QListView %.2f ms\n", footFrame, bareFootFrame);

    if (theirs > 0)
        std::printf("showcase compress vs vips: %.2f\n", ours / theirs);
    else
        std::printf("showcase compress vs vips: n/a (vipsthumbnail not found)\n");
    return 0;
}
