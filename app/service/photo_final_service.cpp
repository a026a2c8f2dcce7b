/*
 * Lists, registers and removes a project's final photos. Each public method builds a JSON body and
 * hands it, with the caller's context and callback, to the base service. The two writes are
 * declared once, with their path, refusal title and look; the looks make a PhotoFinalService of
 * their own and call its read methods, so settling a write sends the same requests as an ordinary
 * read.
 */
#include "service/photo_final_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The finals of a list read: the backend's page.
constexpr qint64 kPhotoFinalPage = 50;

void photoFinalReadPage(const Json &sent, qint64 offset, QObject *context,
                        std::function<void(QList<PhotoCalls::Listed>, bool)> answer)
{
    // The service is a temporary, gone once this statement ends, so the callback captures only
    // answer and nothing of the service.
    PhotoFinalService().getList(JsonReader(sent).integerOr("pid", 0), offset, context,
                                [answer](QList<PhotoFinal> finals, const CallStatus &status) {
                                    // The status goes along so that a failed read is not taken for
                                    // a page without finals.
                                    answer(PhotoCalls::listed(finals), status.ok());
                                });
}

void photoFinalPreCheck(const Json &sent, QObject *context, Done<Result<Json>> done)
{
    // Of the body that was sent, only pid and name are needed: the two keys the create below is
    // told by.
    const JsonReader r(sent);
    PhotoFinalService().preCreate(r.integerOr("pid", 0), r.textOr("name", {}), context, std::move(done));
}

// Told by its (registered) file name in the project, as drafts are.
const Write &kPhotoFinalCreate = declareWrite(
    Write::post(QStringLiteral("/photo/final/create"), {})
        .creates({QStringLiteral("pid"), QStringLiteral("name")}, PhotoCalls::preCheckLook(photoFinalPreCheck))
        .shows(Write::Shows::OwnBusySign)
        .refusalTitled(QStringLiteral("上传失败：")));
// photoFinalReadPage reads through getList, which asks for kPhotoFinalPage, so the look has to be
// told that same size.
const Write &kPhotoFinalRemove = declareWrite(
    Write::post(QStringLiteral("/photo/final/remove"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), Events::storageUpdated})
        .checkedBy(PhotoCalls::goneLook(photoFinalReadPage, kPhotoFinalPage))
        .refusalTitled(QStringLiteral("删除失败：")));

} // namespace

void PhotoFinalService::getList(qint64 pid, qint64 offset, QObject *context, Done<QList<PhotoFinal>> done) const
{
    getData(QStringLiteral("/photo/final/list"), PhotoCalls::page(pid, offset, kPhotoFinalPage), context,
            ServiceRules::list<PhotoFinal>(std::move(done)));
}

void PhotoFinalService::preCreate(qint64 pid, const QString &name, QObject *context, Done<Result<Json>> done) const
{
    PhotoCalls::preCreate(*this, QStringLiteral("/photo/final/create/pre"),
                          JsonWriter().add("pid", pid).add("name", name).take(), context, std::move(done));
}

void PhotoFinalService::create(const PhotoRegistration &photo, QObject *context, WriteDone<PhotoFinal> done) const
{
    write<PhotoFinal>(kPhotoFinalCreate, PhotoCalls::registration(photo), context, std::move(done));
}

void PhotoFinalService::remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    write(kPhotoFinalRemove, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

} // namespace vantrel
