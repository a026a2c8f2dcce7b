#pragma once

#include "controller/upload/upload_item.h"
#include "model/photo_item.h"
#include "model/project_group.h"
#include "platform/controller.h"

#include <QStringList>

#include <functional>

namespace vantrel {

class ProjectSimple;
class SplitterModel;

// The split page of a group project, registered under "id-" + the group's
// id while the page is open: the photos handed over, sorted by person into
// groups (the shared SplitterModel), and the creation of one member project
// per group whose photos go to the upload queue as drafts.
class PhotoSplitterController : public Controller
{
    Q_OBJECT
public:
    // How member creation ended.
    struct Outcome
    {
        bool created = false;    // members were created and their drafts queued
        int queued = 0;
        QStringList unreadable;  // photos gone before they could be queued
        QString message;         // for the page to show; empty when none
        QStringList taken;       // group names a member of the group holds
    };
    using Sink = std::function<void(const QList<UploadItemPtr> &)>;

    PhotoSplitterController(ProjectGroup group, QString rootPath, QStringList files);
    ~PhotoSplitterController() override;

    void onInit() override;

    // The upload settings of member creation: the draft pane's
    // (StoredSettings::draftQuality and draftSize).
    struct UploadSettings
    {
        int quality;
        int size;
    };
    static UploadSettings storedSettings();
    static void storeQuality(int quality);
    static void storeSize(int size);

    // What an answer of "0000" without members tells the user.
    static QString emptyAnswerText();

    SplitterModel *model() const { return _model; }
    const ProjectGroup &projectGroup() const { return _group; }
    const QStringList &files() const { return _files; }

    // Reads the group's members and refuses group names a member already
    // holds (compared as MemberNames does; `taken` names them). Then
    // creates the members titled with the group names, pairs each answered
    // member with the group of its title in the answer's order and queues
    // one draft per photo. A create of unknown outcome reads the members
    // again and goes on with the new members it finds there; none found,
    // or a refusal, keeps the groups. Groups that got a member leave the
    // model. `done` never runs once the controller is gone.
    // `checked` runs once the names in use are read, before the create goes
    // (it waits behind the shared loading dialog from then on).
    void createProjects(int quality, qint64 maxPixels, std::function<void(Outcome)> done,
                        std::function<void()> checked = {});
    // The upload items for the answered members, in their order.
    static QList<UploadItemPtr> buildUploads(const QList<ProjectSimple> &members, const QList<PhotoGroupPtr> &groups,
                                             int quality, qint64 maxPixels, QStringList *unreadable);
    // Where the items go; the application's upload queue when not set.
    void setUploadSink(Sink sink) { _sink = std::move(sink); }

private:
    void _send(const QStringList &titles, const QList<qint64> &known, int quality, qint64 maxPixels,
               std::function<void(Outcome)> done);
    // A create carried out whose answer was lost: the members it made, read.
    void _takeMade(const QStringList &titles, const QList<qint64> &known, int quality, qint64 maxPixels,
                   std::function<void(Outcome)> done);
    // Queues the drafts of the members made and drops their groups.
    Outcome _created(const QList<ProjectSimple> &members, int quality, qint64 maxPixels);

    ProjectGroup _group;
    QString _rootPath;
    QStringList _files;
    SplitterModel *_model = nullptr;
    Sink _sink;
    bool _creating = false;
};

} // namespace vantrel
