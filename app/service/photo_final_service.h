#pragma once

#include "model/json.h"
#include "model/photo_final.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_registration.h"
#include "service/result.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// A project's retouched photos delivered to the customer. The check before
// an upload shows nothing; the writes are declared in the source and go
// through the write runner.
class PhotoFinalService : public BaseService
{
public:
    // 50 a page from the given offset.
    void getList(qint64 pid, qint64 offset, QObject *context, Done<QList<PhotoFinal>> done) const;
    // Data true asks for the upload, any other data is the final already stored.
    void preCreate(qint64 pid, const QString &name, QObject *context, Done<Result<Json>> done) const;
    // Registers an uploaded final (the score is not sent); told by its file
    // name in the project, so that a second send while its outcome is
    // unknown looks first.
    void create(const PhotoRegistration &photo, QObject *context, WriteDone<PhotoFinal> done) const;
    void remove(qint64 pid, const QString &ids, QObject *context, WriteDone<> done) const;
};

} // namespace vantrel
