#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QFuture>
#include <QThreadPool>
#include <QTimer>

#include <deque>
#include <functional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace vantrel {

struct CustomCacheConfig
{
    // Where the files lie; empty: "customCacheKey" under the system's temporary
    // folder. The folder is this user's alone (0700, its files 0600): one that
    // is a link or belongs to another user is left alone for "<folder>-<uid>"
    // beside it.
    QString folder;
    int maxEntries = 1000;
    qint64 staleAfterSeconds = 604800; // 7 days after the fetch
    int maxConcurrentDownloads = 10;
    // The clock; the system's when empty.
    std::function<QDateTime()> now;
};

// What a look-up gives: the cached file and, right after a download, its
// bytes; or the reason it failed.
struct CachedFile
{
    QString path;
    QByteArray bytes;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// The one disk cache of network pictures. Files are named by the SHA-256 of
// their address; only http and https addresses are fetched. A file is
// fetched again 7 days after it was fetched; beyond 1000 files the least
// recently used go; at most 10 downloads run at a time and one address is
// downloaded once however many ask for it at the same time.
class CustomCacheManager : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *kCacheKey = "customCacheKey";

    explicit CustomCacheManager(CustomCacheConfig config = {}, QObject *parent = nullptr);
    ~CustomCacheManager() override;

    // The application's cache, made at first use and kept for the run.
    static CustomCacheManager &instance();

    using Done = std::function<void(const CachedFile &)>;
    // Calls done on the UI thread, never once the context is gone.
    void getFile(const QString &url, QObject *context, Done done);

    QString folder() const { return _folder; }
    QString filePathFor(const QString &url) const;
    bool containsFresh(const QString &url) const;
    int entryCount() const;
    int activeDownloads() const { return _active; }
    int peakDownloads() const { return _peak; }
    int queuedDownloads() const { return int(_queue.size()); }
    // Writes the index now (it is otherwise written in a worker shortly after a change).
    void flush();
    void clear();

private:
    struct Entry
    {
        qint64 fetched = 0; // ms since the epoch
        qint64 used = 0;
    };
    struct Waiter
    {
        QPointer<QObject> context;
        bool hasContext;
        Done done;
    };

    using Entries = QHash<QString, Entry>;
    // A look-up asked for before the index was read, answered once it is.
    struct Asked
    {
        QString url;
        QPointer<QObject> context;
        bool hasContext;
        Done done;
    };
    static QString _keyOf(const QString &url);
    struct Loaded
    {
        Entries entries;
        bool trimmed = false; // files beyond the limit were removed
    };
    // The folder's files and their index as the disk holds them, the least
    // recently used beyond the limit removed (any thread).
    static Loaded _read(const QString &folder, int maxEntries);
    // The read index taken in: waited for if it is still being read.
    void _ensureLoaded() const;
    void _adopt(Loaded loaded);
    // The keys of the `count` least recently used entries.
    static QStringList _leastUsed(const Entries &entries, int count);
    // The index of these entries written to the folder's index file (any thread).
    static void _writeIndex(const QString &folder, const Entries &entries);
    // The delayed save: the index written in a worker, one write at a time.
    void _saveInBackground();
    qint64 _nowMs() const;
    void _scheduleSave();
    void _startQueued();
    void _start(const QString &url);
    void _finished(const QString &url, QNetworkReply *reply);
    void _deliver(const QString &url, const CachedFile &file);
    // The downloaded bytes under `path`; false where the disk refused them.
    static bool _store(const QString &path, const QByteArray &bytes);
    // Takes out of the index the least recently used entries beyond the
    // limit, keeping room for `room` more; their files are for the caller to remove.
    QStringList _takeExcess(int room);
    static void _remove(const QString &folder, const QStringList &keys);

    CustomCacheConfig _config;
    QString _folder;
    QNetworkAccessManager *_network;
    Entries _entries; // by key
    // The index is read in the files' thread at start, off the first
    // screen's way; the look-ups asked meanwhile wait for it.
    QFuture<Loaded> _loading;
    bool _loaded = false;
    std::vector<Asked> _asked;
    QHash<QString, std::vector<Waiter>> _waiting; // by address
    std::deque<QString> _queue;
    int _active = 0;
    int _peak = 0;
    QTimer _saveTimer;
    QFuture<void> _saving;       // the index written in a worker
    bool _saveAgain = false;     // changed while it was written
    // One thread that writes downloaded files and removes evicted ones, in
    // the order asked: on a disk busy with an upload an open or an unlink
    // takes longer than a frame. Last, so it is done before the rest goes.
    QThreadPool _files;
    // The index's thread: its synced write can wait long on a busy disk,
    // and in the global pool it would hold a thread that Qt's painting
    // hands its large fills to and waits for.
    QThreadPool _indexWriter;
};

} // namespace vantrel
