/*
 * Sends the chunks of a resource as numbered part uploads, each a child task with its own
 * controller. createTask fills _uploaded from the resume cache, then _schedule starts parts in
 * rising order while slots are free. Each stored part frees its slot, rewrites the cache and calls
 * _schedule again; _finishIfDone answers once nothing is running. The resource must be open
 * throughout, because a part's bytes are read only when that part starts.
 */
#include "qiniu/base/storage/methods/put/by_part/upload_parts_task.h"

#include "qiniu/base/storage/methods/put/by_part/upload_part_task.h"

#include <algorithm>

namespace vantrel {

// The limit is raised to at least 1, since with no slots no part would ever be sent.
UploadPartsTask::UploadPartsTask(Resource *resource, QString token, QString uploadId, std::optional<QString> key,
                                 int maxConcurrentParts, std::shared_ptr<RequestTaskController> controller)
    : RequestTask<QList<Part>>(std::move(controller)), _resource(resource), _token(std::move(token)),
      _uploadId(std::move(uploadId)), _key(std::move(key)), _maxConcurrentParts(std::max(1, maxConcurrentParts))
{
}

ErrorPtr UploadPartsTask::preStart()
{
    if (ErrorPtr error = RequestTask<QList<Part>>::preStart())
        return error;
    if (controller()) {
        // The listener stays registered with the token, which may outlive this task, so it holds a
        // weak pointer and does nothing once the task is gone.
        QPointer<UploadPartsTask> guard(this);
        controller()->cancelToken()->onCancel([guard] {
            if (!guard)
                return;
            for (const auto &part : std::as_const(guard->_inFlight)) {
                if (!part->isCancelled())
                    part->cancel();
            }
        });
    }
    _freeSlots = _maxConcurrentParts;
    // At least 1 even for empty data, so _reportProgress never divides by zero.
    _total = _resource->chunkCount();
    _cache = CacheMixin(config()->cacheProvider(), CacheMixin::uploadPartsKey(*_resource, _key));
    return nullptr;
}

void UploadPartsTask::createTask(Resolve resolve)
{
    if (controller() && controller()->isCancelled()) {
        resolve(Outcome<QList<Part>>::failure(StorageError::make(StorageErrorType::CANCEL)));
        return;
    }
    notifyStatus(StorageStatus::Request);
    _resolve = std::move(resolve);
    // A cached list that does not parse is ignored, and every part is then sent.
    if (const std::optional<QString> cached = _cache.getCache()) {
        Outcome<QList<Part>> parts = Part::listFromJsonText(*cached);
        if (parts.ok()) {
            for (const Part &part : parts.value())
                _uploaded.insert(part.partNumber, part);
        }
    }
    _schedule();
    // Needed when every part was cached or every read failed: no child task exists then to trigger
    // the end.
    _finishIfDone();
}

void UploadPartsTask::_schedule()
{
    // Nothing new starts once the step is cancelled.
    if (controller() && controller()->isCancelled())
        return;
    // With 10 parts, _nextPart 4 and 5 free slots this is min(5, 7) = 5. Cached parts met in the
    // loop advance _nextPart and the progress but do not count towards n.
    const int n = std::min(_freeSlots, _total - (_nextPart - 1));
    int started = 0;
    while (started < n && _nextPart <= _total) {
        const int number = _nextPart++;
        if (_uploaded.contains(number)) {
            ++_sent;
            ++_acknowledged;
            _reportProgress();
            continue;
        }
        _startPart(number);
        ++started;
    }
}

void UploadPartsTask::_startPart(int partNumber)
{
    Outcome<QByteArray> bytes = _resource->readChunk(partNumber - 1);
    // A failed read takes no slot and starts no task; it is only remembered, and _finishIfDone
    // reports it when the running parts have ended.
    if (!bytes.ok()) {
        if (!_firstFailure)
            _firstFailure = bytes.error();
        return;
    }
    --_freeSlots;
    ++_running;
    auto partController = std::make_shared<PutController>();
    _inFlight.append(partController);
    auto *task = new UploadPartTask(_token, bytes.value(), partNumber, _uploadId, _key, partController);
    QPointer<UploadPartsTask> guard(this);
    task->whenDone([guard, partNumber, partController](const Outcome<UploadPart> &outcome) {
        if (!guard)
            return;
        // The slot is given back before _schedule runs, or the next part would find none free.
        ++guard->_freeSlots;
        --guard->_running;
        guard->_inFlight.removeAll(partController);
        if (outcome.ok()) {
            guard->_uploaded.insert(partNumber, Part{outcome.value().etag, partNumber});
            guard->_writeCache();
            ++guard->_sent;
            ++guard->_acknowledged;
            guard->_reportProgress();
            if (guard->_uploaded.size() < guard->_total)
                guard->_schedule();
        } else if (!guard->_firstFailure) {
            guard->_firstFailure = outcome.error();
        }
        guard->_finishIfDone();
    });
    manager()->addTask(task);
}

void UploadPartsTask::_finishIfDone()
{
    if (_running > 0 || !_resolve)
        return;
    // Emptied before the call, so the step answers once and later calls return early.
    Resolve resolve = std::exchange(_resolve, nullptr);
    if (_firstFailure)
        resolve(Outcome<QList<Part>>::failure(_firstFailure));
    else if (_uploaded.size() < _total)
        // Only a cancellation stops the scheduler short of the last part.
        resolve(Outcome<QList<Part>>::failure(StorageError::make(StorageErrorType::CANCEL)));
    else
        resolve(Outcome<QList<Part>>::success(_uploadedList()));
}

void UploadPartsTask::_reportProgress() const
{
    notifySendProgress(double(_sent) / _total);
    // Stops at 0.99 because postReceive reports 1: 3 of 4 parts give 0.7425.
    notifyProgress(double(_acknowledged) / _total * 0.99);
}

QList<Part> UploadPartsTask::_uploadedList() const { return _uploaded.values(); }

void UploadPartsTask::_writeCache() const { _cache.setCache(Part::listToJsonText(_uploadedList())); }

void UploadPartsTask::postError(ErrorPtr error)
{
    RequestTask<QList<Part>>::postError(std::move(error));
    _writeCache();
}

} // namespace vantrel
