#pragma once

#include "qiniu/base/storage/methods/put/by_part/part.h"
#include "qiniu/base/storage/methods/put/put_options.h"
#include "qiniu/base/storage/methods/put/put_response.h"
#include "qiniu/base/storage/resource/resource.h"
#include "qiniu/base/storage/task/request_task.h"

#include <memory>

namespace vantrel {

// A multipart upload: open, parts, complete, each a task of its own with
// its own controller and retries. An upload the storage no longer knows
// (612) starts over from the open step, a few times at most.
class PutByPartTask : public RequestTask<PutResponse>
{
public:
    static constexpr int kMaxRestarts = 3;

    PutByPartTask(std::unique_ptr<Resource> resource, QString token, PutOptions options);
    ~PutByPartTask() override;

    const Resource &resource() const { return *_resource; }

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;
    void postReceive(PutResponse response) override;
    void postError(ErrorPtr error) override;

private:
    void _start();
    void _uploadParts(const QString &uploadId);
    void _complete(const QString &uploadId, const QList<Part> &parts);
    void _stepFailed(const ErrorPtr &error);
    bool _cancelledBetweenSteps();
    void _clearCaches() const;
    std::shared_ptr<PutController> _newStepController();

    std::unique_ptr<Resource> _resource;
    QString _token;
    PutOptions _options;
    Resolve _resolve;
    std::shared_ptr<PutController> _stepController;
    int _restarts = 0;
};

} // namespace vantrel
