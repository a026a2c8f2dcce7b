/*
 * Sends one part's bytes in a single PUT, addressed by upload id and part number. preStart has to
 * read the token before createTask can take the access key and bucket from it.
 */
#include "qiniu/base/storage/methods/put/by_part/upload_part_task.h"

#include "qiniu/base/auth/auth.h"
#include "qiniu/base/storage/methods/put/by_part/multipart_url.h"

namespace vantrel {

UploadPartTask::UploadPartTask(QString token, QByteArray bytes, int partNumber, QString uploadId,
                               std::optional<QString> key, std::shared_ptr<RequestTaskController> controller)
    : RequestTask<UploadPart>(std::move(controller)), _token(std::move(token)), _bytes(std::move(bytes)),
      _partNumber(partNumber), _uploadId(std::move(uploadId)), _key(std::move(key))
{
}

ErrorPtr UploadPartTask::preStart()
{
    if (ErrorPtr error = Auth::readUpToken(_token, _tokenInfo))
        return error;
    return RequestTask<UploadPart>::preStart();
}

void UploadPartTask::createTask(Resolve resolve)
{
    const QString bucket = _tokenInfo->putPolicy.getBucket();
    sendToUpHost(
        _tokenInfo->accessKey, bucket,
        [this, bucket](const QString &host) {
            HttpRequest request;
            request.method = "PUT";
            // The part number must be above 0: MultipartUrl::uploads leaves out a 0, and the
            // address would then name the whole upload.
            request.url = MultipartUrl::uploads(host, bucket, _key, _uploadId, _partNumber);
            request.setHeader("Authorization", MultipartUrl::authorization(_token));
            // Taken from the same _bytes that form the body below, so length and data agree.
            request.setHeader("Content-Length", QByteArray::number(_bytes.size()));
            request.body = HttpRequest::Body::Stream;
            // The task keeps its own _bytes, so the callback can build the request again for
            // another host.
            request.data = _bytes;
            return request;
        },
        resolveWith(resolve, &UploadPart::fromBody));
}

void UploadPartTask::postReceive(UploadPart result)
{
    // Reports the part as complete before the base class handles the result.
    notifyProgress(1);
    RequestTask<UploadPart>::postReceive(std::move(result));
}

} // namespace vantrel
