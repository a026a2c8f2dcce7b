/*
 * Lists a project's trailers and sends the three writes on them: register, remove and copy into
 * the drafts. Register and remove are declared with looks that read pages through this class's own
 * getList, to find the file name or to see the removed ones gone; the copy has no look. The public
 * methods only build the body and name the declared write, so paths, events and refusal titles are
 * changed in the declarations.
 */
#include "service/photo_trailer_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// The trailers a look reads at a time.
constexpr qint64 kPhotoTrailerLookPage = 500;

void photoTrailerReadPage(const Json &sent, qint64 offset, QObject *context,
                          std::function<void(QList<PhotoCalls::Listed>, bool)> answer)
{
    // The limit is the constant both looks below are declared with; changing it in one place only
    // would have them reckon with pages of another size than they get.
    PhotoTrailerService().getList(JsonReader(sent).integerOr("pid", 0), offset, kPhotoTrailerLookPage, context,
                                  [answer](QList<PhotoTrailer> trailers, const CallStatus &status) {
                                      // A failed read is passed on as failed, so that its list is
                                      // not taken as proof that a trailer is missing.
                                      answer(PhotoCalls::listed(trailers), status.ok());
                                  });
}

// Trailers have no check before the upload: the list tells whether one of
// the file name is in the project.
const Write &kPhotoTrailerCreate = declareWrite(
    Write::post(QStringLiteral("/photo/trailer/create"), {})
        .creates({QStringLiteral("pid"), QStringLiteral("name")},
                 PhotoCalls::namedLook(photoTrailerReadPage, kPhotoTrailerLookPage))
        .shows(Write::Shows::OwnBusySign)
        .refusalTitled(QStringLiteral("上传失败：")));
const Write &kPhotoTrailerRemove = declareWrite(
    Write::post(QStringLiteral("/photo/trailer/remove"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), Events::storageUpdated})
        .checkedBy(PhotoCalls::goneLook(photoTrailerReadPage, kPhotoTrailerLookPage))
        .refusalTitled(QStringLiteral("删除失败：")));
// A copy replaces the drafts of the same names: sent twice, it leaves the
// same drafts.
const Write &kPhotoTrailerCopy = declareWrite(
    Write::post(QStringLiteral("/photo/trailer/copy"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), Events::storageUpdated})
        .refusalTitled(QStringLiteral("复制失败：")));

} // namespace

void PhotoTrailerService::getList(qint64 pid, qint64 offset, qint64 limit, QObject *context,
                                  Done<QList<PhotoTrailer>> done) const
{
    getData(QStringLiteral("/photo/trailer/list"), PhotoCalls::page(pid, offset, limit), context,
            ServiceRules::list<PhotoTrailer>(std::move(done)));
}

void PhotoTrailerService::create(const PhotoRegistration &photo, QObject *context, WriteDone<PhotoTrailer> done) const
{
    // The score joins the common registration fields as an extra one, and is added even when
    // photo.score holds no value.
    write<PhotoTrailer>(kPhotoTrailerCreate,
                        PhotoCalls::registration(photo, JsonWriter().add("score", photo.score).take()), context,
                        std::move(done));
}

void PhotoTrailerService::remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    write(kPhotoTrailerRemove, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoTrailerService::copyToDraft(qint64 pid, const QString &ids, CopyAction action, QObject *context,
                                      WriteDone<> done) const
{
    // The action travels as the enum's number: Copy is sent as 1, CopyAsMustPick as 2. Renumbering
    // the enum would change what the backend is asked to do.
    write(kPhotoTrailerCopy, JsonWriter().add("pid", pid).add("ids", ids).add("action", qint64(action)).take(),
          context, std::move(done));
}

} // namespace vantrel
