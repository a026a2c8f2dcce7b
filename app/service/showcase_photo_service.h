#pragma once

#include "model/json_writer.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_calls.h"
#include "service/result.h"
#include "service/call_forms.h"
#include "service/service_rules.h"

#include <QList>
#include <QString>

namespace vantrel {

// The sample photos of a package or a portfolio ("pid" is the owner's id).
// `Paths` names the photo record and the root ("/photo/combo" ...).
template <class Paths> class ShowcasePhotoService : public BaseService
{
public:
    using Photo = typename Paths::Record;

    void getList(qint64 pid, qint64 offset, qint64 limit, QObject *context, Done<QList<Photo>> done) const
    {
        getData(path("/list"), PhotoCalls::page(pid, offset, limit), context,
                ServiceRules::list<Photo>(std::move(done)));
    }

    // Registers a photo already put into cloud storage under `key`; `exif` is
    // the JSON text of its EXIF map, `size` its bytes. The upload queue reads
    // the whole Result. Creates a record: not repeated after a time-out, so a
    // photo is never registered twice.
    void create(const QString &exif, const QString &key, const QString &name, qint64 pid, qint64 size,
                QObject *context, Done<Result<Photo>> done) const
    {
        postData(path("/create"),
                 JsonWriter()
                     .add("pid", pid)
                     .add("key", key)
                     .add("name", name)
                     .add("size", size)
                     .add("exif", exif)
                     .take(),
                 context, ServiceRules::result<Photo>(std::move(done)), CallForms::once());
    }

    void remove(qint64 pid, const QList<qint64> &ids, QObject *context, Done<bool> done) const
    {
        postData(path("/remove"), JsonWriter().add("pid", pid).add("ids", ServiceRules::joinIds(ids)).take(),
                 context, ServiceRules::flag(std::move(done)));
    }

    void reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context, Done<bool> done) const
    {
        postData(path("/reorder"), JsonWriter().add("pid", pid).add("oldId", oldId).add("newId", newId).take(),
                 context, ServiceRules::flag(std::move(done)));
    }

    // The backend orders the owner's photos by file name.
    void reorderByName(qint64 pid, QObject *context, Done<bool> done) const
    {
        postData(path("/reorder/name"), JsonWriter().add("pid", pid).take(), context,
                 ServiceRules::flag(std::move(done)));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
