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

// A project's retouched photos delivered to the customer. None of the
// calls shows a bar; the writes hand back the whole answer.
class PhotoFinalService : public BaseService
{
public:
    // 50 a page from the given offset.
    void getList(qint64 pid, qint64 offset, QObject *context, Done<QList<PhotoFinal>> done) const;
    // Data true asks for the upload, any other data is the final already stored.
    void preCreate(qint64 pid, const QString &name, QObject *context, Done<Result<Json>> done) const;
    // Creates a record: not repeated after a time-out. The score is not sent.
    void create(const PhotoRegistration &photo, QObject *context, Done<Result<PhotoFinal>> done) const;
    void remove(qint64 pid, const QString &ids, QObject *context, Done<Result<bool>> done) const;
};

} // namespace vantrel
