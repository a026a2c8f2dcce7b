#include "service/photo_final_service.h"

#include "model/json_writer.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotoFinalService::getList(qint64 pid, qint64 offset, QObject *context, Done<QList<PhotoFinal>> done) const
{
    getData(QStringLiteral("/photo/final/list"),
            JsonWriter().add("pid", pid).add("offset", offset).add("limit", 50).take(), context,
            ServiceRules::list<PhotoFinal>(std::move(done)));
}

void PhotoFinalService::preCreate(qint64 pid, const QString &name, QObject *context, Done<Result<Json>> done) const
{
    postData(QStringLiteral("/photo/final/create/pre"), JsonWriter().add("pid", pid).add("name", name).take(),
             context, ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

void PhotoFinalService::create(const PhotoRegistration &photo, QObject *context, Done<Result<PhotoFinal>> done) const
{
    postData(QStringLiteral("/photo/final/create"),
             JsonWriter()
                 .add("pid", photo.pid)
                 .add("key", photo.key)
                 .add("name", photo.name)
                 .add("size", photo.size)
                 .add("exif", photo.exif)
                 .addIfPresent("shootingTime", photo.shootingTime)
                 .take(),
             context, ServiceRules::result<PhotoFinal>(std::move(done)), CallForms::once());
}

void PhotoFinalService::remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const
{
    postData(QStringLiteral("/photo/final/remove"), JsonWriter().add("pid", pid).add("ids", ids).take(), context,
             ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)));
}

} // namespace vantrel
