/*
 * Reads the studio's project tags and sends the writes that create, rename, remove, reorder and
 * file them. Each write is declared with its path and the events it touches; create, update and
 * remove also carry a look, which reads the tag list again and judges from the sent body whether
 * the write took hold. The methods build that body and hand it to the matching declaration. Keys
 * such as "title" and "id" therefore have to stay the same in a method and in its look, since a
 * missing key reads there as an empty title or as id 0.
 */
#include "service/project_group_tag_service.h"

#include "model/json_reader.h"
#include "model/json_writer.h"
#include "service/id_array.h"
#include "service/service_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// A fresh read of the studio's tags, judged by `holds`.
Write::Look projectTagLookedBy(std::function<bool(const Json &sent, const QList<ProjectGroupTag> &tags)> holds)
{
    // `holds`, `sent` and `answer` are captured by value, because the tag list may arrive after
    // this call has returned.
    return [holds](const Json &sent, QObject *context, std::function<void(Write::Looked)> answer) {
        ProjectGroupTagService().getList(context, [sent, holds, answer](QList<ProjectGroupTag> tags,
                                                                       const CallStatus &read) {
            // The first flag tells whether the read worked, the second whether the write is seen
            // in it. `holds` runs only after a good read: the test for a removal is true on an
            // empty list, so a failed read without tags would otherwise pass for a removed tag.
            answer({read.ok(), read.ok() && holds(sent, tags)});
        });
    };
}

// Both titles are trimmed, so a sent " Wedding " matches a listed "Wedding". An update passes
// `sameId`, so that another tag with the new title does not count as the renamed one. A create has
// no id to compare yet and goes by the title alone.
bool projectTagTitled(const Json &sent, const QList<ProjectGroupTag> &tags, bool sameId)
{
    const QString title = JsonReader(sent).textOr("title", {}).trimmed();
    const qint64 id = JsonReader(sent).integerOr("id", 0);
    return std::any_of(tags.cbegin(), tags.cend(), [&](const ProjectGroupTag &tag) {
        return tag.title.trimmed() == title && (!sameId || tag.id == id);
    });
}

// A tag's title is the studio's one: the backend refuses a second of it.
// The screens that show filings read their records again on the tags too
// (a tag is made filed at once, or renamed).
const Write &kProjectTagCreate = declareWrite(
    Write::post(QStringLiteral("/project/group/tag/create"), {Events::projectTagsUpdated})
        .creates({QStringLiteral("title")}, projectTagLookedBy([](const Json &sent, const QList<ProjectGroupTag> &tags) {
                     return projectTagTitled(sent, tags, false);
                 })));
const Write &kProjectTagUpdate = declareWrite(
    Write::post(QStringLiteral("/project/group/tag/update"), {Events::projectTagsUpdated})
        .checkedBy(projectTagLookedBy([](const Json &sent, const QList<ProjectGroupTag> &tags) {
            return projectTagTitled(sent, tags, true);
        })));
// Removing a tag touches its filings too, hence the second event. The listed refusal says that the
// record does not exist, which is the state a removal asks for.
const Write &kProjectTagRemove = declareWrite(
    Write::post(QStringLiteral("/project/group/tag/remove"), {Events::projectTagsUpdated, Events::projectTagMapUpdated})
        .checkedBy(projectTagLookedBy([](const Json &sent, const QList<ProjectGroupTag> &tags) {
            const qint64 id = JsonReader(sent).integerOr("id", 0);
            return std::none_of(tags.cbegin(), tags.cend(), [id](const ProjectGroupTag &tag) { return tag.id == id; });
        }))
        .alreadyDoneWhen({QStringLiteral("记录不存在")}));
// The rows, the chips and the filings are shown moved before the answer.
const Write &kProjectTagReorder = declareWrite(
    Write::post(QStringLiteral("/project/group/tag/reorder"), {Events::projectTagsUpdated})
        .shows(Write::Shows::ShownFirst));
// This body holds the array "ids", and it is the one write here declared with `jsonBody()`.
const Write &kProjectTagMapAdd = declareWrite(
    Write::post(QStringLiteral("/project/group/tag/map/add/v2"), {Events::projectTagMapUpdated})
        .shows(Write::Shows::ShownFirst)
        .jsonBody());
const Write &kProjectTagMapRemove = declareWrite(
    Write::remove(QStringLiteral("/project/group/tag/remove/map"), {Events::projectTagMapUpdated})
        .shows(Write::Shows::ShownFirst));

} // namespace

void ProjectGroupTagService::getList(QObject *context, Done<QList<ProjectGroupTag>> done) const
{
    getData(QStringLiteral("/project/group/tag/list"), Json::object(), context,
            ServiceRules::list<ProjectGroupTag>(std::move(done)));
}

void ProjectGroupTagService::getListForUse(QObject *context, Done<QList<ProjectGroupTag>> done) const
{
    getData(QStringLiteral("/project/group/tag/list/use"), Json::object(), context,
            ServiceRules::list<ProjectGroupTag>(std::move(done)));
}

// Both ids of the target go out as they are, so a default target sends pgid 0 and pid 0, which
// files the new tag on nothing.
void ProjectGroupTagService::create(const QString &title, const Target &target, QObject *context,
                                    WriteDone<ProjectGroupTag> done) const
{
    write<ProjectGroupTag>(kProjectTagCreate,
                           JsonWriter().add("title", title).add("pgid", target.pgid).add("pid", target.pid).take(),
                           context, std::move(done));
}

void ProjectGroupTagService::update(qint64 id, const QString &title, QObject *context,
                                    WriteDone<ProjectGroupTag> done) const
{
    write<ProjectGroupTag>(kProjectTagUpdate, JsonWriter().add("id", id).add("title", title).take(), context,
                           std::move(done));
}

void ProjectGroupTagService::remove(qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectTagRemove, JsonWriter().add("id", id).take(), context, std::move(done));
}

void ProjectGroupTagService::reorder(qint64 oldId, qint64 newId, QObject *context, WriteDone<> done) const
{
    write(kProjectTagReorder, JsonWriter().add("oldId", oldId).add("newId", newId).take(), context, std::move(done));
}

// All the tags travel in one call, while `removeMap` takes a single tag off per call.
void ProjectGroupTagService::mapAddV2(const Target &target, const QList<qint64> &ids, QObject *context,
                                      WriteDone<> done) const
{
    write(kProjectTagMapAdd,
          JsonWriter().add("pgid", target.pgid).add("pid", target.pid).add("ids", idArray(ids)).take(), context,
          std::move(done));
}

void ProjectGroupTagService::removeMap(const Target &target, qint64 id, QObject *context, WriteDone<> done) const
{
    write(kProjectTagMapRemove, JsonWriter().add("pgid", target.pgid).add("pid", target.pid).add("id", id).take(),
          context, std::move(done));
}

} // namespace vantrel
