// Photos into one portfolio: N generated 12 MP photos (noisy, 4 to 8 MB;
// N = 500 unless given as the first argument) opened in the portfolio's
// upload dialog (time to the first screen of thumbnails, to all decoded),
// then "立即上传" with the portfolio's editor open until the editor lists the
// Nth photo: the worst UI frame (the longest gap of a 1 ms timer) and the
// portfolio reads made. In the same run the same files go through the bare
// queue (no dialog, no editor; its worst frame too) before and after, and `vipsthumbnail -s 200`
// runs over them with as many jobs as the dialog has decoding workers. The
// stand-in answers as a program of its own, on the processors this one is
// not bound to (run this one on some: taskset -c 0-3). Printed last:
// "portfolio upload vs bare queue: R" (against the mean of the two bare runs).
// Next to each worst frame stand the most time the UI thread spent in
// events between two ticks (the application's own part) and the longest gap
// of a plain thread sleeping 1 ms at a time in the same span (the machine's
// own floor: a virtual machine's processors pause too).
// With VANTREL_BENCH_STALLS=1 every frame over 16 ms (=N: over N ms) goes to
// stderr with the events dispatched in it that took over 2 ms and the stacks
// sampled in it (bench_stall_sampler.h).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTREL_BUILD_TESTS=OFF -DVANTREL_BUILD_BENCH=ON
//   ninja -C build-bench portfolio_upload_bench && build-bench/bench/portfolio_upload_bench [N]
#include "controller/combo/photo_combo_upload_controller.h"
#include "controller/portfolio/portfolio_detail_controller.h"
#include "controller/upload/upload_controller.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/photog.h"
#include "page/combo/combo_uploading_dialog.h"
#include "page/portfolio/portfolio_page.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/network_access.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "qiniu/storage/qn_storage.h"
#include "service/api_session.h"
#include "service/portfolio_service.h"
#include "widget/theme.h"

#include "bench_photos.h"
#include "bench_stall_sampler.h"
#include "bench_standin_program.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPaintEvent>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace vantrel;

namespace {

// Waits in an event loop, looking every 2 ms: the UI thread sleeps between
// events as an application's does. (A loop of processEvents() spins: the UI
// thread then uses up a whole processor and the kernel treats it as a busy
// thread, which it is not in the application.)
void benchWait(const std::function<bool()> &condition, int ms)
{
    if (condition())
        return;
    QElapsedTimer waited;
    waited.start();
    QEventLoop loop;
    QTimer look;
    look.setTimerType(Qt::PreciseTimer);
    look.setInterval(2);
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (condition() || waited.elapsed() >= ms)
            loop.quit();
    });
    look.start();
    loop.exec();
}

// A 4000 x 3000 photo of a gradient under noise whose strength varies with
// the index: JPEG at 92 lands between 4 and 8 MB.
QString benchPhoto(const QString &folder, int index)
{
    QImage image(4000, 3000, QImage::Format_RGB32);
    QRandomGenerator random(quint32(index + 1));
    const int noise = 17 + index * 11 % 44;
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(random.bounded(noise));
            line[x] = qRgb((x * 255 / 4000 + n) & 0xff, (y * 255 / 3000 + n) & 0xff, (index * 37 + n) & 0xff);
        }
    }
    const QString path = QStringLiteral("%1/DSC_%2.jpg").arg(folder).arg(index + 1, 4, 10, QLatin1Char('0'));
    image.save(path, "JPG", 92);
    return path;
}

// Every event the UI thread dispatches, timed: what ran in a long frame.
class BenchApp : public QApplication
{
public:
    using QApplication::QApplication;
    struct Dispatch
    {
        qint64 start = 0;
        qint64 ns = 0;
        int depth = 0;
        QString what;
    };
    bool notify(QObject *receiver, QEvent *event) override
    {
        if (!timing || QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        const qint64 start = clock.nsecsElapsed();
        const int depth = _depth++;
        // Named before: the receiver may be gone after (a deferred delete).
        const char *className = nullptr;
        QString name;
        if (recording) {
            className = receiver->metaObject()->className();
            name = receiver->objectName();
            // A scroll area's viewport goes by its area's name, a paint by its size too.
            if (name == QLatin1String("qt_scrollarea_viewport") && receiver->parent())
                name = QString::fromLatin1(receiver->parent()->metaObject()->className()) + QLatin1Char('/')
                       + receiver->parent()->objectName() + QStringLiteral(" viewport");
            if (event->type() == QEvent::Paint) {
                const QRect painted = static_cast<QPaintEvent *>(event)->rect();
                name += QStringLiteral(" %1x%2").arg(painted.width()).arg(painted.height());
            }
        }
        const QEvent::Type type = event->type();
        const bool done = QApplication::notify(receiver, event);
        --_depth;
        const qint64 ns = clock.nsecsElapsed() - start;
        if (depth == 0)
            outerNs += ns;
        if (recording && ns > 2'000'000)
            dispatches.push_back({start, ns, depth, _name(className, name, type)});
        return done;
    }
    QElapsedTimer clock;
    // Timing adds up the time in events (outerNs); recording also names
    // the long ones.
    bool timing = false;
    bool recording = false;
    qint64 outerNs = 0;
    std::vector<Dispatch> dispatches;

private:
    static QString _name(const char *className, const QString &name, QEvent::Type type)
    {
        return QString::fromLatin1(className)
               + (name.isEmpty() ? QString() : QLatin1Char('(') + name + QLatin1Char(')')) + QLatin1Char(' ')
               + QString::fromLatin1(QMetaEnum::fromType<QEvent::Type>().valueToKey(type));
    }
    int _depth = 0;
};

// The longest gap between ticks of a 1 ms timer while it runs; with
// VANTREL_BENCH_STALLS set, every gap over 16 ms is printed with the
// dispatches (over 2 ms) that ran in it.
class BenchFrames : public QObject
{
public:
    explicit BenchFrames(BenchApp *app) : _app(app)
    {
        _app->clock.start();
        if (_log)
            benchstall::start();
        _timer.setInterval(1);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            const qint64 now = _app->clock.nsecsElapsed();
            const qint64 mono = benchstall::nowNs();
            benchstall::tick(mono);
            if (_last > 0) {
                const double gap = (now - _last) / 1e6;
                worst = std::max(worst, gap);
                worstBusy = std::max(worstBusy, (_app->outerNs - _outerAtLast) / 1e6);
                if (gap > _over && _log) {
                    _print(gap, now);
                    benchstall::print(_lastMono, mono);
                }
            }
            _last = now;
            _lastMono = mono;
            _outerAtLast = _app->outerNs;
            _app->dispatches.clear();
        });
    }
    void start()
    {
        worst = 0;
        worstBusy = 0;
        _last = 0;
        _app->timing = true;
        _app->recording = _log;
        benchstall::enable(_log);
        _startedNs = _app->clock.nsecsElapsed();
        _outerAtStart = _app->outerNs;
        _startSleeper();
        if (_log)
            std::fprintf(stderr, "frames from %.2f s\n", _app->clock.nsecsElapsed() / 1e9);
        _timer.start();
    }
    void stop()
    {
        _timer.stop();
        _stopSleeper();
        if (_log) {
            const double busy = (_app->outerNs - _outerAtStart) / 1e6;
            const double span = (_app->clock.nsecsElapsed() - _startedNs) / 1e6;
            std::fprintf(stderr, "UI thread in events %.0f ms of %.0f ms (%.1f %%)\n", busy, span, 100 * busy / span);
        }
        _app->timing = false;
        _app->recording = false;
        benchstall::enable(false);
        benchstall::tick(0);
    }
    ~BenchFrames() override
    {
        _stopSleeper();
        benchstall::stop();
    }
    // The figures of the last span, for a line of the report.
    QByteArray figures() const
    {
        return QStringLiteral("worst frame %1 ms (in events at most %2 ms between two ticks; a plain sleeper: %3 ms)")
            .arg(worst, 0, 'f', 1)
            .arg(worstBusy, 0, 'f', 1)
            .arg(sleeperWorst, 0, 'f', 1)
            .toUtf8();
    }
    double worst = 0;
    // The most time the UI thread spent in events between two ticks: the
    // application's own part of its longest frame.
    double worstBusy = 0;
    // The longest gap of a plain thread sleeping 1 ms at a time (no Qt, no
    // allocation) over the same span: what the machine itself gives.
    double sleeperWorst = 0;

private:
    void _startSleeper()
    {
        _stopSleeper();
        _sleeping = true;
        _sleeper = std::thread([this] {
            using Clock = std::chrono::steady_clock;
            Clock::time_point last = Clock::now();
            Clock::duration longest{};
            while (_sleeping.load()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                const Clock::time_point now = Clock::now();
                longest = std::max(longest, now - last);
                last = now;
            }
            _sleeperNs = std::chrono::duration_cast<std::chrono::nanoseconds>(longest).count();
        });
    }
    void _stopSleeper()
    {
        if (!_sleeper.joinable())
            return;
        _sleeping = false;
        _sleeper.join();
        sleeperWorst = _sleeperNs / 1e6;
    }
    std::thread _sleeper;
    std::atomic<bool> _sleeping{false};
    std::atomic<long long> _sleeperNs{0};

    void _print(double gap, qint64 now)
    {
        std::fprintf(stderr, "stall %.1f ms at %.2f s, %.1f ms in dispatches:\n", gap, now / 1e9,
                     (_app->outerNs - _outerAtLast) / 1e6);
        for (const BenchApp::Dispatch &d : _app->dispatches)
            if (d.start >= _last)
                std::fprintf(stderr, "  %*s%.1f ms %s\n", d.depth * 2, "", d.ns / 1e6, qPrintable(d.what));
    }
    BenchApp *_app;
    const bool _log = qEnvironmentVariableIsSet("VANTREL_BENCH_STALLS");
    // VANTREL_BENCH_STALLS=N lists the frames over N ms instead.
    const double _over = qEnvironmentVariableIntValue("VANTREL_BENCH_STALLS") > 1
                             ? qEnvironmentVariableIntValue("VANTREL_BENCH_STALLS") : 16;
    QTimer _timer;
    qint64 _last = 0;
    qint64 _lastMono = 0;
    qint64 _startedNs = 0;
    qint64 _outerAtStart = 0;
    qint64 _outerAtLast = 0;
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
    PortfolioService().create(title, QStringLiteral("基准"), 0, &context, [&](const Written<Portfolio> &written) {
        made = written.value;
        done = true;
    });
    benchWait([&] { return done; }, 10000);
    return made;
}

// The same files through the bare queue into a portfolio of their own: no
// dialog, no editor. Timed, as the run with the editor is, until the queue
// has announced the last photo (its flush), so both include that wait; its
// worst frame is what the machine and the queue give without a window.
double bareRun(const QString &endpoint, const QStringList &files, const QString &title, BenchFrames &frames)
{
    const std::optional<Portfolio> bareWork = benchCreate(title);
    if (!bareWork)
        return -1;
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
    int announced = 0;
    QObject context;
    bus().on(Events::uploadPortSuccess, [&](const QVariant &argument) {
        if (argument.toMap().value(QStringLiteral("portfolioId")).toLongLong() == bareWork->id)
            ++announced;
    }, &context);
    QElapsedTimer bareClock;
    bareClock.start();
    frames.start();
    bare->addList(items);
    const int count = int(files.size());
    // The failures counted every 200 ms only: the count walks the whole list.
    int failed = 0;
    QElapsedTimer counted;
    counted.start();
    benchWait([&] {
        if (counted.elapsed() >= 200) {
            failed = bare->getErrorCount();
            counted.restart();
        }
        return announced + failed >= count;
    }, 1800000);
    const double bareMs = bareClock.nsecsElapsed() / 1e6;
    frames.stop();
    std::printf("bare queue: %.1f s (%d failed), %s\n", bareMs / 1000, bare->getErrorCount(),
                frames.figures().constData());
    bare->onClose();
    return bareMs;
}

// Portfolio reads answered, counted as they come back to the application.
class ReadCounter : public QObject
{
public:
    explicit ReadCounter(const QString &path) : _path(path)
    {
        connect(networkAccess(), &QNetworkAccessManager::finished, this, [this](QNetworkReply *reply) {
            if (reply->url().path().endsWith(_path))
                ++count;
        });
    }
    int count = 0;

private:
    QString _path;
};

// `count` photos of 4000 x 3000 in `photoFolder`, made in parallel; their
// sizes are printed.
QStringList benchPhotos(const QString &photoFolder, int count)
{
    QElapsedTimer made;
    made.start();
    QList<int> indexes;
    for (int i = 0; i < count; ++i)
        indexes << i;
    const QStringList files = QtConcurrent::blockingMapped<QStringList>(
        indexes, [photoFolder](int i) { return benchPhoto(photoFolder, i); });
    qint64 bytes = 0;
    qint64 least = std::numeric_limits<qint64>::max();
    qint64 most = 0;
    for (const QString &file : files) {
        const qint64 size = QFileInfo(file).size();
        bytes += size;
        least = std::min(least, size);
        most = std::max(most, size);
    }
    std::printf("%d photos of 4000 x 3000, %.1f MB on average (%.1f to %.1f), made in %.1f s\n", count,
                bytes / 1e6 / std::max(1, count), least / 1e6, most / 1e6, made.elapsed() / 1000.0);
    return files;
}

// What the run with the editor open measured.
struct EditorRun
{
    double allMs = 0;        // every thumbnail of the dialog decoded
    double withEditorMs = 0; // the upload until the editor lists every photo
};

// The upload dialog over the open editor of a new portfolio: its
// thumbnails, then the upload until the editor lists every photo; the
// figures are printed.
std::optional<EditorRun> editorRun(const QString &endpoint, const QStringList &files, BenchFrames &frames,
                                   const ReadCounter &portfolioReads)
{
    bench::resetPeakResident();
    const std::optional<Portfolio> work = benchCreate(QStringLiteral("基准作品"));
    if (!work) {
        std::fprintf(stderr, "portfolio upload bench: no portfolio\n");
        return std::nullopt;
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
    frames.start();
    QElapsedTimer dialogClock;
    dialogClock.start();
    auto *dialog = new ComboUploadingDialog(*work, files, &window);
    dialog->show();
    // The first screen as the grid asks for it, then the rest as if scrolled to.
    const int count = int(files.size());
    const int firstScreen = std::min(count, 20);
    // Asks for the pictures up to `upTo` once, then looks only past the last
    // one found decoded: the poll itself costs the UI thread next to nothing.
    int decoded = 0;
    int asked = 0;
    const auto ready = [&](int upTo) {
        for (; asked < upTo; ++asked)
            dialog->thumbnail(files[asked]);
        while (decoded < upTo && !dialog->thumbnail(files[decoded]).isNull())
            ++decoded;
        return decoded >= upTo;
    };
    benchWait([&] { return ready(firstScreen); }, 600000);
    const double firstMs = dialogClock.nsecsElapsed() / 1e6;
    benchWait([&] { return ready(count); }, 600000);
    const double allMs = dialogClock.nsecsElapsed() / 1e6;
    frames.stop();
    const QByteArray dialogFrames = frames.figures();
    const int readsBefore = portfolioReads.count;
    QElapsedTimer uploadClock;
    uploadClock.start();
    frames.start();
    dialog->controller()->upload();
    benchWait([&] { return editor->photoCount() >= count; }, 1800000);
    const double withEditorMs = uploadClock.nsecsElapsed() / 1e6;
    frames.stop();
    const int reads = portfolioReads.count - readsBefore;
    const QByteArray uploadFrames = frames.figures();
    const qint64 peakKiB = bench::peakResidentKiB();
    const qint64 restingKiB = bench::statusKb("VmRSS:");
    delete editorPage;
    queueLease.release();
    std::printf("dialog: first %d thumbnails %.0f ms, all %d %.0f ms, %s\n", firstScreen, firstMs, count, allMs,
                dialogFrames.constData());
    std::printf("upload with the editor open: %.1f s, %s, portfolio reads %d (flushes about %.0f)\n", withEditorMs / 1000,
                uploadFrames.constData(), reads, withEditorMs / UploadController::kNotifyIntervalMs);
    std::printf("memory: peak %.0f MB over the dialog and the upload, %.0f MB resident at its end\n", peakKiB / 1024.0,
                restingKiB / 1024.0);
    return EditorRun{allMs, withEditorMs};
}

// vipsthumbnail over the files with `jobs` at once, a new one starting as
// soon as one ends: its time, or none when it is not available.
std::optional<double> vipsRun(QObject *app, const QStringList &files, const QString &outFolder, int jobs)
{
    const int count = int(files.size());
    QElapsedTimer vipsClock;
    vipsClock.start();
    bool vips = true;
    int next = 0;
    int running = 0;
    const std::function<void()> startNext = [&] {
        while (vips && running < jobs && next < count) {
            auto *process = new QProcess(app);
            ++running;
            QObject::connect(process, &QProcess::finished, app, [&, process](int code, QProcess::ExitStatus status) {
                vips = vips && code == 0 && status == QProcess::NormalExit;
                --running;
                process->deleteLater();
                startNext();
            });
            QObject::connect(process, &QProcess::errorOccurred, app, [&, process](QProcess::ProcessError error) {
                if (error != QProcess::FailedToStart)
                    return;
                vips = false;
                --running;
                process->deleteLater();
            });
            process->start(QStringLiteral("vipsthumbnail"),
                           {QStringLiteral("-s"), QStringLiteral("200"), files[next++], QStringLiteral("-o"),
                            outFolder + QStringLiteral("/tn_%s.jpg")});
        }
    };
    startNext();
    benchWait([&] { return running == 0 && (next >= count || !vips); }, 1800000);
    const double vipsMs = vipsClock.nsecsElapsed() / 1e6;
    if (!vips)
        return std::nullopt;
    return vipsMs;
}

} // namespace

int main(int argc, char **argv)
{
    BenchApp app(argc, argv);
    Theme::apply(&app);
    const int count = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 500;
    QTemporaryDir folder;
    // The stand-in as a program of its own, as the backend and the storage are
    // on machines of their own: its work (taking the puts, sizing pictures for
    // the editor's tiles) is neither a UI frame of the application nor time,
    // memory or allocator locks taken from it. It keeps the uploads (gigabytes
    // over the three runs) on disk.
    bench::StandInProgram backend;
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../standin/vantrel-standin");
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; ++attempt) {
        started = backend.start(program,
                                {QStringLiteral("--port"), QString::number(bench::StandInProgram::freePort()),
                                 QStringLiteral("--data"), folder.filePath(QStringLiteral("standin"))},
                                true);
    }
    if (!started) {
        std::fprintf(stderr, "portfolio upload bench: the stand-in did not start: %s\n", qPrintable(program));
        return 1;
    }
    const QString base = backend.baseUrl;
    KeyValueStore store(folder.filePath(QStringLiteral("store.json")));
    store.setValue(StoredKeys::version, 1);
    store.setValue(StoredKeys::platform, "mac");
    KeyValueStore::setShared(&store);
    AppSettings::shared().setApiBaseUrl(base);
    AppSettings::shared().setCdnBaseUrl(base + QStringLiteral("/cdn/"));
    QString failure;
    const std::optional<Photog> account = backend.signIn(bench::kDemoStudio, &failure);
    if (!account) {
        std::fprintf(stderr, "portfolio upload bench: %s\n", qPrintable(failure));
        return 1;
    }
    bool stored = false;
    ApiSession::shared().storeAccount(std::make_shared<Photog>(*account), &app, [&](bool) { stored = true; });
    benchWait([&] { return stored; }, 5000);
    const QString endpoint = base + "/qiniu-uc";

    const QStringList files = benchPhotos(folder.path(), count);

    // 1. The bare queue before and after the run with the editor: their mean
    //    is what the machine gave while the editor ran, on a shared machine too.
    BenchFrames frames(&app);
    const ReadCounter portfolioReads(QStringLiteral("/portfolio/info/v2"));
    const double bareBeforeMs = bareRun(endpoint, files, QStringLiteral("基准作品 1"), frames);

    // 2. The dialog with the editor open, then the queue until the editor lists all.
    const std::optional<EditorRun> run = editorRun(endpoint, files, frames, portfolioReads);
    if (!run)
        return 1;

    const double bareAfterMs = bareRun(endpoint, files, QStringLiteral("基准作品 3"), frames);
    if (bareBeforeMs <= 0 || bareAfterMs <= 0) {
        std::fprintf(stderr, "portfolio upload bench: no portfolio for the bare queue\n");
        return 1;
    }
    const double bareMs = (bareBeforeMs + bareAfterMs) / 2;

    // 3. vipsthumbnail with as many jobs as the dialog has decoding workers.
    const int jobs = ComboUploadingDialog::decoderCount();
    if (const std::optional<double> vipsMs = vipsRun(&app, files, folder.path(), jobs))
        std::printf("vipsthumbnail -s 200, %d jobs: %.0f ms; dialog all decoded / vips: %.2f\n", jobs, *vipsMs,
                    run->allMs / *vipsMs);
    else
        std::printf("vipsthumbnail: not available\n");
    std::printf("bare queue, mean of before and after: %.1f s\n", bareMs / 1000);
    std::printf("portfolio upload vs bare queue: %.2f\n", run->withEditorMs / bareMs);
    return 0;
}
