#pragma once

// What the benchmarks of the draft grids share: the in-process stand-in with
// the demo studio signed in, waiting on a condition, the bare QListView in
// icon mode the grids are measured against, and the first screen and scroll
// frames of a view.
#include "bench_frames.h"
#include "model/photog.h"
#include "widget/photo_thumb_cache.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/stored_keys.h"
#include "service/api_session.h"

#include "demo_data.h"
#include "stand_in_server.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace vantrel::bench {

inline void waitUntil(const std::function<bool()> &condition, int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition() && waited.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline std::pair<double, double> median95(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

// The stand-in in this process, the application's store in a temporary
// folder and the demo studio's account signed in; undone when it goes.
class SignedInStandIn
{
public:
    ~SignedInStandIn() { KeyValueStore::setShared(nullptr); }

    // False, with the reason printed under `name`, when the stand-in did not start.
    // `onDisk`: the stand-in keeps its store and its objects in the temporary folder, not
    // in this process's memory, so the process's memory is the application's.
    bool start(const char *name, bool onDisk = false)
    {
        QString error;
        standin::StandInOptions options;
        options.keepRequestLog = false;
        // A kept folder's thumbnails are cached under the stand-in's address: the same each run.
        if (!qEnvironmentVariable("VANTREL_BENCH_KEEP").isEmpty())
            options.port = 47870;
        if (onDisk) {
            options.inMemory = false;
            options.dataDir = filePath(QStringLiteral("standin"));
        }
        if (!server.start(options, &error)) {
            std::fprintf(stderr, "%s: the stand-in did not start: %s\n", name, qPrintable(error));
            return false;
        }
        _store = std::make_unique<KeyValueStore>(filePath(QStringLiteral("store.json")));
        _store->setValue(StoredKeys::version, 1);
        _store->setValue(StoredKeys::platform, "mac");
        KeyValueStore::setShared(_store.get());
        AppSettings::shared().setApiBaseUrl(server.baseUrl().toString());
        AppSettings::shared().setCdnBaseUrl(cdn());
        const standin::Session session{standin::DemoData::studioId, 0};
        const QString token = server.accounts().openSession(session);
        auto account = std::make_shared<Photog>(Photog::fromJson(server.accounts().photog(session, token)));
        bool stored = false;
        ApiSession::shared().storeAccount(account, qApp, [&stored](bool) { stored = true; });
        waitUntil([&stored] { return stored; }, 5000);
        return true;
    }
    QString cdn() const { return server.baseUrl().toString() + QStringLiteral("/cdn/"); }
    // A file of the run: in a temporary folder, or with VANTREL_BENCH_KEEP in that folder,
    // kept for the next run (the stand-in's drawn pictures and the disk cache of thumbnails
    // then take seconds instead of minutes to warm).
    QString filePath(const QString &name) const
    {
        const QString kept = qEnvironmentVariable("VANTREL_BENCH_KEEP");
        if (kept.isEmpty())
            return folder.filePath(name);
        QDir().mkpath(kept);
        return QDir(kept).filePath(name);
    }

    QTemporaryDir folder;
    standin::StandInServer server;

private:
    std::unique_ptr<KeyValueStore> _store;
};

// The bare list's model: one item a photo, its thumbnail at `side` as the decoration.
class BareThumbModel : public QAbstractListModel
{
public:
    BareThumbModel(int count, std::function<QString(int)> urlOf, std::function<QString(int)> nameOf,
                   PhotoThumbCache *thumbs, int side, int captionHeight = 49)
        : _count(count), _urlOf(std::move(urlOf)), _nameOf(std::move(nameOf)), _thumbs(thumbs), _side(side),
          _captionHeight(captionHeight)
    {
    }
    void setSide(int side)
    {
        beginResetModel();
        _side = side;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // The cell is its square and caption before its picture has come: a list laid out
        // while the pictures were on their way would otherwise size every cell by its name.
        if (role == Qt::SizeHintRole)
            return QSize(_side, _side + _captionHeight);
        if (role == Qt::DisplayRole && _nameOf)
            return _nameOf(index.row());
        if (role != Qt::DecorationRole)
            return {};
        const QPixmap pixmap = _thumbs->thumbnail(_urlOf(index.row()), _side, _side);
        return pixmap.isNull() ? QVariant() : QVariant(pixmap);
    }

private:
    int _count;
    std::function<QString(int)> _urlOf;
    std::function<QString(int)> _nameOf;
    PhotoThumbCache *_thumbs;
    int _side;
    int _captionHeight;
};

// The bare list: icon mode, static, uniform cells of `side` plus `margin`
// around them, repainted as thumbnails arrive.
inline void setUpBareList(QListView &view, QAbstractItemModel *model, PhotoThumbCache *thumbs, int side, QSize margin)
{
    view.setViewMode(QListView::IconMode);
    view.setMovement(QListView::Static);
    view.setResizeMode(QListView::Adjust);
    view.setUniformItemSizes(true);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view.setIconSize(QSize(side, side));
    view.setGridSize(QSize(side, side) + margin);
    view.setModel(model);
    QObject::connect(thumbs, &PhotoThumbCache::ready, view.viewport(), [&view] { view.viewport()->update(); });
}

// Every thumbnail of the bare list's first screen is there at its side.
inline bool bareListReady(QListView &view, PhotoThumbCache *thumbs, int count, const std::function<QString(int)> &urlOf)
{
    const QSize grid = view.gridSize();
    const int perRow = std::max(1, view.viewport()->width() / grid.width());
    const int rows = view.viewport()->height() / grid.height() + 1;
    const int side = view.iconSize().width();
    for (int i = 0; i < std::min(count, perRow * rows); ++i) {
        bool exact = false;
        thumbs->thumbnail(urlOf(i), side, side, &exact);
        if (!exact)
            return false;
    }
    return true;
}

// Milliseconds from showing the view at `size` until `ready` holds and the screen is painted.
inline double firstScreen(QAbstractScrollArea *view, QSize size, PhotoThumbCache *thumbs,
                          const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer first;
    first.start();
    view->resize(size);
    view->show();
    if (auto *items = qobject_cast<QAbstractItemView *>(view))
        items->doItemsLayout();
    view->viewport()->repaint();
    while (!ready() && first.elapsed() < timeoutMs) {
        QApplication::processEvents(QEventLoop::AllEvents, 2);
        if (thumbs->pendingCount() == 0)
            view->viewport()->repaint();
    }
    view->viewport()->repaint();
    return first.nsecsElapsed() / 1e6;
}

// The frames of a scroll notch by notch from notch `from` to `to` (either
// way), each one `frame` of a move of the scroll bar.
inline std::vector<double> scrollFrames(QAbstractScrollArea *view, int from, int to, int notchPixels,
                                        const std::function<double(const std::function<void()> &)> &frame)
{
    std::vector<double> ms;
    QScrollBar *bar = view->verticalScrollBar();
    const int step = to >= from ? 1 : -1;
    for (int i = from; i != to + step; i += step) {
        ms.push_back(frame([bar, i, notchPixels] { bar->setValue(i * notchPixels); }));
        QApplication::processEvents(QEventLoop::AllEvents, 8);
    }
    return ms;
}

} // namespace vantrel::bench
