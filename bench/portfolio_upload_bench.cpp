// Photos into one portfolio: N generated 12 MP photos (noisy, 4 to 8 MB;
// N = 500 unless given as the first argument) opened in the portfolio's
// upload dialog (time to the first thumbnails, to all decoded), then
// "立即上传" with the portfolio's editor open until the editor lists the
// Nth photo: the worst UI frame (the longest gap of a 1 ms timer) and the
// portfolio reads made. In the same run the same files go through the bare
// queue (no dialog, no editor), and `vipsthumbnail -s 200` runs over them
// with as many jobs as the queue has workers. Printed last:
// "portfolio upload vs bare queue: R".
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench portfolio_upload_bench && build-bench/bench/portfolio_upload_bench [N]
#include "controller/combo/photo_combo_upload_controller.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "controller/upload/upload_controller.h"
#include "model/photog.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/portfolio/portfolio_page.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "qiniu/storage/qn_storage.h"
#include "service/api_session.h"
#include "service/portfolio_service.h"
#include "widget/theme.h"

#include "demo_data.h"
#include "stand_in_server.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>

using namespace vantrel;

namespace {

void benchWait(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A 4000 x 3000 photo of a gradient under strong noise: JPEG at 92 lands
// between 4 and 8 MB.
QString benchPhoto(const QString &folder, int index)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(quint32(index + 1));
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(90));
            line[x] = qRgb((x * 255 / 4000 + n) & 0xff, (y * 255 / 3000 + n) & 0xff, (index * 37 + n) & 0xff);
        }
    }
    const QString path = QStringLiteral("%1/DSC_%2.jpg").arg(folder).arg(index + 1, 4, 10, QLatin1Char('0'));
    image.save(path, "JPG", 92);
    return path;
}

// The longest gap between ticks of a 1 ms timer while it runs.
class BenchFrames : public QObject
{
public:
    BenchFrames()
    {
        _timer.setInterval(1);
        connect(&_timer, &QTimer::timeout, this, [this] {
            const qint64 now = _clock.nsecsElapsed();
            if (_last > 0)
                worst = std::max(worst, (now - _last) / 1e6);
            _last = now;
        });
    }
    void start()
    {
        worst = 0;
        _last = 0;
        _clock.start();
        _timer.start();
    }
    void stop() { _timer.stop(); }
    double worst = 0;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
};

std::unique_ptr<UploadController> benchQueue(const QString &endpoint)
{
    auto queue = std::make_unique<UploadController>();
    queue->setStorageSetup([endpoint](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
    });
    queue->onInit();
    benchWait([&] { return queue->notifyTimer().isActive(); }, 10000);
    return queue;
}

std::optional<Portfolio> benchCreate(const QString &title)
{
    std::optional<Portfolio> made;
    bool done = false;
    QObject context;
    PortfolioService().create(title, QStringLiteral("基准"), 0, &context,
                              [&](std::optional<Portfolio> p, const CallStatus &) {
                                  made = p;
                                  done = true;
                              });
    benchWait([&] { return done; }, 10000);
    return made;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    QTemporaryDir folder;
    standin::StandInServer server;
    QString error;
    standin::StandInOptions options;
    options.keepRequestLog = true;
    if (!server.start(options, &error)) {
        std::fprintf(stderr, "portfolio upload bench: the stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    KeyValueStore store(folder.filePath(QStringLiteral("store.json")));
    store.setValue(StoredKeys::version, 1);
    store.setValue(StoredKeys::platform, "mac");
    KeyValueStore::setShared(&store);
    AppSettings::shared().setApiBaseUrl(server.baseUrl().toString());
    AppSettings::shared().setCdnBaseUrl(server.baseUrl().toString() + QStringLiteral("/cdn/"));
    const standin::Session session{standin::DemoData::studioId, 0};
    const QString token = server.accounts().openSession(session);
    auto account = std::make_shared<Photog>(Photog::fromJson(server.accounts().photog(session, token)));
    bool stored = false;
    ApiSession::shared().storeAccount(account, &app, [&](bool) { stored = true; });
    benchWait([&] { return stored; }, 5000);
    const QString endpoint = server.baseUrl().toString() + "/qiniu-uc";

    QElapsedTimer made;
    made.start();
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes << i;
    const QString photoFolder = folder.path();
    const QStringList files = QtConcurrent::blockingMapped<QStringList>(
        indexes, [photoFolder](int i) { return benchPhoto(photoFolder, i); });
    qint64 bytes = 0;
    for (const QString &file : files)
        bytes += QFileInfo(file).size();
    std::printf("%d photos of 4000 x 3000, %.1f MB on average, made in %.1f s\n", count,
                bytes / 1e6 / std::max(1, count), made.elapsed() / 1000.0);

    // 1. The dialog with the editor open, then the queue until the editor lists all.
    const std::optional<Portfolio> work = benchCreate(QStringLiteral("基准作品"));
    if (!work) {
        std::fprintf(stderr, "portfolio upload bench: no portfolio\n");
        return 1;
    }
    // The queue the dialog hands over to: the registered one.
    Lease<UploadController> queueLease = Registry::shared().leaseNew<UploadController>();
    queueLease->setStorageSetup([endpoint](Storage &storage) {
        storage.config().defaultHostProvider()->setRegionQueryEndpoint(endpoint);
    });
    benchWait([&] { return queueLease->notifyTimer().isActive(); }, 10000);
    QWidget window;
    window.resize(1318, 720);
    auto *editorPage = new PortfolioPage(*work, &window);
    editorPage->setGeometry(window.rect());
    window.show();
    PortfolioDetailController *editor = editorPage->controller();
    benchWait([&] { return !editor->isLoading(); }, 10000);
    BenchFrames frames;
    frames.start();
    QElapsedTimer dialogClock;
    dialogClock.start();
    auto *dialog = new ComboUploadingDialog(*work, files, &window);
    dialog->show();
    const int firstScreen = std::min(count, 20);
    double firstMs = -1;
    double allMs = -1;
    benchWait([&] {
        int ready = 0;
        for (int i = 0; i < count; ++i)
            if (!dialog->thumbnail(files[i]).isNull())
                ++ready;
        if (firstMs < 0 && ready >= firstScreen)
            firstMs = dialogClock.nsecsElapsed() / 1e6;
        return ready == count;
    }, 600000);
    allMs = dialogClock.nsecsElapsed() / 1e6;
    const double dialogFrame = frames.worst;
    const int readsBefore = server.requestLog().forPath("/portfolio/info/v2").size();
    QElapsedTimer uploadClock;
    uploadClock.start();
    frames.start();
    dialog->controller()->upload();
    benchWait([&] { return editor->photoCount() >= count; }, 1800000);
    const double withEditorMs = uploadClock.nsecsElapsed() / 1e6;
    frames.stop();
    const int reads = server.requestLog().forPath("/portfolio/info/v2").size() - readsBefore;
    const double uploadFrame = frames.worst;
    delete editorPage;
    queueLease.release();
    std::printf("dialog: first %d thumbnails %.0f ms, all %d %.0f ms, worst frame %.1f ms\n", firstScreen, firstMs, count,
                allMs, dialogFrame);
    std::printf("upload with the editor open: %.1f s, worst frame %.1f ms, portfolio reads %d (flushes about %.0f)\n",
                withEditorMs / 1000, uploadFrame, reads, withEditorMs / UploadController::kNotifyIntervalMs);

    // 2. The bare queue.
    const std::optional<Portfolio> bareWork = benchCreate(QStringLiteral("基准作品 2"));
    auto bare = benchQueue(endpoint);
    QList<UploadItemPtr> items;
    for (const QString &file : files) {
        auto item = std::make_shared<UploadItem>();
        item->type = 3;
        item->target = UploadTarget::of(*bareWork);
        item->name = QFileInfo(file).fileName();
        item->file = file;
        item->fileSize = QFileInfo(file).size();
        item->quality = 80;
        item->size = 5'000'000;
        items << item;
    }
    QElapsedTimer bareClock;
    bareClock.start();
    bare->addList(items);
    benchWait([&] { return bare->getCompleteCount() + bare->getErrorCount() >= count; }, 1800000);
    const double bareMs = bareClock.nsecsElapsed() / 1e6;
    std::printf("bare queue: %.1f s (%d failed)\n", bareMs / 1000, bare->getErrorCount());
    bare->onClose();

    // 3. vipsthumbnail with as many jobs as workers.
    const int jobs = std::max(1, QThread::idealThreadCount());
    QElapsedTimer vipsClock;
    vipsClock.start();
    bool vips = true;
    for (int start = 0; start < count && vips; start += jobs) {
        QList<QProcess *> running;
        for (int i = start; i < std::min(count, start + jobs); ++i) {
            auto *process = new QProcess;
            process->start(QStringLiteral("vipsthumbnail"),
                           {QStringLiteral("-s"), QStringLiteral("200"), files[i], QStringLiteral("-o"),
                            folder.path() + QStringLiteral("/tn_%s.jpg")});
            running << process;
        }
        for (QProcess *process : running) {
            vips = process->waitForFinished(60000) && process->exitCode() == 0 && vips;
            delete process;
        }
    }
    const double vipsMs = vipsClock.nsecsElapsed() / 1e6;
    if (vips)
        std::printf("vipsthumbnail -s 200, %d jobs: %.0f ms; dialog all decoded / vips: %.2f\n", jobs, vipsMs,
                    allMs / vipsMs);
    else
        std::printf("vipsthumbnail: not available\n");
    std::printf("portfolio upload vs bare queue: %.2f\n", withEditorMs / bareMs);
    return 0;
}
