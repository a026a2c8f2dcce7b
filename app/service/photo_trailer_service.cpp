#include "service/photo_trailer_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotoTrailerService::getList(qint64 pid, qint64 offset, qint64 limit, QObject *context,
                                  Done<QList<PhotoTrailer>> done) const
{
    getData(QStringLiteral("/photo/trailer/list"),
            JsonWriter().add("pid", pid).add("offset", offset).add("limit", limit).take(), context,
            ServiceRules::list<PhotoTrailer>(std::move(done)));
}

void PhotoTrailerService::create(const PhotoRegistration &photo, QObject *context,
                                 Done<Result<PhotoTrailer>> done) const
{
    postData(QStringLiteral("/photo/trailer/create"),
             JsonWriter()
                 .add("pid", photo.pid)
                 .add("key", photo.key)
                 .add("name", photo.name)
                 .add("size", photo.size)
                 .add("exif", photo.exif)
                 .add("score", photo.score)
                 .addIfPresent("shootingTime", photo.shootingTime)
                 .take(),
             context, ServiceRules::result<PhotoTrailer>(std::move(done)), CallForms::once());
}

void PhotoTrailerService::remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const
{
    postData(QStringLiteral("/photo/trailer/remove"), JsonWriter().add("pid", pid).add("ids", ids).take(), context,
             ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)));
}

void PhotoTrailerService::copyToDraft(qint64 pid, const QString &ids, CopyAction action, QObject *context,
                                      Done<Result<bool>> done) const
{
    postData(QStringLiteral("/photo/trailer/copy"),
             JsonWriter().add("pid", pid).add("ids", ids).add("action", qint64(action)).take(), context,
             ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)), CallForms::once());
}

} // namespace vantrel
