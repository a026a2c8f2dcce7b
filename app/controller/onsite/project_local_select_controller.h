#pragma once

#include "model/photo_draft.h"
#include "model/photo_draft_folder.h"
#include "model/photo_draft_has_tags.h"
#include "model/project.h"
#include "model/selected_project_setting_tag.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace vantrel {

// A draft shown on site: the grid, the galleries and the remark dialog share
// the record and change it in place after a successful write.
using OnsitePhoto = std::shared_ptr<PhotoDraft>;
using OnsitePhotos = QList<OnsitePhoto>;

// Picking on this computer with the customer beside the studio: the drafts
// of a folder or the picks, 50 a page, the tag tally of the picks, the tag
// filter, every tick saved at once, and the submission. One per open
// on-site page, registered under "id-" + project id.
class ProjectLocalSelectController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;
    using Answer = std::function<void(bool ok)>;

    static constexpr int kPageSize = 50;
    static constexpr qint64 kAllFolderId = 0;
    static QString allTag() { return QStringLiteral("全部"); }

    explicit ProjectLocalSelectController(Project project, QObject *parent = nullptr);
    ~ProjectLocalSelectController() override;

    static QString tagOf(qint64 pid);
    static ProjectLocalSelectController *find(qint64 pid);

    void onInit() override;

    const Project &project() const { return _project; }
    int condition() const { return _condition; }
    const OnsitePhotos &photoList() const { return _photoList; }
    const OnsitePhotos &filteredPhotos() const { return _filtered; }
    bool isLoadingMore() const { return _loadingMore; }
    const QList<PhotoDraftFolder> &folders() const { return _folders; }
    const std::optional<PhotoDraftFolder> &currentFolder() const { return _currentFolder; }
    const QList<SelectedProjectSettingTag> &tagCounts() const { return _tagCounts; }
    const QString &currentTag() const { return _currentTag; }
    const std::optional<SelectedProjectSettingTag> &selTagNewNecessary() const { return _necessary; }
    // Whether the project offers tags (statusTags above 0 and tags named) or remarks.
    bool offersTags() const;
    bool offersRemark() const { return _project.statusRemark > 0; }
    bool isSubmitted() const { return _project.status > 2; }
    // Not on photos whose read failed with none shown.
    bool canSubmit() const
    {
        return _project.draftPhotoSelectCount >= 1 && _project.status <= 2 && !(_photosFailure && _photoList.isEmpty());
    }
    // A tick of this photo is on its way to the backend.
    bool isChecking(qint64 id) const { return _checking.contains(id); }

    void loadFolders(Finished done = {});
    // The status of the last folders read when it failed; none once one came.
    const std::optional<CallStatus> &foldersFailure() const { return _foldersFailure; }
    // Reads the first page of the photos again. A read that fails keeps the
    // photos shown and its status (photosFailure) until one succeeds.
    void loadPhotos(Finished done = {});
    const std::optional<CallStatus> &photosFailure() const { return _photosFailure; }
    void loadMore(Finished done = {});
    void filterPhotoList();
    void groupAllSeleteTagsWithNecessary(Finished done = {});
    void changeCondition(int value);
    void changeFolder(const PhotoDraftFolder &folder);
    void changeTag(const QString &name);
    // Flips the pick of the photo with this id and saves it; the answer is
    // whether the backend took it. A second tick of a photo while its first
    // is on the way is refused.
    void check(const PhotoDraft &photo, Answer done = {});
    // Saves the photo's tags and remark; the answer is whether the backend
    // holds them.
    void remarkAndTag(const PhotoDraft &photo, const QString &tags, const QString &remark, Answer done);
    // Submits the pick; carried out (answered, or found by a fresh read after
    // a lost answer), the project and its photos are read again before
    // `done` hears the ending.
    void submit(std::function<void(WriteEnding ending)> done);
    void refreshData(Finished done = {});
    // The grid and the galleries redraw.
    void notify() { emit changed(); }
    // The first loaded photo with this id, or null.
    OnsitePhoto photoById(qint64 id) const;

    // The tally: the tags of the project with a required count in their order,
    // then every tag on the picks in order of first appearance.
    static QList<SelectedProjectSettingTag> groupTags(const QList<ProjectSettingTag> &tagsNew,
                                                      const QList<PhotoDraftHasTags> &picks);
    // The entry of the tag when it has a required count that is not met.
    static std::optional<SelectedProjectSettingTag> necessaryOf(const QList<SelectedProjectSettingTag> &tally,
                                                                const QString &tag);
    // The entries whose required count is not met (more is unmet too).
    static QList<SelectedProjectSettingTag> getTagsLimit(const QList<SelectedProjectSettingTag> &tally);
    // Records of their own for the photos of an answer.
    static OnsitePhotos shared(const QList<PhotoDraft> &list);
    // The photos carrying the tag ("全部": all), in order.
    static OnsitePhotos filter(const OnsitePhotos &photos, const QString &tag);
    static bool hasTag(const PhotoDraft &photo, const QString &tag);
    // The tag a list of picks is asked for: none for "全部".
    static std::optional<QString> tagNameFor(const QString &tag);
    // Fewer shown than a page while the loaded list ends on a full page.
    static bool needsTopUp(int shown, int loaded, int pageSize);
    // The confirmation's closing words for B free and M picked.
    enum class Ending { more, exact, extra };
    static Ending endingFor(qint64 basic, qint64 selected);

signals:
    void changed();
    // The tally or the tag filter changed.
    void tagsChanged();
    void foldersChanged();

private:
    void _fetch(qint64 offset, Done<QList<PhotoDraft>> done);
    // Reads the photo of this id again, when it is shown and no tick of it is
    // on its way.
    void _readPhoto(qint64 id);
    void _setNecessary();
    qint64 _draftTotal() const;

    Project _project;
    int _condition = 0;
    OnsitePhotos _photoList;
    OnsitePhotos _filtered;
    bool _loadingMore = false;
    QList<PhotoDraftFolder> _folders;
    std::optional<PhotoDraftFolder> _currentFolder;
    std::optional<CallStatus> _foldersFailure;
    std::optional<CallStatus> _photosFailure;
    QList<SelectedProjectSettingTag> _tagCounts;
    QString _currentTag = allTag();
    // The tag the loaded picks were asked for.
    QString _loadedTag = allTag();
    std::optional<SelectedProjectSettingTag> _necessary;
    QSet<qint64> _checking;
    // Answers to an earlier list or tally are dropped.
    quint64 _listGeneration = 0;
    quint64 _tallyGeneration = 0;
};

} // namespace vantrel
