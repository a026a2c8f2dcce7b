#pragma once

#include "qiniu/base/auth/up_token_info.h"
#include "qiniu/base/storage/methods/put/by_part/cache_mixin.h"
#include "qiniu/base/storage/methods/put/by_part/init_parts.h"
#include "qiniu/base/storage/task/request_task.h"

namespace vantrel {

// The open step: answers the upload id, from the resume cache when an
// earlier put of the same data and key opened one.
class InitPartsTask : public RequestTask<InitParts>
{
public:
    InitPartsTask(const Resource *resource, QString token, std::optional<QString> key,
                  std::shared_ptr<RequestTaskController> controller);

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;
    void postReceive(InitParts result) override;

private:
    const Resource *_resource;
    QString _token;
    std::optional<QString> _key;
    std::optional<UpTokenInfo> _tokenInfo;
    CacheMixin _cache;
};

} // namespace vantrel
