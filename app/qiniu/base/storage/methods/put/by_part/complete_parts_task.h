#pragma once

#include "qiniu/base/auth/up_token_info.h"
#include "qiniu/base/storage/methods/put/by_part/part.h"
#include "qiniu/base/storage/methods/put/put_response.h"
#include "qiniu/base/storage/task/request_task.h"

namespace vantrel {

// The complete step: lists the parts in ascending order; its answer is the put's.
class CompletePartsTask : public RequestTask<PutResponse>
{
public:
    CompletePartsTask(QString token, QString uploadId, QList<Part> parts, std::optional<QString> key,
                      std::shared_ptr<RequestTaskController> controller);

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;

private:
    QString _token;
    QString _uploadId;
    QList<Part> _parts;
    std::optional<QString> _key;
    std::optional<UpTokenInfo> _tokenInfo;
};

} // namespace vantrel
