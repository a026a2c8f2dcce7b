#include "qiniu/base/storage/task/request_task.h"

namespace vantrel {

void installRequestHook(HttpClient &client, RequestTaskController *rawController, std::function<void(double)> onProgress)
{
    // The hook outlives nothing: it belongs to the task's own client.
    client.setRequestHook([rawController, onProgress = std::move(onProgress)](HttpRequest &request) {
        if (rawController) {
            rawController->notifyStatusListeners(StorageStatus::Request);
            request.cancelToken = rawController->cancelToken();
        }
        request.onSendProgress = [onProgress](qint64 sent, qint64 total) {
            if (total > 0)
                onProgress(double(sent) / double(total));
        };
        request.setHeader("User-Agent", kUploadUserAgent);
        // A form carries its own multipart type with the boundary.
        if (request.body != HttpRequest::Body::Form && !request.hasHeader("content-type"))
            request.setHeader("Content-Type", request.body == HttpRequest::Body::Stream
                                                  ? QByteArrayLiteral("application/octet-stream")
                                                  : QByteArrayLiteral("application/json"));
    });
}

} // namespace vantrel
