#pragma once

#include "qiniu/base/auth/up_token_info.h"
#include "qiniu/base/storage/methods/put/by_part/upload_part.h"
#include "qiniu/base/storage/task/request_task.h"

namespace vantrel {

// Sends one numbered part of a multipart upload.
class UploadPartTask : public RequestTask<UploadPart>
{
public:
    UploadPartTask(QString token, QByteArray bytes, int partNumber, QString uploadId, std::optional<QString> key,
                   std::shared_ptr<RequestTaskController> controller);

protected:
    ErrorPtr preStart() override;
    void createTask(Resolve resolve) override;
    void postReceive(UploadPart result) override;
    // Only its own send progress: the parts step reports the whole.
    void onSendProgress(double fraction) override { notifySendProgress(fraction); }

private:
    QString _token;
    QByteArray _bytes;
    int _partNumber;
    QString _uploadId;
    std::optional<QString> _key;
    std::optional<UpTokenInfo> _tokenInfo;
};

} // namespace vantrel
