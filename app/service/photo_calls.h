#pragma once

#include "model/json.h"
#include "model/json_writer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_registration.h"
#include "service/result.h"
#include "service/write.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <functional>

namespace vantrel {

// What the project photo services (drafts, finals, trailers) have alike: a
// page of a project's photos, the check before an upload, the registration
// after it, what their writes touch and how a write whose answer was lost is
// looked for.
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

    // The whole answer of the check before an upload (it changes nothing):
    // data true asks for the upload, any other data is the photo already
    // stored.
    static void preCreate(const BaseService &service, const QString &path, const Json &body, QObject *context,
                          Done<Result<Json>> done);

    // What a write of a project's photos touches: the project's photo tabs
    // (by the sent "pid"), and the project record with its counts.
    static Write::Touch photosTouched();
    static Write::Touch projectTouched();

    // One photo of a page, as a look reads it.
    struct Listed
    {
        qint64 id = 0;
        QString name;
    };
    // Reads one page of the sent project's photos from `offset`; answers
    // them and whether the read answered.
    using PageRead = std::function<void(const Json &sent, qint64 offset, QObject *context,
                                        std::function<void(QList<Listed> page, bool ok)> answer)>;
    template <class Photo> static QList<Listed> listed(const QList<Photo> &photos)
    {
        QList<Listed> list;
        list.reserve(photos.size());
        for (const Photo &photo : photos)
            list.append({photo.id, photo.originalName});
        return list;
    }
    // Looks through the pages for the sent "ids": found when none of them
    // is left.
    static Write::Look goneLook(PageRead read, qint64 pageSize);
    // Looks through the pages for a photo of the sent "name".
    static Write::Look namedLook(PageRead read, qint64 pageSize);
    // The check before an upload as a look: the project holds a photo of the
    // sent "name" when the check answers its record.
    static Write::Look preCheckLook(std::function<void(const Json &sent, QObject *context, Done<Result<Json>> done)> check);
};

} // namespace vantrel
