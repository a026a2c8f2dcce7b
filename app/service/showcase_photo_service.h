#pragma once

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "platform/events.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/photo_calls.h"
#include "service/service_rules.h"
#include "service/write.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace vantrel {

// The writes of one kind's sample photos, declared once in the kind's
// source with `declare<Service>(root, ownerUpdated, ownerMissing)`.
//
// A removal touches the owner's update event (its count and cover),
// "storageUpdated" and "showcasePhotosChanged" (its editor reads the photos
// again); a refusal because the owner is gone (`ownerMissing`) is done
// already. A move shows the new order first and reads the photos again.
// A registration shows in the upload queue's own list, and is found in a
// fresh read of the owner's photos by its file's name and size (a retry
// puts the same file under a new key; two files of one name are told apart
// by their size); the queue tells the screens what it added in its flush,
// so it touches only "showcasePhotoRegistered".
struct ShowcasePhotoWrites
{
    const Write &create;
    const Write &remove;
    const Write &reorder;
    const Write &reorderByName;

    // The largest list a look reads, as the editors do.
    static constexpr qint64 kLookLimit = 1000;

    template <class Service>
    static ShowcasePhotoWrites declare(const QString &root, EventName ownerUpdated, const QString &ownerMissing)
    {
        const auto owner = [](const Json &sent) { return QVariant(JsonReader(sent).integerOr("pid", 0)); };
        const auto findFile = [](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
            const JsonReader r(sent);
            const QString name = r.textOr("name", QString());
            const qint64 size = r.integerOr("size", -1);
            Service().getList(r.integerOr("pid", 0), 0, kLookLimit, context,
                              [name, size, answer](const auto &photos, const CallStatus &status) {
                                  const auto same = [&](const auto &photo) {
                                      return photo.originalName == name && photo.size == size;
                                  };
                                  const bool found = std::any_of(photos.cbegin(), photos.cend(), same);
                                  answer({status.ok(), status.ok() && found});
                              });
        };
        return {
            declareWrite(Write::post(root + QStringLiteral("/create"),
                                     {Write::Touch{Events::showcasePhotoRegistered, owner}})
                             .creates({QStringLiteral("pid"), QStringLiteral("name"), QStringLiteral("size")}, findFile)
                             .shows(Write::Shows::OwnBusySign)),
            declareWrite(Write::post(root + QStringLiteral("/remove"),
                                     {Write::Touch{ownerUpdated, owner}, Events::storageUpdated,
                                      Write::Touch{Events::showcasePhotosChanged, owner}})
                             .alreadyDoneWhen({ownerMissing})),
            declareWrite(Write::post(root + QStringLiteral("/reorder"),
                                     {Write::Touch{Events::showcasePhotosChanged, owner}})
                             .shows(Write::Shows::ShownFirst)),
            declareWrite(Write::post(root + QStringLiteral("/reorder/name"),
                                     {Write::Touch{Events::showcasePhotosChanged, owner}})),
        };
    }
};

// The sample photos of a package or a portfolio ("pid" is the owner's id).
// `Paths` names the photo record, the root ("/photo/combo" ...) and the
// declared writes.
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
    // the JSON text of its EXIF map, `size` its bytes. One of unknown outcome
    // is looked for by its file's name and size before it is sent again, so
    // a photo is never registered twice.
    void create(const QString &exif, const QString &key, const QString &name, qint64 pid, qint64 size,
                QObject *context, WriteDone<Photo> done) const
    {
        write<Photo>(Paths::writes().create,
                     JsonWriter()
                         .add("pid", pid)
                         .add("key", key)
                         .add("name", name)
                         .add("size", size)
                         .add("exif", exif)
                         .take(),
                     context, std::move(done));
    }

    void remove(qint64 pid, const QList<qint64> &ids, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().remove, JsonWriter().add("pid", pid).add("ids", ServiceRules::joinIds(ids)).take(),
              context, std::move(done));
    }

    void reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().reorder, JsonWriter().add("pid", pid).add("oldId", oldId).add("newId", newId).take(),
              context, std::move(done));
    }

    // The backend orders the owner's photos by file name.
    void reorderByName(qint64 pid, QObject *context, WriteDone<> done) const
    {
        write(Paths::writes().reorderByName, JsonWriter().add("pid", pid).take(), context, std::move(done));
    }

private:
    static QString path(const char *tail) { return Paths::root() + QLatin1String(tail); }
};

} // namespace vantrel
