/*
 * Chooses between the form upload and the multipart upload, wraps the data in a resource and hands
 * the task to the task manager. putBytes and putFile differ in the resource they build and both
 * pass through _run, which ties the callback to the context. The chunk size is set here too: the
 * whole length for a form upload, the part size otherwise.
 */
#include "qiniu/base/storage/storage.h"

#include "qiniu/base/storage/error/io_error.h"
#include "qiniu/base/storage/methods/put/by_part/put_by_part_task.h"
#include "qiniu/base/storage/methods/put/by_single/put_by_single_task.h"
#include "qiniu/base/storage/resource/bytes_resource.h"
#include "qiniu/base/storage/resource/file_resource.h"

#include <QFileInfo>
#include <QPointer>
#include <QTimer>

namespace vantrel {

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Exactly 4 MiB is no longer below the threshold and goes by parts.
bool singleRequest(const PutOptions &options, qint64 length)
{
    return options.forceSingleRequest || length < Storage::kMultipartThreshold;
}

} // namespace

// The config is made first because the task manager takes a pointer to it.
Storage::Storage(QObject *parent)
    : QObject(parent), _config(std::make_unique<Config>()),
      _taskManager(std::make_unique<RequestTaskManager>(_config.get()))
{
}

Storage::~Storage() = default;

template <typename Made>
void Storage::_run(Made *task, QObject *context, PutCallback done)
{
    // A null QPointer cannot tell a context that was never given from one that is gone, so the
    // difference is noted here.
    const bool guarded = context != nullptr;
    QPointer<QObject> guard(context);
    // Registered before addTask, so the listener is in place when the task starts.
    task->whenDone([guarded, guard, done = std::move(done)](const Outcome<PutResponse> &outcome) {
        if ((guarded && !guard) || !done)
            return;
        done(outcome);
    });
    _taskManager->addTask(task);
}

void Storage::putBytes(const QByteArray &bytes, const QString &token, const PutOptions &options, QObject *context,
                       PutCallback done)
{
    if (singleRequest(options, bytes.size())) {
        // Without bytesDigest the constructor computes the MD5 right here, on the calling thread.
        auto resource = std::make_unique<BytesResource>(bytes, options.key, bytes.size(), options.bytesDigest);
        _run(new PutBySingleTask(std::move(resource), token, options, std::nullopt), context, std::move(done));
    } else {
        // A partSize of 4 gives chunks of 4194304 bytes.
        auto resource = std::make_unique<BytesResource>(bytes, options.key, qint64(options.partSize) * kMiB,
                                                        options.bytesDigest);
        _run(new PutByPartTask(std::move(resource), token, options), context, std::move(done));
    }
}

void Storage::putFile(const QString &path, const QString &token, const PutOptions &options, QObject *context,
                      PutCallback done)
{
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        const QPointer<QObject> guard(context);
        const bool guarded = context != nullptr;
        const QString name = info.fileName();
        // The zero timer delays the failure until putFile has returned, and with this as its
        // context the callback is dropped if the Storage goes first.
        QTimer::singleShot(0, this, [guard, guarded, done, name] {
            if ((guarded && !guard) || !done)
                return;
            done(Outcome<PutResponse>::failure(IoError::make(QStringLiteral("cannot measure %1").arg(name))));
        });
        return;
    }
    const qint64 length = info.size();
    const QString fileName = info.fileName();
    if (singleRequest(options, length)) {
        auto resource = std::make_unique<FileResource>(path, length, options.key, length);
        _run(new PutBySingleTask(std::move(resource), token, options, fileName), context, std::move(done));
    } else {
        auto resource = std::make_unique<FileResource>(path, length, options.key, qint64(options.partSize) * kMiB);
        _run(new PutByPartTask(std::move(resource), token, options), context, std::move(done));
    }
}

} // namespace vantrel
