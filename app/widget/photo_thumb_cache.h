#pragma once

#include "widget/cached_image/fetch_failures.h"
#include "widget/cached_image/image_budget.h"

#include <QCache>
#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

#include <deque>

namespace vantrel {

class CustomCacheManager;

// The thumbnails of the photo grids: the picture at
// scaleImage(url, min(800, the photo's own width)) fetched through the application's disk
// cache, decoded in worker threads straight to the cell side (device
// pixels) and held in a bounded least-recently-used memory cache. While a
// thumbnail of a new side is on its way, the one held at another side of
// the same photo is answered to be drawn scaled. Requests beyond a few
// decodes at a time wait in a queue that the grid reorders to what is on
// screen.
class PhotoThumbCache : public QObject
{
    Q_OBJECT
public:
    // `maxKilobytes` bounds the decoded thumbnails held.
    // `requestWidth`: how wide the pictures are asked of cloud storage.
    explicit PhotoThumbCache(CustomCacheManager *files = nullptr, int maxKilobytes = ImageBudget::photoThumbsKilobytes,
                             QObject *parent = nullptr, int requestWidth = 800);
    ~PhotoThumbCache() override;

    // The one cache of the photo grids.
    static PhotoThumbCache &shared();

    // The address fetched for a photo: 800 wide, never wider than the photo.
    static QString addressFor(const QString &url);
    // The address this cache fetches for a photo.
    QString fetchedAddress(const QString &url) const;

    // The thumbnail of url at exactly `pixels` (device pixels, the longer side), or,
    // while that one is fetched, the one held at another side (exact false), or null.
    // A missing exact one is requested ahead of the prefetches. `side` is the cell's
    // side in points.
    QPixmap thumbnail(const QString &url, int side, int pixels, bool *exact = nullptr);
    // Asks for it without answering (one screen ahead).
    void prefetch(const QString &url, int side, int pixels);
    // The thumbnail of url at exactly `pixels` is held.
    bool holds(const QString &url, int pixels) const { return _pixmaps.contains(Key{url, pixels}); }
    // Requests not yet started that are not in `keep` are dropped (scrolled away).
    void retainOnly(const QSet<QString> &keepUrls);

    int heldKilobytes() const { return _pixmaps.totalCost(); }
    int heldCount() const { return _pixmaps.count(); }
    int pendingCount() const { return int(_pending.size()); }

signals:
    // A thumbnail of url arrived.
    void ready(const QString &url);

private:
    // A thumbnail: the photo and the side it is decoded to. The photo's address
    // names the fetched picture alone (this cache asks one width), so a look-up
    // builds no address.
    struct Key
    {
        QString url;
        int pixels = 0;
        friend bool operator==(const Key &a, const Key &b) { return a.pixels == b.pixels && a.url == b.url; }
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.url, key.pixels); }
    };
    struct Request
    {
        Key key;
        QString address;
    };
    void _request(const QString &url, int pixels, bool urgent);
    void _pump();
    void _decode(const Request &request, const QString &path, const QByteArray &bytes);

    CustomCacheManager *_files;
    int _requestWidth;
    QCache<Key, QPixmap> _pixmaps;
    QHash<QString, int> _latestPixels; // url -> side of the last thumbnail held
    QSet<Key> _pending;                // asked for and not yet answered
    FetchFailures<Key> _failed;        // asked again once a while has passed
    std::deque<Request> _queue;
    int _running = 0;
};

} // namespace vantrel
