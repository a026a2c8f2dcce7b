/*
 * Runs a multipart put as three child tasks on the same manager. Each child's whenDone callback
 * starts the next, handing on the upload id and then the parts, and the outcome settles the put
 * through the _resolve kept by createTask. The steps share one open resource, but each has a fresh
 * controller in _stepController, through which a cancellation of the put reaches the step.
 */
#include "qiniu/base/storage/methods/put/by_part/put_by_part_task.h"

#include "qiniu/base/storage/methods/put/by_part/cache_mixin.h"
#include "qiniu/base/storage/methods/put/by_part/complete_parts_task.h"
#include "qiniu/base/storage/methods/put/by_part/init_parts_task.h"
#include "qiniu/base/storage/methods/put/by_part/upload_parts_task.h"

namespace vantrel {

PutByPartTask::PutByPartTask(std::unique_ptr<Resource> resource, QString token, PutOptions options)
    : RequestTask<PutResponse>(options.controller), _resource(std::move(resource)), _token(std::move(token)),
      _options(std::move(options))
{
}

// Covers a put destroyed before it ended. After postReceive or postError this is a further close,
// which Resource has to accept.
PutByPartTask::~PutByPartTask() { _resource->close(); }

ErrorPtr PutByPartTask::preStart()
{
    if (ErrorPtr error = RequestTask<PutResponse>::preStart())
        return error;
    for (TaskBase *other : manager()->tasks()) {
        const auto *put = dynamic_cast<const PutByPartTask *>(other);
        // The list may hold this task too, hence the comparison with this. Puts with equal
        // resource ids and object keys would also share their cache entries.
        if (put && put != this && put->resource().id() == _resource->id())
            return StorageError::make(StorageErrorType::IN_PROGRESS, std::nullopt,
                                      _resource->toString() + QStringLiteral(" 已在上传队列中"));
    }
    if (controller()) {
        QPointer<PutByPartTask> guard(this);
        // Reads _stepController when the cancellation comes, so one registration serves every
        // later step. The guard covers a token that outlives the put.
        controller()->cancelToken()->onCancel([guard] {
            if (guard && guard->_stepController && !guard->_stepController->isCancelled())
                guard->_stepController->cancel();
        });
    }
    return nullptr;
}

void PutByPartTask::createTask(Resolve resolve)
{
    _resolve = std::move(resolve);
    _start();
}

std::shared_ptr<PutController> PutByPartTask::_newStepController()
{
    _stepController = std::make_shared<PutController>();
    return _stepController;
}

bool PutByPartTask::_cancelledBetweenSteps()
{
    // The cancel hook reaches only the current step's controller, so each step checks here before
    // it starts. On true the put is already resolved and the caller must just return.
    if (!controller() || !controller()->isCancelled())
        return false;
    _resolve(Outcome<PutResponse>::failure(StorageError::make(StorageErrorType::CANCEL)));
    return true;
}

void PutByPartTask::_start()
{
    notifyStatus(StorageStatus::Request);
    if (ErrorPtr error = _resource->open()) {
        _resolve(Outcome<PutResponse>::failure(error));
        return;
    }
    if (_cancelledBetweenSteps())
        return;
    auto *init = new InitPartsTask(_resource.get(), _token, _options.key, _newStepController());
    QPointer<PutByPartTask> guard(this);
    // Attached before addTask, so the outcome cannot be missed. The guard is needed because the
    // child may finish after the put is gone.
    init->whenDone([guard](const Outcome<InitParts> &outcome) {
        if (!guard)
            return;
        if (!outcome.ok()) {
            guard->_resolve(Outcome<PutResponse>::failure(outcome.error()));
            return;
        }
        guard->notifyProgress(0.002);
        guard->_uploadParts(outcome.value().uploadId);
    });
    manager()->addTask(init);
}

void PutByPartTask::_uploadParts(const QString &uploadId)
{
    if (_cancelledBetweenSteps())
        return;
    QPointer<PutByPartTask> guard(this);
    std::shared_ptr<PutController> step = _newStepController();
    // Only the parts step has its progress wired to the put; the open and complete steps send no
    // fractions here.
    step->addSendProgressListener([guard](double fraction) {
        if (guard)
            guard->onSendProgress(fraction);
    });
    auto *parts = new UploadPartsTask(_resource.get(), _token, uploadId, _options.key, _options.maxConcurrentParts, step);
    parts->whenDone([guard, uploadId](const Outcome<QList<Part>> &outcome) {
        if (!guard)
            return;
        if (!outcome.ok())
            guard->_stepFailed(outcome.error());
        else
            guard->_complete(uploadId, outcome.value());
    });
    manager()->addTask(parts);
}

void PutByPartTask::_complete(const QString &uploadId, const QList<Part> &parts)
{
    if (_cancelledBetweenSteps())
        return;
    auto *complete = new CompletePartsTask(_token, uploadId, parts, _options.key, _newStepController());
    QPointer<PutByPartTask> guard(this);
    complete->whenDone([guard](const Outcome<PutResponse> &outcome) {
        if (!guard)
            return;
        if (!outcome.ok()) {
            guard->_stepFailed(outcome.error());
            return;
        }
        // The upload id is used up once the complete step succeeds. Left in the cache, it would be
        // picked up by the next put of the same data and key.
        guard->_clearCaches();
        guard->_resolve(outcome);
    });
    manager()->addTask(complete);
}

void PutByPartTask::_stepFailed(const ErrorPtr &error)
{
    // The kind is checked first because the static_cast below is valid only for a StorageError.
    if (error->kind() == QiniuError::Kind::Storage) {
        const std::optional<int> code = static_cast<const StorageError &>(*error).code();
        // Other failures keep the entries, so a later put can resume. An error without a code
        // matches neither number.
        if (code == 400 || code == 612)
            _clearCaches();
        // The storage forgot the upload: start again with a new one.
        if (code == 612 && _restarts < kMaxRestarts) {
            // With kMaxRestarts at 3, the first three 612 answers start over and the fourth fails
            // the put.
            ++_restarts;
            notifyStatus(StorageStatus::Retry);
            // _start opens the resource again, so it is closed first. The entries were removed
            // above, which makes the open step request a new id instead of reading the old one.
            _resource->close();
            _start();
            return;
        }
    }
    _resolve(Outcome<PutResponse>::failure(error));
}

void PutByPartTask::_clearCaches() const
{
    CacheProvider *cache = config()->cacheProvider();
    cache->removeItem(CacheMixin::initPartsKey(*_resource, _options.key));
    cache->removeItem(CacheMixin::uploadPartsKey(*_resource, _options.key));
}

void PutByPartTask::postReceive(PutResponse response)
{
    RequestTask<PutResponse>::postReceive(std::move(response));
    // Without a step controller, a cancellation after the end finds nothing to cancel.
    _stepController.reset();
    _resource->close();
}

void PutByPartTask::postError(ErrorPtr error)
{
    RequestTask<PutResponse>::postError(std::move(error));
    _resource->close();
}

} // namespace vantrel
