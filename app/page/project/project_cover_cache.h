#pragma once

#include "widget/cached_image/fetch_failures.h"
#include "widget/cached_image/image_budget.h"

#include <QCache>
#include <QObject>
#include <QPixmap>
#include <QSet>
#include <QSize>
#include <QString>

namespace vantrel {

class CustomCacheManager;

// The pictures of the project grids (covers and avatars), fetched through
// the application's disk cache, decoded and scaled off the UI thread, and
// kept as pixmaps by address in a memory cache of bounded size: pictures of
// cards scrolled away go once newer ones need the room.
class ProjectCoverCache : public QObject
{
    Q_OBJECT
public:
    // `maxKilobytes` bounds the decoded pixmaps held.
    explicit ProjectCoverCache(CustomCacheManager *files = nullptr, int maxKilobytes = ImageBudget::projectCoversKilobytes,
                               QObject *parent = nullptr);

    // The one cache of the project lists, deleted with the application.
    static ProjectCoverCache &shared();

    // The picture of this address scaled to cover `size` and cropped to it, or a
    // null pixmap while it is being fetched; `ready` follows its arrival.
    // `requestWidth` picks the thumbnail fetched from cloud storage (0 or
    // less: the address as it is). `whole`: fitted within `size` instead, not
    // cropped (a mark shown entire).
    QPixmap picture(const QString &url, QSize size, int requestWidth, bool whole = false);

    int heldKilobytes() const { return _pixmaps.totalCost(); }
    int heldCount() const { return _pixmaps.count(); }
    int pendingCount() const { return int(_pending.size()); }

signals:
    void ready(const QString &url);

private:
    CustomCacheManager *_files;
    QCache<QString, QPixmap> _pixmaps; // by address and size
    QSet<QString> _pending;
    FetchFailures<QString> _failed; // asked again once a while has passed
};

} // namespace vantrel
