/*
 * Reads the upload token as text and corrects the status before the caller sees it.
 */
#include "service/qiniu_service.h"

#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void QiniuService::getUploadKey(QObject *context, Done<QString> done) const
{
    getData(QStringLiteral("/qiniu/token"), Json::object(), context,
            ServiceRules::quietRecordOr<QString>(
                AnswerReader::text(), QString(), [done = std::move(done)](QString token, CallStatus status) {
                    // A call that failed keeps its own status; only a successful one with an empty
                    // text is turned into a failure.
                    if (token.isEmpty() && status.ok())
                        status = CallStatus::malformedRead();
                    done(token, status);
                }));
}

} // namespace vantrel
