/*
 * Reads a project's drafts in several selections and sends the changes made to them. Each change
 * builds a body and passes it on with a write declared at static initialisation, which names the
 * events to send and, for some writes, a look. The looks call the reading methods of this same
 * service: paged lists for a removal, getInfo for a tick or a remark, preCreate for a
 * registration. They take "pid", "id", "ids", "name" and the changed values from the sent body, so
 * bodies and looks have to change together.
 */
#include "service/photo_draft_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/answer_reader.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <QVariant>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Where a new draft goes: "folderId", "isMultiple", "isCopy".
Json placementKeys(const DraftPlacement &placement)
{
    // The two flags are sent as 1 or 0, not as JSON booleans. preCreate and create both merge
    // these keys, so the check and the registration describe a placement in the same form.
    return JsonWriter()
        .add("folderId", placement.folderId)
        .add("isMultiple", placement.isMultiple ? 1 : 0)
        .add("isCopy", placement.isCopy ? 1 : 0)
        .take();
}

Json pidAndStars(qint64 pid, const QString &stars)
{
    // The body of the two fast calls, which pick drafts by a stars text where the others send ids.
    return JsonWriter().add("pid", pid).add("stars", stars).take();
}

// The drafts a look reads at a time.
constexpr qint64 kPhotoDraftLookPage = 500;

qint64 photoDraftSentPid(const Json &sent)
{
    return JsonReader(sent).integerOr("pid", 0);
}

void photoDraftReadPage(const Json &sent, qint64 offset, QObject *context,
                        std::function<void(QList<PhotoCalls::Listed>, bool)> answer)
{
    // The limit has to equal the page size given to goneLook: with a smaller one a full page would
    // look short and end the search too early. Folder id 0 is passed, as the body of a removal
    // names no folder.
    PhotoDraftService().getList(photoDraftSentPid(sent), offset, kPhotoDraftLookPage, 0, context,
                                [answer](QList<PhotoDraft> drafts, const CallStatus &status) {
                                    answer(PhotoCalls::listed(drafts), status.ok());
                                });
}

// The check before an upload tells whether the project holds a draft of the
// name, whatever the placement the upload was sent with.
void photoDraftPreCheck(const Json &sent, QObject *context, Done<Result<Json>> done)
{
    // Only the pid and the name come from the sent body; the three placement keys still go out,
    // with the defaults of DraftPlacement.
    PhotoDraftService().preCreate(photoDraftSentPid(sent), JsonReader(sent).textOr("name", {}), DraftPlacement{},
                                  context, std::move(done));
}

// A fresh read of the one draft the write named, judged by `holds`.
Write::Look photoDraftLookedBy(std::function<bool(const Json &sent, const PhotoDraft &now)> holds)
{
    return [holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        // One read of the named draft is enough here, so there is no paging as in goneLook.
        PhotoDraftService().getInfo(photoDraftSentPid(sent), JsonReader(sent).integerOr("id", 0), context,
                                    [sent, holds, answer](std::optional<PhotoDraft> now, const CallStatus &read) {
                                        // A successful read without a draft answers {true, false}:
                                        // the outcome is known and the change is not there. The
                                        // test of `now` has to stay ahead of the dereference.
                                        answer({read.ok(), read.ok() && now && holds(sent, *now)});
                                    });
    };
}

// The one draft the write named ("itemUpdated" with its id).
Write::Touch photoDraftItemTouched()
{
    // The payload is the bare draft id, or 0 when the body has none, so this touch fits only
    // writes that send "id".
    return {Events::itemUpdated, [](const Json &sent) { return QVariant(JsonReader(sent).integerOr("id", 0)); }};
}

// A mark changes the drafts and what the project counts of them.
Write photoDraftMark(const char *path)
{
    // No look is declared for these marks, so nothing here reads the drafts again to learn whether
    // one took effect.
    return Write::post(QString::fromLatin1(path), {PhotoCalls::photosTouched(), PhotoCalls::projectTouched()});
}

// A registration answers for its file name in the project: the upload's
// "重试" sends the same photo under a new key. The queue shows it as under
// way and tells the screens what it added, merged.
const Write &kPhotoDraftCreate = declareWrite(
    Write::post(QStringLiteral("/photo/draft/create"), {})
        .creates({QStringLiteral("pid"), QStringLiteral("name")}, PhotoCalls::preCheckLook(photoDraftPreCheck))
        .shows(Write::Shows::OwnBusySign)
        .refusalTitled(QStringLiteral("上传失败：")));
// Each mark and its undo are separate writes on separate paths; the body does not say which
// direction is meant.
const Write &kPhotoDraftLock = declareWrite(photoDraftMark("/photo/draft/lock"));
const Write &kPhotoDraftUnlock = declareWrite(photoDraftMark("/photo/draft/lock/undo"));
const Write &kPhotoDraftRecommend = declareWrite(photoDraftMark("/photo/draft/recommend"));
const Write &kPhotoDraftUnrecommend = declareWrite(photoDraftMark("/photo/draft/recommend/undo"));
const Write &kPhotoDraftRecommendFast = declareWrite(photoDraftMark("/photo/draft/recommend/fast"));
// The tick is shown before the answer.
const Write &kPhotoDraftCheck = declareWrite(
    Write::post(QStringLiteral("/photo/draft/check"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), photoDraftItemTouched()})
        .checkedBy(photoDraftLookedBy([](const Json &sent, const PhotoDraft &now) {
            // Only being above 0 is compared, not the number: sent 2 and stored 1 agree, sent 0
            // and stored 1 do not.
            return (now.status > 0) == (JsonReader(sent).integerOr("status", 0) > 0);
        }))
        .shows(Write::Shows::ShownFirst));
// This mark covers a whole project and its body has no "id", so itemUpdated is not among its
// events.
const Write &kPhotoDraftCheckAll = declareWrite(photoDraftMark("/photo/draft/check/all"));
// Unlike a tick, a remark does not announce the project record, only the photo tabs and the draft
// itself.
const Write &kPhotoDraftRemark = declareWrite(
    Write::post(QStringLiteral("/photo/draft/remark"), {PhotoCalls::photosTouched(), photoDraftItemTouched()})
        .checkedBy(photoDraftLookedBy([](const Json &sent, const PhotoDraft &now) {
            const JsonReader r(sent);
            // Absent tags or remarks count as empty text, so a cleared remark is recognised
            // whether the draft then has none or an empty one. Both values have to agree.
            return now.tags.value_or(QString()) == r.textOr("tags", {})
                   && now.remark.value_or(QString()) == r.textOr("remark", {});
        })));
// For sent ids "4,9" the look answers not done as soon as 4 or 9 turns up, and done only when the
// last page has shown neither.
const Write &kPhotoDraftRemove = declareWrite(
    Write::post(QStringLiteral("/photo/draft/remove"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), Events::storageUpdated})
        .checkedBy(PhotoCalls::goneLook(photoDraftReadPage, kPhotoDraftLookPage))
        .refusalTitled(QStringLiteral("删除失败：")));
// The body has stars and no "ids", so goneLook would have nothing to search for and is not
// attached.
const Write &kPhotoDraftRemoveFast = declareWrite(
    Write::post(QStringLiteral("/photo/draft/remove/fast"),
                {PhotoCalls::photosTouched(), PhotoCalls::projectTouched(), Events::storageUpdated})
        .refusalTitled(QStringLiteral("删除失败：")));

} // namespace

void PhotoDraftService::getList(qint64 pid, qint64 offset, qint64 limit, qint64 folderId, QObject *context,
                                Done<QList<PhotoDraft>> done) const
{
    Json query = PhotoCalls::page(pid, offset, limit);
    // The shared page body has no folder key; it is added to this call's own copy.
    query["folderId"] = folderId;
    getData(QStringLiteral("/photo/draft/list/all"), query, context, ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListBySelect(qint64 pid, qint64 offset, qint64 limit,
                                        const std::optional<QString> &tagName, QObject *context,
                                        Done<QList<PhotoDraft>> done) const
{
    Json query = PhotoCalls::page(pid, offset, limit);
    // tagName goes through add although it is optional, not through addIfPresent as optional keys
    // do elsewhere; exchanging the two may alter what is sent for an absent tag.
    query.update(JsonWriter().add("tagName", tagName).take());
    getData(QStringLiteral("/photo/draft/list/select"), query, context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListBySelectAndGroup(qint64 groupId, QObject *context, Done<QList<PhotoDraft>> done) const
{
    // The group id alone selects the drafts: no pid and no paging are sent, so the caller gets
    // what this one answer holds.
    getData(QStringLiteral("/photo/draft/list/select/group"), JsonWriter().add("groupId", groupId).take(), context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListByUser(qint64 pid, qint64 uid, qint64 offset, qint64 limit, QObject *context,
                                      Done<QList<PhotoDraft>> done) const
{
    // Pages by the same keys as PhotoCalls::page, with the user id added to narrow the selection.
    getData(QStringLiteral("/photo/draft/list/user"),
            JsonWriter().add("pid", pid).add("uid", uid).add("offset", offset).add("limit", limit).take(), context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getSelectedSimpleHasTagList(qint64 pid, QObject *context,
                                                    Done<QList<PhotoDraftHasTags>> done) const
{
    // Takes no offset or limit and reads its own smaller record type, so the result cannot stand
    // in for a list of PhotoDraft.
    getData(QStringLiteral("/photo/draft/list/selected/simple/has-tag"), JsonWriter().add("pid", pid).take(), context,
            ServiceRules::list<PhotoDraftHasTags>(std::move(done)));
}

void PhotoDraftService::getInfo(qint64 pid, qint64 id, QObject *context, Done<std::optional<PhotoDraft>> done) const
{
    // The optional can be empty after a successful call as well, so a caller has to test it beside
    // the status, as photoDraftLookedBy does.
    getData(QStringLiteral("/photo/draft/info"), JsonWriter().add("pid", pid).add("id", id).take(), context,
            ServiceRules::raw<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::preCreate(qint64 pid, const QString &name, const DraftPlacement &placement,
                                  QObject *context, Done<Result<Json>> done) const
{
    Json body = JsonWriter().add("pid", pid).add("name", name).take();
    // update merges the placement into the body and would replace keys of the same name; "pid" and
    // "name" are not among them.
    body.update(placementKeys(placement));
    PhotoCalls::preCreate(*this, QStringLiteral("/photo/draft/create/pre"), body, context, std::move(done));
}

void PhotoDraftService::create(const PhotoRegistration &photo, const DraftPlacement &placement, QObject *context,
                               WriteDone<PhotoDraft> done) const
{
    // The score and the placement are the keys that only drafts add; registration merges them with
    // the common ones. The "pid" and "name" in the finished body are what the pre-check look asks
    // about when the outcome is in doubt.
    Json kindKeys = JsonWriter().add("score", photo.score).take();
    kindKeys.update(placementKeys(placement));
    write<PhotoDraft>(kPhotoDraftCreate, PhotoCalls::registration(photo, kindKeys), context, std::move(done));
}

void PhotoDraftService::lock(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    // The ids are one comma-separated text such as "4,9". The pid beside them is also what the
    // photo and project events are addressed with.
    write(kPhotoDraftLock, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoDraftService::unLock(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    write(kPhotoDraftUnlock, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoDraftService::recommend(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    write(kPhotoDraftRecommend, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoDraftService::unRecommend(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    write(kPhotoDraftUnrecommend, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoDraftService::fastRecommend(qint64 pid, const QString &stars, QObject *context, WriteDone<bool> done) const
{
    // The answer's data is read as a boolean and handed to the caller, while the marks by ids
    // report no data.
    write<bool>(kPhotoDraftRecommendFast, pidAndStars(pid, stars), context, AnswerReader::boolean(), std::move(done));
}

void PhotoDraftService::check(const PhotoDraft &draft, QObject *context, WriteDone<> done) const
{
    // The draft has to hold the wanted status before the call: it is sent as it stands, and the
    // look compares the stored draft with it.
    write(kPhotoDraftCheck,
          JsonWriter().add("pid", draft.projectId).add("id", draft.id).add("status", draft.status).take(), context,
          std::move(done));
}

void PhotoDraftService::checkAll(qint64 pid, QObject *context, WriteDone<bool> done) const
{
    write<bool>(kPhotoDraftCheckAll, JsonWriter().add("pid", pid).take(), context, AnswerReader::boolean(),
                std::move(done));
}

void PhotoDraftService::remarkAndTag(const PhotoDraft &draft, const QString &tags, const QString &remark,
                                     QObject *context, WriteDone<> done) const
{
    // The draft supplies only the two ids; tags and remark come from the arguments. Both are sent
    // and both are compared by the look, so to change one, pass the current value of the other.
    write(kPhotoDraftRemark,
          JsonWriter().add("pid", draft.projectId).add("id", draft.id).add("tags", tags).add("remark", remark).take(),
          context, std::move(done));
}

void PhotoDraftService::remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const
{
    // goneLook splits this same text again, so the ids have to stay comma-separated.
    write(kPhotoDraftRemove, PhotoCalls::pidAndIds(pid, ids), context, std::move(done));
}

void PhotoDraftService::fastRemove(qint64 pid, const QString &stars, QObject *context, WriteDone<> done) const
{
    // Which drafts go is decided from the stars, so the caller does not learn their ids from this
    // call.
    write(kPhotoDraftRemoveFast, pidAndStars(pid, stars), context, std::move(done));
}

} // namespace vantrel
