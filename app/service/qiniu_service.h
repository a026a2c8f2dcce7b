#pragma once

#include "service/base_service.h"
#include "service/call_status.h"

#include <QString>

namespace vantrel {

// The upload token of the cloud object storage.
class QiniuService : public BaseService
{
public:
    // The token, or the empty text when the backend gave none. An empty
    // token is never a success: its status then is a failure (the backend's,
    // or {"9999", "系统繁忙"} for a "0000" answer without a token), and the
    // caller must not put it into an upload.
    void getUploadKey(QObject *context, Done<QString> done) const;
};

} // namespace vantrel
