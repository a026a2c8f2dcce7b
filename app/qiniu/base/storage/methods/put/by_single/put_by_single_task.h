#pragma once

#include "qiniu/base/auth/up_token_info.h"
#include "qiniu/base/storage/methods/put/put_options.h"
#include "qiniu/base/storage/methods/put/put_response.h"
#include "qiniu/base/storage/resource/resource.h"
#include "qiniu/base/storage/task/request_task.h"

#include <memory>

namespace vantrel {

// Stores an object with one multipart form POST to an upload host:
// "file" (the whole resource), "token" and, when given, "key".
class PutBySingleTask : public RequestTask<PutResponse>
{
public:
    PutBySingleTask(std::unique_ptr<Resource> resource, QString token, PutOptions options,
                    std::optional<QString> fileName);
    ~PutBySingleTask() override;

    const Resource &resource() const { return *_resource; }

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;
    void postReceive(PutResponse response) override;
    void postError(ErrorPtr error) override;

private:
    std::unique_ptr<Resource> _resource;
    QString _token;
    PutOptions _options;
    std::optional<QString> _fileName;
    std::optional<UpTokenInfo> _tokenInfo;
};

} // namespace vantrel
