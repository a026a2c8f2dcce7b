#pragma once

#include "model/photo_trailer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_registration.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// A project's trailer: the preview set shown before the drafts. The writes
// are declared in the source and go through the write runner.
class PhotoTrailerService : public BaseService
{
public:
    // What copyToDraft does with the copies.
    enum CopyAction : qint64 { Copy = 1, CopyAsMustPick = 2 };

    void getList(qint64 pid, qint64 offset, qint64 limit, QObject *context, Done<QList<PhotoTrailer>> done) const;
    // Registers an uploaded trailer; told by its file name in the project,
    // so that a second send while its outcome is unknown looks first.
    void create(const PhotoRegistration &photo, QObject *context, WriteDone<PhotoTrailer> done) const;
    // A refusal "0103" says which stayed (those whose copies were picked).
    void remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
    // Copies the trailers into the drafts, replacing drafts of their names.
    void copyToDraft(qint64 pid, const QString &ids, CopyAction action, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
