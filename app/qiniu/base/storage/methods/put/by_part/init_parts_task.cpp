/*
 * Obtains an upload id, from the resume cache or by a POST with an empty JSON object. preStart
 * prepares the token info and the cache entry that createTask relies on, and postReceive stores
 * the result under that same entry for a later put.
 */
#include "qiniu/base/storage/methods/put/by_part/init_parts_task.h"

#include "qiniu/base/auth/auth.h"
#include "qiniu/base/storage/error/format_error.h"
#include "qiniu/base/storage/methods/put/by_part/multipart_url.h"

namespace vantrel {

InitPartsTask::InitPartsTask(const Resource *resource, QString token, std::optional<QString> key,
                             std::shared_ptr<RequestTaskController> controller)
    : RequestTask<InitParts>(std::move(controller)), _resource(resource), _token(std::move(token)), _key(std::move(key))
{
}

ErrorPtr InitPartsTask::preStart()
{
    if (ErrorPtr error = Auth::readUpToken(_token, _tokenInfo))
        return error;
    // Until this assignment _cache has no provider: reads would find nothing and writes would be
    // dropped.
    _cache = CacheMixin(config()->cacheProvider(), CacheMixin::initPartsKey(*_resource, _key));
    return RequestTask<InitParts>::preStart();
}

void InitPartsTask::createTask(Resolve resolve)
{
    if (const std::optional<QString> cached = _cache.getCache()) {
        // Parsing without exceptions turns damaged text into a discarded value, reported as a
        // FormatError. Valid JSON of the wrong shape fails in fromJson instead.
        const auto json = nlohmann::ordered_json::parse(cached->toStdString(), nullptr, false);
        if (json.is_discarded())
            resolve(Outcome<InitParts>::failure(FormatError::make(QStringLiteral("cached upload is not JSON"))));
        else
            resolve(InitParts::fromJson(json));
        return;
    }
    const QString bucket = _tokenInfo->putPolicy.getBucket();
    sendToUpHost(
        _tokenInfo->accessKey, bucket,
        [this, bucket](const QString &host) {
            HttpRequest request;
            request.method = "POST";
            request.url = MultipartUrl::uploads(host, bucket, _key);
            request.setHeader("Authorization", MultipartUrl::authorization(_token));
            request.body = HttpRequest::Body::Json;
            request.data = "{}";
            return request;
        },
        resolveWith(resolve, &InitParts::fromBody));
}

void InitPartsTask::postReceive(InitParts result)
{
    // Writes what fromJson can read back. A result that came from the cache is stored again with
    // the same two values.
    _cache.setCache(QString::fromStdString(result.toJson().dump()));
    RequestTask<InitParts>::postReceive(std::move(result));
}

} // namespace vantrel
