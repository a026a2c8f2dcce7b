/*
 * Lists, creates, renames, removes and reorders the draft folders of a project. Each change sends
 * a JSON body with a write declared at static initialisation. Creation, renaming and removal also
 * carry a look, which fetches the folder list again and judges it against the sent body. Touches
 * and looks read "pid", "id" and "title" back from that body, so a method that dropped one of
 * these keys would announce or compare a default value in its place.
 */
#include "service/photo_draft_folder_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/service_rules.h"

#include <QVariant>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

qint64 draftFolderSentPid(const Json &sent)
{
    // A body without a pid gives 0, which would then be the project announced and read.
    return JsonReader(sent).integerOr("pid", 0);
}

Write::Touch draftFoldersTouched()
{
    return {Events::draftFoldersUpdated, [](const Json &sent) { return QVariant(draftFolderSentPid(sent)); }};
}

// A fresh read of the project's folders, judged by `holds`.
Write::Look draftFolderLookedBy(std::function<bool(const Json &sent, const QList<PhotoDraftFolder> &folders)> holds)
{
    return [holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        // The callback holds its own copy of the sent body, because the reference may no longer be
        // valid when the folders arrive.
        PhotoDraftFolderService().getList(draftFolderSentPid(sent), context,
                                          [sent, holds, answer](QList<PhotoDraftFolder> folders,
                                                                const CallStatus &read) {
                                              // The folders are judged only after a successful
                                              // read; a failed one answers {false, false} and
                                              // leaves the outcome open.
                                              answer({read.ok(), read.ok() && holds(sent, folders)});
                                          });
    };
}

bool draftFolderTitled(const Json &sent, const QList<PhotoDraftFolder> &folders, bool sameId)
{
    const JsonReader r(sent);
    const QString title = r.textOr("title", {});
    const qint64 id = r.integerOr("id", 0);
    // Titles have to be equal to the letter. For a sent title "A" and id 3, any folder titled "A"
    // matches without `sameId`, and with it only folder 3 does.
    return std::any_of(folders.cbegin(), folders.cend(), [&](const PhotoDraftFolder &folder) {
        return folder.title == title && (!sameId || folder.id == id);
    });
}

// A folder is told by its title in the project.
const Write &kDraftFolderCreate = declareWrite(
    Write::post(QStringLiteral("/photo/draft/folder/create"), {draftFoldersTouched()})
        .creates({QStringLiteral("pid"), QStringLiteral("title")},
                 draftFolderLookedBy([](const Json &sent, const QList<PhotoDraftFolder> &folders) {
                     // The body of a creation has no id, so the title alone is compared.
                     return draftFolderTitled(sent, folders, false);
                 }))
        .refusalTitled(QStringLiteral("创建失败：")));
const Write &kDraftFolderUpdate = declareWrite(
    Write::post(QStringLiteral("/photo/draft/folder/update"), {draftFoldersTouched()})
        .checkedBy(draftFolderLookedBy([](const Json &sent, const QList<PhotoDraftFolder> &folders) {
            // The id counts here: another folder with the same title does not show that this one
            // was renamed.
            return draftFolderTitled(sent, folders, true);
        }))
        .refusalTitled(QStringLiteral("修改失败：")));
// With its drafts or not, the folder's photos and the counts change too.
const Write &kDraftFolderRemove = declareWrite(
    Write::post(QStringLiteral("/photo/draft/folder/remove"),
                {draftFoldersTouched(),
                 Write::Touch{Events::projectPhotosUpdated, [](const Json &sent) { return QVariant(draftFolderSentPid(sent)); }},
                 Write::Touch{Events::projectUpdated,
                              [](const Json &sent) {
                                  // The project event takes the pid in a map under "value", while
                                  // the folder and photo events take the bare number.
                                  return QVariant(QVariantMap{{QStringLiteral("value"), draftFolderSentPid(sent)}});
                              }},
                 Events::storageUpdated})
        .checkedBy(draftFolderLookedBy([](const Json &sent, const QList<PhotoDraftFolder> &folders) {
            const qint64 id = JsonReader(sent).integerOr("id", 0);
            // Removal is confirmed when no folder has the sent id, so an empty list from a
            // successful read confirms it too.
            return std::none_of(folders.cbegin(), folders.cend(), [id](const PhotoDraftFolder &f) { return f.id == id; });
        }))
        .alreadyDoneWhen({QStringLiteral("记录不存在")})
        .refusalTitled(QStringLiteral("删除失败：")));
// The bar shows the move before the answer.
const Write &kDraftFolderReorder = declareWrite(
    Write::post(QStringLiteral("/photo/draft/folder/reorder"), {draftFoldersTouched()})
        .shows(Write::Shows::ShownFirst)
        .refusalTitled(QStringLiteral("排序失败：")));

} // namespace

void PhotoDraftFolderService::getList(qint64 pid, QObject *context, Done<QList<PhotoDraftFolder>> done) const
{
    getData(QStringLiteral("/photo/draft/folder/list"), JsonWriter().add("pid", pid).take(), context,
            ServiceRules::list<PhotoDraftFolder>(std::move(done)));
}

void PhotoDraftFolderService::create(qint64 pid, const QString &title, QObject *context,
                                     WriteDone<PhotoDraftFolder> done) const
{
    write<PhotoDraftFolder>(kDraftFolderCreate, JsonWriter().add("pid", pid).add("title", title).take(), context,
                            std::move(done));
}

void PhotoDraftFolderService::update(qint64 pid, qint64 id, const QString &title, QObject *context,
                                     WriteDone<PhotoDraftFolder> done) const
{
    // The look for a rename needs both "id" and "title" from this body to recognise the folder.
    write<PhotoDraftFolder>(kDraftFolderUpdate, JsonWriter().add("pid", pid).add("id", id).add("title", title).take(),
                            context, std::move(done));
}

void PhotoDraftFolderService::remove(qint64 pid, qint64 id, bool removePhotos, QObject *context,
                                     WriteDone<> done) const
{
    // The flag goes out as 1 or 0, not as a JSON boolean. The look does not consider it: it tells
    // whether the folder is gone, not what became of its drafts.
    write(kDraftFolderRemove,
          JsonWriter().add("pid", pid).add("id", id).add("removePhotos", removePhotos ? 1 : 0).take(), context,
          std::move(done));
}

void PhotoDraftFolderService::reorder(qint64 pid, qint64 oldId, qint64 newId, QObject *context,
                                      WriteDone<> done) const
{
    // The ids name two folders, not positions. The pid also addresses the event that has the
    // folders read again.
    write(kDraftFolderReorder, JsonWriter().add("pid", pid).add("oldId", oldId).add("newId", newId).take(), context,
          std::move(done));
}

} // namespace vantrel
