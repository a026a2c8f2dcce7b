// The photo grid of the drafts tab against a bare QListView in icon mode:
// 5,000 drafts of a project of the in-memory stand-in, read through the
// drafts service page by page, their thumbnails drawn by the stand-in's CDN
// and read through the application's disk cache (filled before timing, so
// neither view pays the downloads). Each view is shown once untimed at the
// end of the list before either is timed, so what a process does once (the
// image plug-ins, the decoding threads, the fonts) falls on neither, and the
// disk cache's index is written before each view, so its save lands on
// neither. In a 1920 x 1080 window both views are timed for: the first
// screen until every thumbnail on it is painted; scroll frames of one wheel
// notch each (the scroll and a synchronous paint) over 300 notches with the
// memory cache cold, then back over the same range warm (median and 95th
// percentile); the change from 5 to 8 columns (with its layout, the median
// of 21 changes there and back); the
// process's peak memory (the stand-in keeps its store and pictures on disk,
// as it lies outside the application's process). Printed last: the larger ratio ours / bare of
// those figures.
//
//   scripts/bench                      # Release, no sanitizers
//   build-bench/bench/photo_grid_bench
#include "controller/photo/photo_tab_controller.h"
#include "page/photo/photo_grid_view.h"
#include "service/photo_draft_service.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/theme.h"

#include "bench_drafts.h"
#include "cdn/cdn_pictures.h"

using namespace vantrel;

namespace {

constexpr int kDrafts = 5000;
constexpr int kNotches = 300;
constexpr int kNotchPixels = 120;
const QSize kWindow(1920, 1080);
// The tab's grid inside the window: the compact navigation and the drawer beside it,
// the page's title, the folder row above.
const QSize kGrid(kWindow.width() - 50 - 230, kWindow.height() - 150);

// The drafts of one project, read from the stand-in 50 at a time.
class BenchDraftTab : public PhotoTabController
{
public:
    using PhotoTabController::PhotoTabController;

protected:
    void fetchPage(qint64 offset, qint64 limit, QObject *context, Done<PhotoRecords> done) override
    {
        PhotoDraftService().getList(pid(), offset, limit, 0, context,
                                    [done](QList<PhotoDraft> page, const CallStatus &status) {
                                        PhotoRecords records;
                                        for (PhotoDraft &draft : page)
                                            records.append(makePhotoRecord(std::move(draft)));
                                        done(records, status);
                                    });
    }
};

struct BenchFigures
{
    double firstScreenMs = 0;
    double coldMedianMs = 0;
    double cold95Ms = 0;
    double warmMedianMs = 0;
    double warm95Ms = 0;
    double relayoutMs = 0;
};

struct BenchDriver
{
    QAbstractItemView *view;
    PhotoThumbCache *thumbs;
    // The thumbnails of the first screen are all painted.
    std::function<bool()> firstScreenReady;
    std::function<void()> toEightColumns;
    std::function<void()> toFiveColumns;
};

constexpr int kRelayouts = 21;

// Shows a view once, scrolled to the end of the list, until its thumbnails are in, untimed:
// what a process does once (the image format plug-ins, the decoding threads, the fonts of the
// captions) is done before either view is timed.
void benchWarmUp(QAbstractItemView *view, PhotoThumbCache *thumbs)
{
    view->resize(kGrid);
    view->show();
    view->doItemsLayout();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    bench::waitUntil([&] { return thumbs->pendingCount() == 0 && thumbs->heldCount() > 0; }, 10000);
    view->viewport()->repaint();
    view->hide();
}

// Milliseconds of one scroll frame: the move and a synchronous paint. A scroll lays
// nothing out, so neither view is timed for a layout here.
double benchScrollFrame(QAbstractItemView *view, const std::function<void()> &change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    view->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

BenchFigures benchDrive(const BenchDriver &d)
{
    BenchFigures f;
    f.firstScreenMs = bench::firstScreen(d.view, kGrid, d.thumbs, d.firstScreenReady, 10000);
    const auto frame = [&d](const std::function<void()> &change) { return benchScrollFrame(d.view, change); };
    const std::vector<double> cold = bench::scrollFrames(d.view, 1, kNotches, kNotchPixels, frame);
    bench::waitUntil([&] { return d.thumbs->pendingCount() == 0; }, 10000);
    const std::vector<double> warm = bench::scrollFrames(d.view, kNotches - 1, 0, kNotchPixels, frame);
    std::tie(f.coldMedianMs, f.cold95Ms) = bench::median95(cold);
    std::tie(f.warmMedianMs, f.warm95Ms) = bench::median95(warm);
    // The change from 5 to 8 columns, the median of many: one change alone
    // is within the noise of a shared machine. Each is followed by an untimed
    // change back.
    std::vector<double> relayouts;
    for (int i = 0; i < kRelayouts; ++i) {
        relayouts.push_back(bench::timedFrame(d.view, d.toEightColumns));
        bench::timedFrame(d.view, d.toFiveColumns);
        QApplication::processEvents(QEventLoop::AllEvents, 8);
    }
    f.relayoutMs = bench::median95(relayouts).first;
    d.view->hide();
    return f;
}

void benchPrint(const char *name, const BenchFigures &f)
{
    std::printf("%-10s first screen %7.1f ms | scroll cold median %6.2f p95 %6.2f ms | warm median %6.2f p95 %6.2f ms "
                "| 5 -> 8 columns %6.2f ms\n",
                name, f.firstScreenMs, f.coldMedianMs, f.cold95Ms, f.warmMedianMs, f.warm95Ms, f.relayoutMs);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    bench::SignedInStandIn standIn;
    if (!standIn.start("photo grid bench", true))
        return 1;

    // The drafts: one project of the demo studio with 5,000 photos of mixed sizes.
    const standin::Database &db = standIn.server.database();
    QSqlQuery pick = db.exec(QStringLiteral("SELECT id FROM projects WHERE gid = ? ORDER BY id LIMIT 1"),
                             {standin::DemoData::studioId});
    if (!pick.next()) {
        std::fprintf(stderr, "photo grid bench: the demo studio has no project\n");
        return 1;
    }
    const qint64 pid = pick.value(0).toLongLong();
    db.exec(QStringLiteral("DELETE FROM project_photos WHERE project_id = ?"), {pid});
    const QList<QSize> sizes = {{720, 480}, {480, 720}, {640, 640}, {800, 450}};
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < kDrafts; ++i) {
        const QSize size = sizes.at(i % sizes.size());
        const QString key = QStringLiteral("bench/d%1-%2x%3-.jpg").arg(i + 1).arg(size.width()).arg(size.height());
        standin::CdnPictures::declare(db, key, standin::PictureSpec(standin::PictureKind::Photo, size, key));
        db.exec(QStringLiteral("INSERT INTO project_photos (gid, project_id, kind, object_key, name, size, exif,"
                               " upload_time, is_recommend, status, tags) VALUES (?, ?, 1, ?, ?, 200000, '{}', ?, ?, ?, ?)"),
                {standin::DemoData::studioId, pid, key, QStringLiteral("DSC_%1.jpg").arg(10000 + i), 1700000000000LL + i,
                 i % 7 == 0 ? 1 : 0, i % 5 == 0 ? 1 : 0, i % 9 == 0 ? QVariant(QStringLiteral("精修,放大")) : QVariant()});
    }
    db.exec(QStringLiteral("COMMIT"));

    BenchDraftTab tab(pid);
    tab.loadPhotos();
    bench::waitUntil([&] { return !tab.isLoading(); }, 10000);
    while (tab.count() < kDrafts) {
        const int before = tab.count();
        tab.loadMore();
        bench::waitUntil([&] { return !tab.isLoadingMore(); }, 10000);
        if (tab.count() == before)
            break;
    }
    if (tab.count() < kDrafts) {
        std::fprintf(stderr, "photo grid bench: only %d drafts read\n", tab.count());
        return 1;
    }

    // Every thumbnail in the disk cache first.
    CustomCacheConfig config;
    config.folder = standIn.filePath(QStringLiteral("cache"));
    config.maxEntries = kDrafts + 100;
    CustomCacheManager files(config);
    int fetched = 0;
    QElapsedTimer warming;
    warming.start();
    for (const PhotoRecordPtr &record : tab.photos())
        files.getFile(PhotoThumbCache::addressFor(photoOf(*record).url), &app,
                      [&fetched](const CachedFile &) { ++fetched; });
    bench::waitUntil([&] { return fetched == kDrafts; }, 600000);
    std::printf("%d drafts read, their thumbnails drawn and cached in %.1f s\n", tab.count(),
                warming.elapsed() / 1000.0);
    const qint64 baseKb = bench::statusKb("VmRSS:");

    const int side = PhotoGridView::cellSideForWidth(kGrid.width(), 5);
    const auto urlOf = [&tab](int i) { return photoOf(*tab.photos().at(i)).url; };
    const auto nameOf = [&tab](int i) { return photoOf(*tab.photos().at(i)).originalName; };
    for (const bool ours : {true, false}) {
        PhotoThumbCache thumbs(&files);
        if (ours) {
            PhotoGridView view(PhotoCardKind::draft, &thumbs);
            view.setController(&tab);
            benchWarmUp(&view, &thumbs);
        } else {
            bench::BareThumbModel model(tab.count(), urlOf, nameOf, &thumbs, side);
            QListView view;
            bench::setUpBareList(view, &model, &thumbs, side, QSize(10, 59));
            benchWarmUp(&view, &thumbs);
        }
    }

    BenchFigures grid;
    {
        PhotoThumbCache thumbs(&files);
        tab.updateColumnNum(50);
        PhotoGridView view(PhotoCardKind::draft, &thumbs);
        view.setController(&tab);
        view.resize(kGrid);
        const auto ready = [&] {
            for (int i = 0; i < tab.count(); ++i) {
                const QRect cell = view.cellRectOf(i);
                if (cell.top() >= view.viewport()->height())
                    break;
                bool exact = false;
                thumbs.thumbnail(photoOf(*tab.photos().at(i)).url, view.cellSide(), view.cellSide(), &exact);
                if (!exact)
                    return false;
            }
            return true;
        };
        files.flush();
        grid = benchDrive({&view, &thumbs, ready, [&] { tab.updateColumnNum(0); }, [&] { tab.updateColumnNum(50); }});
        tab.updateColumnNum(50);
    }
    const qint64 gridPeakKb = bench::statusKb("VmHWM:");

    BenchFigures bare;
    {
        PhotoThumbCache thumbs(&files);
        bench::BareThumbModel model(tab.count(), urlOf, nameOf, &thumbs, side);
        QListView view;
        bench::setUpBareList(view, &model, &thumbs, side, QSize(10, 59));
        const auto ready = [&] { return bench::bareListReady(view, &thumbs, tab.count(), urlOf); };
        files.flush();
        const auto toSide = [&](int s) {
            view.setIconSize(QSize(s, s));
            view.setGridSize(QSize(s + 10, s + 59));
            model.setSide(s);
        };
        bare = benchDrive({&view, &thumbs, ready, [&] { toSide(PhotoGridView::cellSideForWidth(kGrid.width(), 8)); },
                           [&] { toSide(side); }});
    }
    std::printf("%d drafts, window %dx%d, grid %dx%d, cells %d (5 columns)\n", kDrafts, kWindow.width(),
                kWindow.height(), kGrid.width(), kGrid.height(), side);
    benchPrint("grid", grid);
    benchPrint("QListView", bare);
    std::printf("peak memory: %lld MB (%lld MB before the views, %lld MB after the grid)\n",
                (long long)bench::statusKb("VmHWM:") / 1024, (long long)baseKb / 1024, (long long)gridPeakKb / 1024);
    const auto ratio = [](double ours, double theirs) { return theirs > 0.01 ? ours / theirs : 1.0; };
    const double r = std::max({ratio(grid.firstScreenMs, bare.firstScreenMs), ratio(grid.coldMedianMs, bare.coldMedianMs),
                               ratio(grid.cold95Ms, bare.cold95Ms), ratio(grid.warmMedianMs, bare.warmMedianMs),
                               ratio(grid.warm95Ms, bare.warm95Ms), ratio(grid.relayoutMs, bare.relayoutMs)});
    std::printf("photo grid vs QListView: %.2f\n", r);
    std::fflush(stdout);
    return 0;
}
