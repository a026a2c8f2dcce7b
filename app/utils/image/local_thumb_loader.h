#pragma once

#include <QCache>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>

class QThreadPool;

namespace vantrel {

// Thumbnails of photo files on this computer for the local tools' grids:
// decoded in workers at a width (a JPEG scaled down in the DCT first), the
// EXIF orientation applied, held in a bounded least-recently-used cache.
// A file is decoded again when its size or time changes (a file still being
// written). Requests that have not started and are no longer wanted (the
// grid scrolled away) are dropped.
class LocalThumbLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr int kWidth = 500;
    enum class State { loading, ready, failed };

    // workers 0: defaultWorkers().
    explicit LocalThumbLoader(int maxKilobytes = 128 * 1024, int workers = 0, QObject *parent = nullptr);
    ~LocalThumbLoader() override;

    static LocalThumbLoader &shared();

    // The thumbnail of the file as it is now; a null image while it is
    // decoded (requested here) or when it cannot be decoded.
    QImage thumbnail(const QString &path, State *state = nullptr);
    // Requests not started whose path is not in `paths` are dropped.
    void retainOnly(const QSet<QString> &paths);

    // Requests queued or decoding.
    int pendingCount() const { return int(_queued.size()); }
    static int defaultWorkers();

    // The photo file decoded upright at `width` (never wider than the
    // photo); null when it is no photo that decodes. Safe in any thread.
    static QImage decodeFile(const QString &path, int width);

signals:
    void ready(const QString &path);

private:
    struct Request
    {
        QString path;
        QString key;
    };
    // Runs in a worker: decodes queued requests until none is left.
    void _drain();
    void _finished(const Request &request, const QImage &image);

    QCache<QString, QImage> _images;
    QSet<QString> _failed;
    QSet<QString> _queued; // keys queued or decoding (interface thread only)
    QMutex _mutex;         // guards _queue and _running, shared with the workers
    std::deque<Request> _queue;
    int _running = 0;
    int _workers = 3;
    // Threads of their own: a long import holding the shared pool never
    // keeps the screen's thumbnails waiting.
    QThreadPool *_pool = nullptr;
};

} // namespace vantrel
