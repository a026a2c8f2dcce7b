#pragma once

#include "qiniu/base/storage/methods/put/by_part/cache_mixin.h"
#include "qiniu/base/storage/methods/put/by_part/part.h"
#include "qiniu/base/storage/methods/put/put_controller.h"
#include "qiniu/base/storage/task/request_task.h"

#include <QMap>

namespace vantrel {

// The parts step: sends the resource's parts, a few at a time, skipping
// those the resume cache says are already stored, and answers every part's
// tag. A failed part lets the others run to their end; the step then fails
// with the first failure, the parts stored so far kept in the cache.
class UploadPartsTask : public RequestTask<QList<Part>>
{
public:
    UploadPartsTask(Resource *resource, QString token, QString uploadId, std::optional<QString> key,
                    int maxConcurrentParts, std::shared_ptr<RequestTaskController> controller);

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;
    void postError(ErrorPtr error) override;

private:
    void _schedule();
    void _startPart(int partNumber);
    void _finishIfDone();
    void _reportProgress() const;
    void _writeCache() const;
    QList<Part> _uploadedList() const;

    Resource *_resource;
    QString _token;
    QString _uploadId;
    std::optional<QString> _key;
    int _maxConcurrentParts;
    CacheMixin _cache;
    Resolve _resolve;

    QMap<int, Part> _uploaded;
    QList<std::shared_ptr<PutController>> _inFlight;
    int _total = 0;
    int _nextPart = 1;
    int _freeSlots = 0;
    int _running = 0;
    int _sent = 0;
    int _acknowledged = 0;
    ErrorPtr _firstFailure;
};

} // namespace vantrel
