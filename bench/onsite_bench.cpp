// On-site picking: the masonry of 3,000 loaded drafts of mixed shapes in a
// 1920 x 1080 window against a bare QListView in icon mode over the same
// photos and the same thumbnails (450 wide, from the application's disk
// cache, filled before timing), its square cells of the masonry's column
// width filled with the photo cut to the square as the masonry's tiles are
// filled (letterboxed, the list would paint about a third less picture a
// frame than the masonry): the layout, the first screen until every tile on
// it is painted, and scroll frames of one wheel notch (median and
// 95th percentile). Then the gallery's step onto a 6000 x 4000 photo fetched
// ahead as the gallery decodes the photos beside the shown one, and onto one
// that is not (the stand-in's CDN holds both pictures already), and
// slideshow frames during a cube and a flip. Printed last:
// the larger ratio masonry / QListView of the grid figures. The two grids
// are measured turn about, the first screen as the median of three fresh
// grids and each scroll frame as the fastest of three passes over warm
// thumbnails, so that another process on the machine moves the ratio little.
//
//   build-bench/bench/onsite_bench
#include "controller/onsite/project_local_select_controller.h"
#include "page/onsite/masonry_photos_view.h"
#include "page/onsite/project_local_play_page.h"
#include "widget/photo_viewer_zoom_view.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "utils/common_util.h"
#include "widget/theme.h"

#include <QWindow>

#include "bench_drafts.h"
#include "cdn/cdn_pictures.h"

using namespace vantrel;

namespace {

constexpr int kOnsiteDrafts = 3000;
constexpr int kOnsiteNotches = 200;
constexpr int kOnsiteNotchPixels = 120;
const QSize kOnsiteWindow(1920, 1080);
const QSize kOnsiteGrid(1920, 1080 - 44 - 52);

constexpr int kOnsiteRounds = 3;
// Enough for every thumbnail of the scroll path of either grid, so that no
// timed frame finds one dropped (and draws less, or another size, scaled).
constexpr int kOnsiteThumbKilobytes = 480 * 1024;

struct OnsiteFigures
{
    double firstMs = 0;
    double medianMs = 0;
    double p95Ms = 0;
};

double onsiteMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One of the two grids with a memory cache of its own over the shared disk
// cache, and what "every tile of the first screen is there" means for it.
struct OnsiteGrid
{
    std::unique_ptr<PhotoThumbCache> thumbs;
    std::unique_ptr<QAbstractScrollArea> view;
    std::function<bool()> ready;
};

// A frame is the scroll and a synchronous paint: the grid lays out once, not per frame.
double onsiteFrame(QAbstractScrollArea *view, int notch)
{
    QElapsedTimer timer;
    timer.start();
    view->verticalScrollBar()->setValue(notch * kOnsiteNotchPixels);
    view->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// The scroll path once without timing, each notch waiting for its
// thumbnails, so that the timed passes measure painting, not decoding.
void onsiteWarm(OnsiteGrid &grid)
{
    for (int notch = 1; notch <= kOnsiteNotches; ++notch) {
        onsiteFrame(grid.view.get(), notch);
        bench::waitUntil([&] { return grid.thumbs->pendingCount() == 0; }, 20000);
        grid.view->viewport()->repaint();
    }
}

// The figures of the two grids measured turn about, so that both see the
// same load of a shared machine: the first screen is the median of fresh
// grids (empty memory caches), each scroll frame the fastest of its passes
// (a frame slowed by another process shows in no pass but one), then the
// median and 95th percentile over the notches.
std::pair<OnsiteFigures, OnsiteFigures> onsiteCompare(const std::function<OnsiteGrid()> &makeA,
                                                      const std::function<OnsiteGrid()> &makeB)
{
    std::vector<double> first[2];
    for (int round = 0; round < kOnsiteRounds; ++round) {
        for (int which = 0; which < 2; ++which) {
            OnsiteGrid grid = (which == 0 ? makeA : makeB)();
            first[which].push_back(bench::firstScreen(grid.view.get(), kOnsiteGrid, grid.thumbs.get(), grid.ready, 20000));
        }
    }
    OnsiteGrid grids[2] = {makeA(), makeB()};
    std::vector<double> fastest[2];
    for (int which = 0; which < 2; ++which) {
        bench::firstScreen(grids[which].view.get(), kOnsiteGrid, grids[which].thumbs.get(), grids[which].ready, 20000);
        onsiteWarm(grids[which]);
        fastest[which].assign(kOnsiteNotches, 1e9);
    }
    for (int pass = 0; pass < kOnsiteRounds; ++pass) {
        for (int which = 0; which < 2; ++which) {
            for (int notch = 1; notch <= kOnsiteNotches; ++notch) {
                double &best = fastest[which][notch - 1];
                best = std::min(best, onsiteFrame(grids[which].view.get(), notch));
                QApplication::processEvents(QEventLoop::AllEvents, 8);
            }
        }
    }
    OnsiteFigures out[2];
    for (int which = 0; which < 2; ++which) {
        out[which].firstMs = onsiteMedian(first[which]);
        std::tie(out[which].medianMs, out[which].p95Ms) = bench::median95(fastest[which]);
    }
    return {out[0], out[1]};
}

// The bare list's thumbnails: decoded with the shorter side at the cell's
// side (the longer one as the cache counts it), cut to the centred square
// once per decoded thumbnail.
class OnsiteCoverModel : public QAbstractListModel
{
public:
    OnsiteCoverModel(const OnsitePhotos &photos, PhotoThumbCache *thumbs, int side)
        : _photos(photos), _thumbs(thumbs), _side(side), _cut(photos.size())
    {
    }
    static int coverPixels(const QString &url, int side)
    {
        const double height = CommonUtil::getPhotoHeight(url, side);
        return int(std::ceil(height >= side ? height : side * double(side) / height));
    }
    bool ready(int index) const
    {
        bool exact = false;
        const QString &url = _photos.at(index)->url;
        _thumbs->thumbnail(url, _side, coverPixels(url, _side), &exact);
        return exact;
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(_photos.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The cell is its square before its picture has come: a list laid out while the
        // pictures were on their way would otherwise give every cell no width, and paint none.
        if (role == Qt::SizeHintRole)
            return QSize(_side, _side);
        if (role != Qt::DecorationRole)
            return {};
        const QString &url = _photos.at(index.row())->url;
        const QPixmap picture = _thumbs->thumbnail(url, _side, coverPixels(url, _side));
        if (picture.isNull())
            return {};
        Cut &cut = _cut[index.row()];
        if (cut.source != picture.cacheKey()) {
            const int square = std::min(picture.width(), picture.height());
            cut.source = picture.cacheKey();
            cut.pixmap = picture.copy((picture.width() - square) / 2, (picture.height() - square) / 2, square, square);
            if (square != _side)
                cut.pixmap = cut.pixmap.scaled(_side, _side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
        return cut.pixmap;
    }

private:
    struct Cut
    {
        qint64 source = 0;
        QPixmap pixmap;
    };
    const OnsitePhotos &_photos;
    PhotoThumbCache *_thumbs;
    int _side;
    mutable std::vector<Cut> _cut;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    bench::SignedInStandIn standIn;
    if (!standIn.start("onsite bench"))
        return 1;
    standin::StandInServer &server = standIn.server;

    // The drafts as the controller holds them, their pictures declared on the CDN.
    const standin::Database &db = server.database();
    const QString cdn = standIn.cdn();
    const QList<QSize> sizes = {{720, 480}, {480, 720}, {640, 640}, {800, 450}, {600, 900}};
    OnsitePhotos photos;
    db.exec(QStringLiteral("BEGIN"));
    for (int i = 0; i < kOnsiteDrafts; ++i) {
        const QSize size = sizes.at(i % sizes.size());
        const QString key = QStringLiteral("bench/onsite%1-%2x%3-.jpg").arg(i + 1).arg(size.width()).arg(size.height());
        standin::CdnPictures::declare(db, key, standin::PictureSpec(standin::PictureKind::Photo, size, key));
        auto photo = std::make_shared<PhotoDraft>();
        photo->id = i + 1;
        photo->url = cdn + key;
        photo->status = i % 5 == 0 ? 1 : 0;
        photo->isRecommend = i % 7 == 0 ? 1 : 0;
        if (i % 9 == 0)
            photo->tags = QStringLiteral("精修,放大");
        photos.append(photo);
    }
    db.exec(QStringLiteral("COMMIT"));

    CustomCacheConfig config;
    config.folder = standIn.filePath(QStringLiteral("cache"));
    config.maxEntries = kOnsiteDrafts + 100;
    CustomCacheManager files(config);
    int fetched = 0;
    QElapsedTimer warming;
    warming.start();
    for (const OnsitePhoto &photo : photos)
        files.getFile(CustomCachedNetworkImage::addressFor(photo->url, qreal(MasonryPhotosView::kRequestWidth)), &app,
                      [&fetched](const CachedFile &) { ++fetched; });
    bench::waitUntil([&] { return fetched == kOnsiteDrafts; }, 600000);
    std::printf("%d drafts, their 450-wide thumbnails cached in %.1f s\n", kOnsiteDrafts, warming.elapsed() / 1000.0);

    // Layout.
    QStringList urls;
    for (const OnsitePhoto &photo : photos)
        urls << photo->url;
    QElapsedTimer layoutTimer;
    layoutTimer.start();
    const auto layout = MasonryPhotosView::layout(kOnsiteGrid.width(), urls, true);
    const double layoutMs = layoutTimer.nsecsElapsed() / 1e6;

    const int side = int(layout.tileWidth);
    const auto makeMasonry = [&] {
        OnsiteGrid grid;
        grid.thumbs = std::make_unique<PhotoThumbCache>(&files, kOnsiteThumbKilobytes, nullptr, MasonryPhotosView::kRequestWidth);
        auto view = std::make_unique<MasonryPhotosView>(nullptr, grid.thumbs.get());
        view->resize(kOnsiteGrid);
        view->setPhotos(photos, true, true);
        grid.ready = [&photos, masonry = view.get(), thumbs = grid.thumbs.get()] {
            for (int i = 0; i < photos.size(); ++i) {
                const QRectF tile = masonry->tileRect(i);
                if (tile.top() >= masonry->viewport()->height() || tile.bottom() < 0)
                    continue;
                bool exact = false;
                const int px = int(std::ceil(std::max(tile.width(), tile.height())));
                thumbs->thumbnail(photos.at(i)->url, int(tile.width()), px, &exact);
                if (!exact)
                    return false;
            }
            return true;
        };
        grid.view = std::move(view);
        return grid;
    };
    std::vector<std::unique_ptr<OnsiteCoverModel>> models;
    const auto makeBare = [&] {
        OnsiteGrid grid;
        grid.thumbs = std::make_unique<PhotoThumbCache>(&files, kOnsiteThumbKilobytes, nullptr, MasonryPhotosView::kRequestWidth);
        models.push_back(std::make_unique<OnsiteCoverModel>(photos, grid.thumbs.get(), side));
        auto view = std::make_unique<QListView>();
        bench::setUpBareList(*view, models.back().get(), grid.thumbs.get(), side, QSize(15, 15));
        grid.ready = [list = view.get(), model = models.back().get(), &photos] {
            const QSize cell = list->gridSize();
            const int perRow = std::max(1, list->viewport()->width() / cell.width());
            const int rows = list->viewport()->height() / cell.height() + 1;
            for (int i = 0; i < std::min(int(photos.size()), perRow * rows); ++i)
                if (!model->ready(i))
                    return false;
            return true;
        };
        grid.view = std::move(view);
        return grid;
    };
    const auto [masonry, bare] = onsiteCompare(makeMasonry, makeBare);

    // The gallery's step onto a 6000 x 4000 photo, fetched ahead and not.
    const QString bigA = QStringLiteral("bench/big_a-6000x4000-.jpg");
    const QString bigB = QStringLiteral("bench/big_b-6000x4000-.jpg");
    for (const QString &key : {bigA, bigB}) {
        standin::CdnPictures::declare(db, key, standin::PictureSpec(standin::PictureKind::Photo, QSize(6000, 4000), key));
        standin::CdnPictures::materialise(db, server.objects(), key);
    }
    const int requestWidth = 2000;
    // Fetched ahead as the gallery does for the photos beside the shown one.
    const QSize zoomArea(1920, 1080 - 44 - 40 - 106);
    {
        PhotoZoomView ahead;
        ahead.resize(zoomArea);
        ahead.prefetch(cdn + bigA, requestWidth);
        bool shown = false;
        QObject::connect(&ahead, &PhotoZoomView::imageLoaded, &app, [&shown] { shown = true; });
        ahead.setUrl(cdn + bigA, requestWidth); // answered once the prefetch is in
        bench::waitUntil([&] { return shown; }, 60000);
    }
    const auto step = [&](const QString &url) {
        PhotoZoomView zoom;
        zoom.resize(zoomArea);
        zoom.show();
        bench::waitUntil([&] { return zoom.windowHandle() && zoom.windowHandle()->isExposed(); }, 5000);
        bool arrived = false;
        QObject::connect(&zoom, &PhotoZoomView::imageLoaded, &app, [&arrived] { arrived = true; });
        QElapsedTimer timer;
        timer.start();
        zoom.setUrl(url, requestWidth);
        bench::waitUntil([&] { return arrived; }, 60000);
        zoom.repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    const double prefetchedMs = step(cdn + bigA);
    const double coldMs = step(cdn + bigB);

    // Slideshow frames during a cube and a flip.
    double cubeWorst = 0;
    double flipWorst = 0;
    {
        Project project;
        project.id = 0;
        ProjectLocalPlayPage play(project);
        play.resize(kOnsiteWindow);
        play.show();
        bench::waitUntil([&] { return play.windowHandle() && play.windowHandle()->isExposed(); }, 5000);
        QList<PhotoDraft> two(2);
        two[0].url = QStringLiteral("a");
        two[1].url = QStringLiteral("b");
        play.setPhotos(two);
        QImage a(kOnsiteWindow, QImage::Format_RGB32);
        a.fill(QColor(0x2F, 0x6E, 0x9B));
        QImage b(QSize(1620, 1080), QImage::Format_RGB32);
        b.fill(QColor(0xC9, 0x8B, 0x5E));
        play.setPicture(QStringLiteral("a"), a);
        play.setPicture(QStringLiteral("b"), b);
        for (const int effect : {0, 4}) {
            play.setEffectIndex(effect);
            // Each position's frame is the fastest of the passes, as the scroll frames are.
            std::vector<double> fastest(59, 1e9);
            for (int pass = 0; pass < kOnsiteRounds; ++pass) {
                for (int i = 1; i < 60; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    play.setPagerPosition(i / 60.0);
                    play.repaint();
                    fastest[i - 1] = std::min(fastest[i - 1], timer.nsecsElapsed() / 1e6);
                }
            }
            (effect == 0 ? cubeWorst : flipWorst) = *std::max_element(fastest.cbegin(), fastest.cend());
        }
    }

    std::printf("window %dx%d, %d columns of %.0f\n", kOnsiteWindow.width(), kOnsiteWindow.height(), layout.columns,
                layout.tileWidth);
    std::printf("masonry layout of %d: %.2f ms\n", kOnsiteDrafts, layoutMs);
    std::printf("masonry   first screen %7.1f ms | scroll median %6.2f p95 %6.2f ms\n", masonry.firstMs,
                masonry.medianMs, masonry.p95Ms);
    std::printf("QListView first screen %7.1f ms | scroll median %6.2f p95 %6.2f ms\n", bare.firstMs, bare.medianMs,
                bare.p95Ms);
    std::printf("gallery step onto 6000x4000: fetched ahead %.1f ms (goal 100), cold %.1f ms (goal 400)\n",
                prefetchedMs, coldMs);
    std::printf("slideshow frames: cube worst %.2f ms, flip worst %.2f ms (goal 16)\n", cubeWorst, flipWorst);
    const auto ratio = [](double ours, double theirs) { return theirs > 0.01 ? ours / theirs : 1.0; };
    const double r = std::max({ratio(masonry.firstMs, bare.firstMs), ratio(masonry.medianMs, bare.medianMs),
                               ratio(masonry.p95Ms, bare.p95Ms)});
    std::printf("onsite grid vs QListView: %.2f\n", r);
    std::fflush(stdout);
    return 0;
}
