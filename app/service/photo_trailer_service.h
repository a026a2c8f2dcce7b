#pragma once

#include "model/photo_trailer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_registration.h"
#include "service/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// A project's trailer: the preview set shown before the drafts. None of the
// calls shows a bar; the writes hand back the whole answer.
class PhotoTrailerService : public BaseService
{
public:
    // What copyToDraft does with the copies.
    enum CopyAction : qint64 { Copy = 1, CopyAsMustPick = 2 };

    void getList(qint64 pid, qint64 offset, qint64 limit, QObject *context, Done<QList<PhotoTrailer>> done) const;
    // Creates a record: not repeated after a time-out.
    void create(const PhotoRegistration &photo, QObject *context, Done<Result<PhotoTrailer>> done) const;
    void remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const;
    // Creates drafts: not repeated after a time-out.
    void copyToDraft(qint64 pid, const QString &ids, CopyAction action, QObject *context,
                     Done<Result<bool>> done) const;
};

} // namespace vantrel
