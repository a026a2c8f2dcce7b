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
    // Registers an uploaded draft. It answers for its file name in the
    // project: sent again while its outcome is unknown (the upload's "重试",
    // under a new key), it is looked for first.
    void create(const PhotoRegistration &photo, const DraftPlacement &placement, QObject *context,
                WriteDone<PhotoDraft> done) const;

    // The marks and removals are declared writes: each announces that the
    // project's photos (and its counts) changed, whatever its ending.
    void lock(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    void unLock(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    void recommend(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    void unRecommend(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    // Recommends the drafts of these star ratings; the value false says
    // there was none to recommend.
    void fastRecommend(qint64 pid, const QString &stars, QObject *context, WriteDone<bool> done) const;
    // Sends the draft's project, id and (already changed) pick state; the
    // tick is shown before the answer.
    void check(const PhotoDraft &draft, QObject *context, WriteDone<> done) const;
    // Picks every draft; the value false says there was none to pick.
    void checkAll(qint64 pid, QObject *context, WriteDone<bool> done) const;
    void remarkAndTag(const PhotoDraft &draft, const QString &tags, const QString &remark, QObject *context,
                      WriteDone<> done) const;
    // A refusal "0103" says which stayed (drafts the customer picked).
    void remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    void fastRemove(qint64 pid, const QString &stars, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
