// On-site picking: the masonry of 3,000 loaded drafts of mixed shapes in a
// 1920 x 1080 window against a bare QListView in icon mode over the same
// photos and the same thumbnails (450 wide, from the application's disk
// cache, filled before timing): the layout, the first screen until every
// tile on it is painted, and scroll frames of one wheel notch (median and
// 95th percentile). Then the gallery's step onto a 6000 x 4000 photo fetched
// ahead and onto one that is not (the stand-in's CDN holds both pictures
// already), and slideshow frames during a cube and a flip. Printed last:
// the larger ratio masonry / QListView of the grid figures.
//
//   build-bench/bench/onsite_bench
#include "controller/onsite/project_local_select_controller.h"
#include "page/onsite/masonry_photos_view.h"
#include "page/onsite/project_local_play_page.h"
#include "page/photo/photo_viewer_zoom_view.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/theme.h"

#include "bench_drafts.h"
#include "cdn/cdn_pictures.h"

using namespace vantrel;

namespace {

constexpr int kOnsiteDrafts = 3000;
constexpr int kOnsiteNotches = 200;
constexpr int kOnsiteNotchPixels = 120;
const QSize kOnsiteWindow(1920, 1080);
const QSize kOnsiteGrid(1920, 1080 - 44 - 52);

struct OnsiteFigures
{
    double firstMs = 0;
    double medianMs = 0;
    double p95Ms = 0;
};

OnsiteFigures onsiteDrive(QAbstractScrollArea *view, PhotoThumbCache *thumbs, const std::function<bool()> &ready)
{
    OnsiteFigures f;
    f.firstMs = bench::firstScreen(view, kOnsiteGrid, thumbs, ready, 20000);
    bench::waitUntil([&] { return thumbs->pendingCount() == 0; }, 20000);
    // A frame is the scroll and a synchronous paint: the masonry lays out once, not per frame.
    const auto frame = [view](const std::function<void()> &change) {
        QElapsedTimer timer;
        timer.start();
        change();
        view->viewport()->repaint();
        return timer.nsecsElapsed() / 1e6;
    };
    std::tie(f.medianMs, f.p95Ms) =
        bench::median95(bench::scrollFrames(view, 1, kOnsiteNotches, kOnsiteNotchPixels, frame));
    view->hide();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);
    bench::SignedInStandIn standIn;
    if (!standIn.start("onsite bench"))
        return 1;
    QTemporaryDir &folder = standIn.folder;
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
    config.folder = folder.filePath(QStringLiteral("cache"));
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

    OnsiteFigures masonry;
    {
        PhotoThumbCache thumbs(&files, 192 * 1024, nullptr, MasonryPhotosView::kRequestWidth);
        MasonryPhotosView view(nullptr, &thumbs);
        view.resize(kOnsiteGrid);
        view.setPhotos(photos, true, true);
        const auto ready = [&] {
            for (int i = 0; i < photos.size(); ++i) {
                const QRectF tile = view.tileRect(i);
                if (tile.top() >= view.viewport()->height())
                    continue;
                if (tile.bottom() < 0)
                    continue;
                bool exact = false;
                const int px = int(std::ceil(std::max(tile.width(), tile.height())));
                thumbs.thumbnail(photos.at(i)->url, int(tile.width()), px, &exact);
                if (!exact)
                    return false;
            }
            return true;
        };
        masonry = onsiteDrive(&view, &thumbs, ready);
    }
    OnsiteFigures bare;
    const int side = int(layout.tileWidth);
    {
        PhotoThumbCache thumbs(&files, 192 * 1024, nullptr, MasonryPhotosView::kRequestWidth);
        const auto urlOf = [&photos](int i) { return photos.at(i)->url; };
        bench::BareThumbModel model(int(photos.size()), urlOf, {}, &thumbs, side);
        QListView view;
        bench::setUpBareList(view, &model, &thumbs, side, QSize(15, 15));
        const auto ready = [&] { return bench::bareListReady(view, &thumbs, int(photos.size()), urlOf); };
        bare = onsiteDrive(&view, &thumbs, ready);
    }

    // The gallery's step onto a 6000 x 4000 photo, fetched ahead and not.
    const QString bigA = QStringLiteral("bench/big_a-6000x4000-.jpg");
    const QString bigB = QStringLiteral("bench/big_b-6000x4000-.jpg");
    for (const QString &key : {bigA, bigB}) {
        standin::CdnPictures::declare(db, key, standin::PictureSpec(standin::PictureKind::Photo, QSize(6000, 4000), key));
        standin::CdnPictures::materialise(db, server.objects(), key);
    }
    const int requestWidth = 2000;
    bool ahead = false;
    CustomCacheManager::instance().getFile(CustomCachedNetworkImage::addressFor(cdn + bigA, requestWidth), &app,
                                           [&ahead](const CachedFile &) { ahead = true; });
    bench::waitUntil([&] { return ahead; }, 60000);
    const auto step = [&](const QString &url) {
        PhotoZoomView zoom;
        zoom.resize(1920, 1080 - 44 - 40 - 106);
        zoom.show();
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
            double worst = 0;
            for (int i = 1; i < 60; ++i) {
                QElapsedTimer timer;
                timer.start();
                play.setPagerPosition(i / 60.0);
                play.repaint();
                worst = std::max(worst, timer.nsecsElapsed() / 1e6);
            }
            (effect == 0 ? cubeWorst : flipWorst) = worst;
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
