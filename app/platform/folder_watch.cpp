/*
 * Reports files created, modified and deleted in a folder by comparing listings. watch() takes the
 * first listing as the baseline, without reporting it, and a timer then hands its files to the
 * watcher in batches. A directory signal leads to a rescan against _entries; a file signal
 * refreshes one entry, or rescans when the file is gone. Both paths end in _report(), which calls
 * the listener.
 */
#include "platform/folder_watch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QTimer>

namespace vantrel {

FolderWatch::~FolderWatch() = default;

namespace {

// Follows a folder through QFileSystemWatcher: the folder itself for entries
// that come and go, each file for changes of its content. The listing is
// compared with the one before to tell what changed.
class QtFolderWatch : public FolderWatch
{
public:
    void watch(const QString &folder, Listener listener) override
    {
        // Deleting the old watcher ends its timer and connections, so nothing from the previous
        // folder reaches the new listener.
        cancel();
        _folder = folder;
        _listener = std::move(listener);
        _watcher = std::make_unique<QFileSystemWatcher>();
        _entries = _list();
        _watcher->addPath(folder);
        // The files are followed a batch per turn of the event loop: a
        // folder of thousands of photos never holds the screen still.
        _unwatched = _entries.keys();
        // A child of the watcher, so cancel() deletes the two together and no batch runs on after
        // it.
        auto *batches = new QTimer(_watcher.get());
        QObject::connect(batches, &QTimer::timeout, _watcher.get(), [this, batches] {
            QStringList batch;
            // 450 files take three turns: 200, 200 and 50, and the timer stops in the third.
            while (!_unwatched.isEmpty() && batch.size() < kWatchBatch) {
                const QString path = _unwatched.takeLast();
                // A rescan may have dropped the path since it was queued.
                if (_entries.contains(path))
                    batch.append(path);
            }
            if (!batch.isEmpty())
                _watcher->addPaths(batch);
            if (_unwatched.isEmpty())
                batches->stop();
        });
        batches->start(0);
        QObject::connect(_watcher.get(), &QFileSystemWatcher::directoryChanged, _watcher.get(),
                         [this](const QString &) { _rescan(); });
        QObject::connect(_watcher.get(), &QFileSystemWatcher::fileChanged, _watcher.get(), [this](const QString &path) {
            if (QFileInfo(path).isFile()) {
                // The new stamp is stored so that the next rescan doesn't report the same change
                // again.
                _entries.insert(path, _stamp(QFileInfo(path)));
                _report(Change::modified, path);
            } else {
                _rescan();
            }
        });
    }

    void cancel() override
    {
        _watcher.reset();
        _entries.clear();
        _unwatched.clear();
        _listener = nullptr;
    }

private:
    static constexpr int kWatchBatch = 200;

    // A file counts as modified when its size or its time, in milliseconds since the epoch,
    // differs.
    struct Stamp
    {
        qint64 size = 0;
        qint64 modified = 0;
        bool operator==(const Stamp &) const = default;
    };

    static Stamp _stamp(const QFileInfo &info)
    {
        return {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }

    // The keys are the same strings that addPaths() gets, so the two can be matched. A folder that
    // no longer exists lists as empty, and a rescan of it reports all the known files as deleted.
    QHash<QString, Stamp> _list() const
    {
        QHash<QString, Stamp> entries;
        const QFileInfoList infos = QDir(_folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QFileInfo &info : infos)
            entries.insert(info.filePath(), _stamp(info));
        return entries;
    }

    // With a and b known, and b (now larger) and c listed, this reports a deleted, c created and b
    // modified. A rename within the folder comes out as a deletion followed by a creation.
    void _rescan()
    {
        const QHash<QString, Stamp> now = _list();
        QStringList gone;
        for (auto it = _entries.cbegin(); it != _entries.cend(); ++it) {
            if (!now.contains(it.key()))
                gone.append(it.key());
        }
        QStringList added;
        QStringList modified;
        for (auto it = now.cbegin(); it != now.cend(); ++it) {
            const auto before = _entries.constFind(it.key());
            if (before == _entries.cend())
                added.append(it.key());
            else if (!(*before == *it))
                modified.append(it.key());
        }
        // Stored before the reports, so the next comparison starts from this listing.
        _entries = now;
        // The batches cover just the first listing, so new files are followed from here. Gone ones
        // need no removal: QFileSystemWatcher drops files that are removed or renamed.
        if (!added.isEmpty())
            _watcher->addPaths(added);
        for (const QString &path : std::as_const(gone))
            _report(Change::deleted, path);
        for (const QString &path : std::as_const(added))
            _report(Change::created, path);
        for (const QString &path : std::as_const(modified))
            _report(Change::modified, path);
    }

    void _report(Change change, const QString &path)
    {
        if (_listener)
            _listener(change, path);
    }

    QString _folder;
    Listener _listener;
    // Null while nothing is watched.
    std::unique_ptr<QFileSystemWatcher> _watcher;
    QHash<QString, Stamp> _entries;
    QStringList _unwatched; // listed files not followed yet
};

} // namespace

std::unique_ptr<FolderWatch> FolderWatch::create()
{
    return std::make_unique<QtFolderWatch>();
}

} // namespace vantrel
