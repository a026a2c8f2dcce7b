/*
 * Pairs chosen files with customers' picks by name, then tells the base uploader which members
 * each matched file goes to. The picks are read first, the static match splits the files, and the
 * constructor takes that result along with the same picks. An index from name to picks lets one
 * file reach several members.
 */
#include "controller/project_group/group_photo_final_upload_controller.h"

#include "controller/project_group/project_group_detail_controller.h"
#include "platform/registry.h"
#include "service/photo_draft_service.h"

namespace vantrel {

GroupPhotoFinalUploadController::Match GroupPhotoFinalUploadController::match(const QStringList &files,
                                                                              const QList<PhotoDraft> &picks)
{
    // The first chosen file of each key; later files of the key are never taken.
    QHash<QString, int> firstOfKey;
    firstOfKey.reserve(files.size());
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i);
        // A path without a slash gives -1 from lastIndexOf, so mid starts at 0 and the whole text
        // is used.
        const QString key = strippedName(path.mid(path.lastIndexOf(QLatin1Char('/')) + 1));
        if (!firstOfKey.contains(key))
            firstOfKey.insert(key, i);
    }
    Match out;
    QList<bool> taken(files.size(), false);
    for (const PhotoDraft &pick : picks) {
        const auto found = firstOfKey.constFind(pick.originalName);
        // Two picks of IMG_1.jpg take the file once. With /a/IMG_1.jpg and /b/IMG_1.jpg chosen,
        // the first is matched and the second ends in notMatched, however many picks share the
        // name.
        if (found == firstOfKey.constEnd() || taken.at(*found))
            continue;
        taken[*found] = true;
        out.matched << files.at(*found);
    }
    for (int i = 0; i < files.size(); ++i)
        if (!taken.at(i))
            out.notMatched << files.at(i);
    return out;
}

void GroupPhotoFinalUploadController::fetchAndMatch(
    qint64 groupId, const QStringList &files, QObject *context,
    std::function<void(const QList<PhotoDraft> &picks, const Match &match, const CallStatus &status)> done)
{
    PhotoDraftService().getListBySelectAndGroup(groupId, context,
                                                [files, done](QList<PhotoDraft> picks, const CallStatus &status) {
                                                    if (!status.ok())
                                                        return done({}, {}, status);
                                                    // Called without a test for an empty function, so
                                                    // the caller must pass a callback.
                                                    done(picks, match(files, picks), status);
                                                });
}

GroupPhotoFinalUploadController::GroupPhotoFinalUploadController(QWidget *context, ProjectGroup group, Match match,
                                                                 QList<PhotoDraft> picks)
    : PhotoUploadController(PhotoUploadParams::finals(), context, Project(), std::nullopt, std::move(match.matched)),
      _group(std::move(group)), _picks(std::move(picks)), _notMatched(std::move(match.notMatched))
{
    // Reads the member _picks, since the parameter has been moved from. The stored positions hold
    // only while _picks keeps its order.
    for (int i = 0; i < _picks.size(); ++i)
        _picksByName[_picks.at(i).originalName].append(i);
}

QList<UploadTarget> GroupPhotoFinalUploadController::_targetsFor(const QString &name, int &untargeted) const
{
    const auto picks = _picksByName.constFind(name);
    if (picks == _picksByName.constEnd())
        return {};
    QHash<qint64, const Project *> members;
    // Looked up on each call, so the page's current list is used. With no such page registered,
    // members stays empty and each pick falls back to its own project.
    if (const auto *page = Registry::shared().find<ProjectGroupDetailController>(
            Registry::tagFor(QString::number(_group.id))))
        for (const Project &member : page->projects())
            members.insert(member.id, &member);
    QList<UploadTarget> targets;
    // One name picked by three members, one on the page, one known only from its pick and one with
    // neither, gives two targets and raises untargeted by one. The count is added to, not reset.
    for (const int index : *picks) {
        const PhotoDraft &pick = _picks.at(index);
        if (const Project *member = members.value(pick.projectId)) {
            targets << UploadTarget{member->id, member->title, _group.id};
        } else if (pick.project && pick.project->id > 0) {
            targets << UploadTarget::of(*pick.project);
        } else {
            ++untargeted;
        }
    }
    return targets;
}

} // namespace vantrel
