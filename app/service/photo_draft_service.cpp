#include "service/photo_draft_service.h"

#include "model/json_writer.h"
#include "service/error_bar.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// Where a new draft goes: "folderId", "isMultiple", "isCopy".
Json placementKeys(const DraftPlacement &placement)
{
    return JsonWriter()
        .add("folderId", placement.folderId)
        .add("isMultiple", placement.isMultiple ? 1 : 0)
        .add("isCopy", placement.isCopy ? 1 : 0)
        .take();
}

Json pidAndStars(qint64 pid, const QString &stars)
{
    return JsonWriter().add("pid", pid).add("stars", stars).take();
}

// `flag`, except that a success whose data is not true means there was
// nothing to do: a warning bar with this text in place of the error bar.
BaseService::Callback flagOrNothingToDo(const QString &nothingToDo, Done<bool> done)
{
    return [nothingToDo, done = std::move(done)](const Json &answer, const AnswerOrigin &origin) {
        const auto unwrapped = ServiceRules::unwrap<bool>(answer, origin, AnswerReader::boolean());
        if (unwrapped.status.ok() && !unwrapped.result.data.value_or(false)) {
            ErrorBar::showWarning(nothingToDo);
            done(false, unwrapped.status);
            return;
        }
        ServiceRules::flag(done)(answer, origin);
    };
}

} // namespace

void PhotoDraftService::getList(qint64 pid, qint64 offset, qint64 limit, qint64 folderId, QObject *context,
                                Done<QList<PhotoDraft>> done) const
{
    Json query = PhotoCalls::page(pid, offset, limit);
    query["folderId"] = folderId;
    getData(QStringLiteral("/photo/draft/list/all"), query, context, ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListBySelect(qint64 pid, qint64 offset, qint64 limit,
                                        const std::optional<QString> &tagName, QObject *context,
                                        Done<QList<PhotoDraft>> done) const
{
    Json query = PhotoCalls::page(pid, offset, limit);
    query.update(JsonWriter().add("tagName", tagName).take());
    getData(QStringLiteral("/photo/draft/list/select"), query, context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListBySelectAndGroup(qint64 groupId, QObject *context, Done<QList<PhotoDraft>> done) const
{
    getData(QStringLiteral("/photo/draft/list/select/group"), JsonWriter().add("groupId", groupId).take(), context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getListByUser(qint64 pid, qint64 uid, qint64 offset, qint64 limit, QObject *context,
                                      Done<QList<PhotoDraft>> done) const
{
    getData(QStringLiteral("/photo/draft/list/user"),
            JsonWriter().add("pid", pid).add("uid", uid).add("offset", offset).add("limit", limit).take(), context,
            ServiceRules::list<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::getSelectedSimpleHasTagList(qint64 pid, QObject *context,
                                                    Done<QList<PhotoDraftHasTags>> done) const
{
    getData(QStringLiteral("/photo/draft/list/selected/simple/has-tag"), JsonWriter().add("pid", pid).take(), context,
            ServiceRules::list<PhotoDraftHasTags>(std::move(done)));
}

void PhotoDraftService::getInfo(qint64 pid, qint64 id, QObject *context, Done<std::optional<PhotoDraft>> done) const
{
    getData(QStringLiteral("/photo/draft/info"), JsonWriter().add("pid", pid).add("id", id).take(), context,
            ServiceRules::raw<PhotoDraft>(std::move(done)));
}

void PhotoDraftService::preCreate(qint64 pid, const QString &name, const DraftPlacement &placement,
                                  QObject *context, Done<Result<Json>> done) const
{
    Json body = JsonWriter().add("pid", pid).add("name", name).take();
    body.update(placementKeys(placement));
    PhotoCalls::preCreate(*this, QStringLiteral("/photo/draft/create/pre"), body, context, std::move(done));
}

void PhotoDraftService::create(const PhotoRegistration &photo, const DraftPlacement &placement, QObject *context,
                               Done<Result<PhotoDraft>> done) const
{
    Json kindKeys = JsonWriter().add("score", photo.score).take();
    kindKeys.update(placementKeys(placement));
    PhotoCalls::create<PhotoDraft>(*this, QStringLiteral("/photo/draft/create"),
                                   PhotoCalls::registration(photo, kindKeys), context, std::move(done));
}

void PhotoDraftService::lock(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/lock"), PhotoCalls::pidAndIds(pid, ids), context,
             ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::unLock(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/lock/undo"), PhotoCalls::pidAndIds(pid, ids), context,
             ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::recommend(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/recommend"), PhotoCalls::pidAndIds(pid, ids), context,
             ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::unRecommend(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/recommend/undo"), PhotoCalls::pidAndIds(pid, ids), context,
             ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::fastRecommend(qint64 pid, const QString &stars, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/recommend/fast"), pidAndStars(pid, stars), context,
             flagOrNothingToDo(QStringLiteral("没有可推荐的照片"), std::move(done)));
}

void PhotoDraftService::check(const PhotoDraft &draft, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/check"),
             JsonWriter().add("pid", draft.projectId).add("id", draft.id).add("status", draft.status).take(), context,
             ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::checkAll(qint64 pid, QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/check/all"), JsonWriter().add("pid", pid).take(), context,
             flagOrNothingToDo(QStringLiteral("没有可勾选的照片"), std::move(done)));
}

void PhotoDraftService::remarkAndTag(const PhotoDraft &draft, const QString &tags, const QString &remark,
                                     QObject *context, Done<bool> done) const
{
    postData(QStringLiteral("/photo/draft/remark"),
             JsonWriter().add("pid", draft.projectId).add("id", draft.id).add("tags", tags).add("remark", remark).take(),
             context, ServiceRules::flag(std::move(done)));
}

void PhotoDraftService::remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const
{
    PhotoCalls::remove(*this, QStringLiteral("/photo/draft/remove"), pid, ids, context, std::move(done));
}

void PhotoDraftService::fastRemove(qint64 pid, const QString &stars, QObject *context, Done<Result<bool>> done) const
{
    postData(QStringLiteral("/photo/draft/remove/fast"), pidAndStars(pid, stars), context,
             ServiceRules::result<bool>(AnswerReader::boolean(), std::move(done)));
}

} // namespace vantrel
