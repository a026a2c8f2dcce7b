#pragma once

#include "platform/controller.h"
#include "utils/file/file_failure.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class QThreadPool;

namespace vantrel {

// One photo of a compress batch; handed whole, by value, to its worker.
struct CompressItem
{
    enum Status
    {
        queued = 0,
        compressing = 1,
        done = 2,
        failed = 3, // "压缩失败": finished without a file
    };

    QString path;
    QString name;
    int status = queued;
    qint64 maxPixels = 0;
    int quality = 75;
    QString output; // the file written, once done
    QString error;  // why it failed, in the user's words
};

// Decodes the photo, turns it upright and samples it down when its upright
// size has more pixels than maxPixels, and encodes it by its name's
// extension: PNG at quality ÷ 10 with the Paeth filter, anything else JPEG
// at quality without chroma subsampling, carrying the EXIF (whole when the
// pixels are kept as stored). A result larger than the file is encoded once
// more (PNG level 6, JPEG 60 at 4:2:0) and kept. Nothing when the file
// cannot be read, decoded or encoded; `why` then says which. Pure; runs in
// a worker.
std::optional<QByteArray> compressImage(const CompressItem &item, FileFailure *why = nullptr);

// The compress tool ("批量压缩"): the batch, its settings and the run, which
// compresses up to parallelCount photos at once in the tool's own pool and
// writes each into desPath + "/压缩图" without replacing any file. Closing
// (onClose) stops the run before its next photo; photos already in a worker
// are finished and written.
class CompressToolController : public Controller
{
    Q_OBJECT
public:
    enum State
    {
        closed = -1,
        idle = 0,
        running = 1,
        finished = 2,
    };

    explicit CompressToolController(QObject *parent = nullptr);
    ~CompressToolController() override;

    // "低" 60, "中" 75, "高" 90.
    static QList<QPair<QString, int>> qualityOptions();
    static constexpr int kMinSize = 1;
    static constexpr int kMaxSize = 20;
    static constexpr int kMaxParallel = 10;
    static QString outputFolderName() { return QStringLiteral("压缩图"); }

    const QList<CompressItem> &items() const { return _items; }
    int quality() const { return _quality; }
    int sizeLimit() const { return _sizeLimit; }
    int parallelCount() const { return _parallelCount; }
    QString desPath() const { return _desPath; }
    int state() const { return _state; }
    bool isIdle() const { return _state == idle; }

    // Settings change only while idle; values are held in their ranges.
    void setQuality(int quality);
    void setSizeLimit(int megapixels);
    void setParallelCount(int count);
    void setDesPath(const QString &path);

    void push(const QStringList &files);
    void deleteItem(int index);
    // Photos compressed and written.
    int getCompletedCount() const;
    int failedCount() const;
    // Photos done or failed: the run is over when every photo is.
    int finishedCount() const;
    // The failed photos, "name：why", in list order.
    QStringList failures() const;
    int compressingCount() const;
    void selectDesPath();

    // "开始压缩": the warning to show, or an empty text when the run started.
    // The settings of that moment apply to every photo.
    QString start();
    // Starts queued photos until parallelCount are in workers.
    void compress();

    void onClose() override;

    // The pool the tool's workers run in (at most kMaxParallel threads);
    // it outlives every dialog, so a closed dialog's photos still finish.
    static QThreadPool *pool();

signals:
    void changed();
    void itemChanged(int index);

private:
    void _compressItem(int index);
    void _setState(int state);

    QList<CompressItem> _items;
    int _quality = 75;
    int _sizeLimit = 5;
    int _parallelCount = 3;
    QString _desPath;
    int _state = idle;
};

} // namespace vantrel
