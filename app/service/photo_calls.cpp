#include "service/photo_calls.h"

#include "service/answer_reader.h"

#include <nlohmann/json.hpp>

namespace vantrel {

Json PhotoCalls::page(qint64 pid, qint64 offset, qint64 limit)
{
    return JsonWriter().add("pid", pid).add("offset", offset).add("limit", limit).take();
}

Json PhotoCalls::pidAndIds(qint64 pid, const QString &ids)
{
    return JsonWriter().add("pid", pid).add("ids", ids).take();
}

Json PhotoCalls::registration(const PhotoRegistration &photo, const Json &kindKeys)
{
    JsonWriter writer;
    writer.add("pid", photo.pid).add("key", photo.key).add("name", photo.name).add("size", photo.size);
    writer.add("exif", photo.exif);
    for (const auto &[key, value] : kindKeys.items())
        writer.add(key.c_str(), value);
    return writer.addIfPresent("shootingTime", photo.shootingTime).take();
}

void PhotoCalls::preCreate(const BaseService &service, const QString &path, const Json &body, QObject *context,
                           Done<Result<Json>> done)
{
    service.postData(path, body, context, ServiceRules::result<Json>(AnswerReader::any(), std::move(done)));
}

void PhotoCalls::remove(const BaseService &service, const QString &path, qint64 pid, const QString &ids,
                        QObject *context, Done<Result<bool>> done)
{
    service.postData(path, pidAndIds(pid, ids), context,
                     ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)));
}

} // namespace vantrel
