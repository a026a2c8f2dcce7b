#pragma once

#include "model/json.h"
#include "model/photo_draft.h"
#include "model/photo_draft_has_tags.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_registration.h"
#include "service/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// A project's draft photos: the lists in their cuts, one draft, the
// registration after an upload, and the studio's marks (must-pick locks,
// recommendations, picks, tags and remarks, bulk actions by star rating)
// and removal. "ids" and "stars" are joined with "," by the caller.
class PhotoDraftService : public BaseService
{
public:
    void getList(qint64 pid, qint64 offset, qint64 limit, qint64 folderId, QObject *context,
                 Done<QList<PhotoDraft>> done) const;
    // The customer's picks; no tag sends "tagName" as "null".
    void getListBySelect(qint64 pid, qint64 offset, qint64 limit, const std::optional<QString> &tagName,
                         QObject *context, Done<QList<PhotoDraft>> done) const;
    void getListBySelectAndGroup(qint64 groupId, QObject *context, Done<QList<PhotoDraft>> done) const;
    // One page of one customer's picks.
    void getListByUser(qint64 pid, qint64 uid, qint64 offset, qint64 limit, QObject *context,
                       Done<QList<PhotoDraft>> done) const;
    void getSelectedSimpleHasTagList(qint64 pid, QObject *context, Done<QList<PhotoDraftHasTags>> done) const;
    void getInfo(qint64 pid, qint64 id, QObject *context, Done<std::optional<PhotoDraft>> done) const;

    // The whole answer: data true asks for the upload, any other data is the
    // draft already stored.
    void preCreate(qint64 pid, const QString &name, const DraftPlacement &placement, QObject *context,
                   Done<Result<Json>> done) const;
    // Creates a record: not repeated after a time-out.
    void create(const PhotoRegistration &photo, const DraftPlacement &placement, QObject *context,
                Done<Result<PhotoDraft>> done) const;

    void lock(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const;
    void unLock(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const;
    void recommend(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const;
    void unRecommend(qint64 pid, const QString &ids, QObject *context, Done<bool> done) const;
    // Recommends the drafts of these star ratings; when there are none, a
    // warning bar "没有可推荐的照片" and false.
    void fastRecommend(qint64 pid, const QString &stars, QObject *context, Done<bool> done) const;
    // Sends the draft's project, id and (already changed) pick state.
    void check(const PhotoDraft &draft, QObject *context, Done<bool> done) const;
    // Picks every draft; when there is none to pick, a warning bar
    // "没有可勾选的照片" and false.
    void checkAll(qint64 pid, QObject *context, Done<bool> done) const;
    void remarkAndTag(const PhotoDraft &draft, const QString &tags, const QString &remark, QObject *context,
                      Done<bool> done) const;
    // The whole answer, as for finals and trailers.
    void remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const;
    void fastRemove(qint64 pid, const QString &stars, QObject *context, Done<Result<bool>> done) const;
};

} // namespace vantrel
