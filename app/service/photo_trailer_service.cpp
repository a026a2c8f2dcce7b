#include "service/photo_trailer_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotoTrailerService::getList(qint64 pid, qint64 offset, qint64 limit, QObject *context,
                                  Done<QList<PhotoTrailer>> done) const
{
    getData(QStringLiteral("/photo/trailer/list"), PhotoCalls::page(pid, offset, limit), context,
            ServiceRules::list<PhotoTrailer>(std::move(done)));
}

void PhotoTrailerService::create(const PhotoRegistration &photo, QObject *context,
                                 Done<Result<PhotoTrailer>> done) const
{
    PhotoCalls::create<PhotoTrailer>(*this, QStringLiteral("/photo/trailer/create"),
                                     PhotoCalls::registration(photo, JsonWriter().add("score", photo.score).take()),
                                     context, std::move(done));
}

void PhotoTrailerService::remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const
{
    PhotoCalls::remove(*this, QStringLiteral("/photo/trailer/remove"), pid, ids, context, std::move(done));
}

void PhotoTrailerService::copyToDraft(qint64 pid, const QString &ids, CopyAction action, QObject *context,
                                      Done<Result<bool>> done) const
{
    postData(QStringLiteral("/photo/trailer/copy"),
             JsonWriter().add("pid", pid).add("ids", ids).add("action", qint64(action)).take(), context,
             ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)), CallForms::once());
}

} // namespace vantrel
