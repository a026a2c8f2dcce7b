/*
 * Uploads a resource in one form request. preStart decodes the token, whose access key and bucket
 * createTask needs to find an upload host; createTask then opens the resource, reads chunk 0 and
 * posts it. The resource is closed after success or a final failure, and again by the destructor,
 * which covers a task dropped midway.
 */
#include "qiniu/base/storage/methods/put/by_single/put_by_single_task.h"

#include "qiniu/base/auth/auth.h"

namespace vantrel {

// The base is initialised first, so the controller is copied from options before they are moved
// into _options.
PutBySingleTask::PutBySingleTask(std::unique_ptr<Resource> resource, QString token, PutOptions options,
                                 std::optional<QString> fileName)
    : RequestTask<PutResponse>(options.controller), _resource(std::move(resource)), _token(std::move(token)),
      _options(std::move(options)), _fileName(std::move(fileName))
{
}

PutBySingleTask::~PutBySingleTask()
{
    _resource->close();
}

ErrorPtr PutBySingleTask::preStart()
{
    if (ErrorPtr error = Auth::readUpToken(_token, _tokenInfo))
        return error;
    return RequestTask<PutResponse>::preStart();
}

void PutBySingleTask::createTask(Resolve resolve)
{
    // A retry sends the body again from its first byte.
    if (isRetrying())
        _resource->close();
    if (ErrorPtr error = _resource->open()) {
        resolve(Outcome<PutResponse>::failure(error));
        return;
    }
    // Chunk 0 is the whole body only because Storage makes the chunk size equal to the length.
    Outcome<QByteArray> chunk = _resource->readChunk(0);
    if (!chunk.ok()) {
        resolve(Outcome<PutResponse>::failure(chunk.error()));
        return;
    }
    QList<FormField> form;
    // Bytes put from memory have no file name and are sent as "?".
    form.append(FormField{"file", chunk.value(), _fileName.value_or(QStringLiteral("?"))});
    form.append(FormField{"token", _token.toUtf8(), std::nullopt});
    if (_options.key)
        form.append(FormField{"key", _options.key->toUtf8(), std::nullopt});
    sendToUpHost(
        _tokenInfo->accessKey, _tokenInfo->putPolicy.getBucket(),
        [form](const QString &host) {
            // The form is captured by value because the host may be found after createTask has
            // returned.
            HttpRequest request;
            request.method = "POST";
            request.url = QUrl(host);
            request.body = HttpRequest::Body::Form;
            request.form = form;
            return request;
        },
        resolveWith(resolve, &PutResponse::fromBody));
}

void PutBySingleTask::postReceive(PutResponse response)
{
    RequestTask<PutResponse>::postReceive(std::move(response));
    _resource->close();
}

void PutBySingleTask::postError(ErrorPtr error)
{
    RequestTask<PutResponse>::postError(std::move(error));
    // Closed when the put has ended; a retry just started keeps it open.
    if (isCompleted())
        _resource->close();
}

} // namespace vantrel
