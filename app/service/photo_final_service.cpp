#include "service/photo_final_service.h"

#include "model/json_writer.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

void PhotoFinalService::getList(qint64 pid, qint64 offset, QObject *context, Done<QList<PhotoFinal>> done) const
{
    getData(QStringLiteral("/photo/final/list"), PhotoCalls::page(pid, offset, 50), context,
            ServiceRules::list<PhotoFinal>(std::move(done)));
}

void PhotoFinalService::preCreate(qint64 pid, const QString &name, QObject *context, Done<Result<Json>> done) const
{
    PhotoCalls::preCreate(*this, QStringLiteral("/photo/final/create/pre"),
                          JsonWriter().add("pid", pid).add("name", name).take(), context, std::move(done));
}

void PhotoFinalService::create(const PhotoRegistration &photo, QObject *context, Done<Result<PhotoFinal>> done) const
{
    PhotoCalls::create<PhotoFinal>(*this, QStringLiteral("/photo/final/create"), PhotoCalls::registration(photo),
                                   context, std::move(done));
}

void PhotoFinalService::remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const
{
    PhotoCalls::remove(*this, QStringLiteral("/photo/final/remove"), pid, ids, context, std::move(done));
}

} // namespace vantrel
