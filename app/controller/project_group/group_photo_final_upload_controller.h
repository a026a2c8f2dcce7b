#pragma once

#include "controller/photo/photo_upload_controller.h"
#include "model/photo_draft.h"
#include "model/project_group.h"
#include "service/call_status.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <functional>

namespace vantrel {

// The retouched files of a whole group matched to the customers' picks
// by name and uploaded as finals of every member whose customer picked
// that name. A file's key is its name without the "_『…』" and "_「…」"
// pieces that the extraction appended; a pick takes the first chosen file
// of its `originalName`, so a second file of the same key stays unmatched.
// Registered under "id-" + the group id while its dialog is open.
class GroupPhotoFinalUploadController : public PhotoUploadController
{
    Q_OBJECT
public:
    struct Match
    {
        QStringList matched;    // each once, in the order first taken
        QStringList notMatched; // in the order chosen
    };
    static Match match(const QStringList &files, const QList<PhotoDraft> &picks);

    // Reads the picks of every member, then matches; `done` never runs once
    // the context is gone. A failed read matches nothing: `done` gets the
    // failed status with no picks and no match, so that no file is taken as
    // unpicked.
    static void fetchAndMatch(
        qint64 groupId, const QStringList &files, QObject *context,
        std::function<void(const QList<PhotoDraft> &picks, const Match &match, const CallStatus &status)> done);

    GroupPhotoFinalUploadController(QWidget *context, ProjectGroup group, Match match, QList<PhotoDraft> picks);

    const ProjectGroup &projectGroup() const { return _group; }
    const QList<PhotoDraft> &pickedPhotos() const { return _picks; }
    const QStringList &matchFiles() const { return files(); }
    QStringList notMatchFiles() const override { return _notMatched; }
    void deleteAt(int index) { remove(index); }

protected:
    // The pick's member in the group page's list, else the member the pick
    // came with; a pick with neither is counted.
    QList<UploadTarget> _targetsFor(const QString &name, int &untargeted) const override;

private:
    ProjectGroup _group;
    QList<PhotoDraft> _picks;
    QStringList _notMatched;
    QHash<QString, QList<int>> _picksByName;
};

} // namespace vantrel
