#pragma once

#include "model/json.h"
#include "model/json_writer.h"
#include "service/base_service.h"
#include "service/call_forms.h"
#include "service/call_status.h"
#include "service/photo_registration.h"
#include "service/result.h"
#include "service/service_rules.h"

#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// The calls the project photo services (drafts, finals, trailers) make
// alike: a page of a project's photos, the check before an upload, the
// registration after it and the removal of listed photos.
class PhotoCalls
{
public:
    // "pid", "offset", "limit".
    static Json page(qint64 pid, qint64 offset, qint64 limit);
    // "pid" and "ids" ("1,2,3").
    static Json pidAndIds(qint64 pid, const QString &ids);
    // The registration body: "pid", "key", "name", "size", "exif", then the
    // kind's own keys in their order, then "shootingTime" when there is one.
    static Json registration(const PhotoRegistration &photo, const Json &kindKeys = Json::object());

    // The whole answer of the check before an upload: data true asks for the
    // upload, any other data is the photo already stored.
    static void preCreate(const BaseService &service, const QString &path, const Json &body, QObject *context,
                          Done<Result<Json>> done);
    // Registers an uploaded photo; creates a record, so it is not repeated
    // after a time-out.
    template <class Photo>
    static void create(const BaseService &service, const QString &path, const Json &body, QObject *context,
                       Done<Result<Photo>> done)
    {
        service.postData(path, body, context, ServiceRules::result<Photo>(std::move(done)), CallForms::once());
    }
    // Removes the listed photos of the project; the whole answer.
    static void remove(const BaseService &service, const QString &path, qint64 pid, const QString &ids,
                       QObject *context, Done<Result<bool>> done);
};

} // namespace vantrel
