/*
 * Ends a multipart upload by posting its list of parts to the upload's own address. preStart reads
 * the token first, because createTask takes the access key and bucket from it; the answer's body
 * becomes the PutResponse.
 */
#include "qiniu/base/storage/methods/put/by_part/complete_parts_task.h"

#include "qiniu/base/auth/auth.h"
#include "qiniu/base/storage/methods/put/by_part/multipart_url.h"

#include <algorithm>

namespace vantrel {

CompletePartsTask::CompletePartsTask(QString token, QString uploadId, QList<Part> parts, std::optional<QString> key,
                                     std::shared_ptr<RequestTaskController> controller)
    : RequestTask<PutResponse>(std::move(controller)), _token(std::move(token)), _uploadId(std::move(uploadId)),
      _parts(std::move(parts)), _key(std::move(key))
{
}

ErrorPtr CompletePartsTask::preStart()
{
    if (ErrorPtr error = Auth::readUpToken(_token, _tokenInfo))
        return error;
    // Comes last, so an unreadable token ends the start before the base class has its turn.
    return RequestTask<PutResponse>::preStart();
}

void CompletePartsTask::createTask(Resolve resolve)
{
    const QString bucket = _tokenInfo->putPolicy.getBucket();
    sendToUpHost(
        _tokenInfo->accessKey, bucket,
        [this, bucket](const QString &host) {
            QList<Part> parts = _parts;
            // Orders a copy and leaves _parts as given: parts numbered 3, 1, 2 are listed as 1, 2,
            // 3.
            std::sort(parts.begin(), parts.end(), [](const Part &a, const Part &b) { return a.partNumber < b.partNumber; });
            nlohmann::ordered_json list = nlohmann::ordered_json::array();
            for (const Part &part : parts)
                list.push_back(part.toJson());
            HttpRequest request;
            request.method = "POST";
            request.url = MultipartUrl::uploads(host, bucket, _key, _uploadId);
            request.setHeader("Authorization", MultipartUrl::authorization(_token));
            request.body = HttpRequest::Body::Json;
            // The nested braces make an object with one member, such as
            // {"parts":[{"etag":"a","partNumber":1}]}.
            request.data = QByteArray::fromStdString(nlohmann::ordered_json{{"parts", list}}.dump());
            return request;
        },
        resolveWith(resolve, &PutResponse::fromBody));
}

} // namespace vantrel
