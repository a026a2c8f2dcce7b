#pragma once

#include "controller/onsite/project_local_select_controller.h"

#include <QPointer>

#include <algorithm>

class QWidget;

namespace vantrel {

// The picked photos of the picked gallery, page by page for one tag
// filter ("全部": all); the first page reaches ten photos beyond the start.
// Picking goes through the on-site controller, so the page behind shows
// every unpick at once. One per open picked gallery, registered under
// "id-" + project id.
class ProjectLocalSelectedController : public Controller
{
    Q_OBJECT
public:
    using Finished = ProjectLocalSelectController::Finished;
    using Answer = ProjectLocalSelectController::Answer;

    ProjectLocalSelectedController(Project project, int startIndex, QString tagName, QObject *parent = nullptr);
    ~ProjectLocalSelectedController() override;

    static ProjectLocalSelectedController *find(qint64 pid);
    static int pageSizeFor(int startIndex) { return std::max(ProjectLocalSelectController::kPageSize, startIndex + 10); }

    void onInit() override;

    const Project &project() const { return _project; }
    int startIndex() const { return _startIndex; }
    int pageSize() const { return _pageSize; }
    const QString &tagName() const { return _tag; }
    const OnsitePhotos &photoList() const { return _photoList; }
    const OnsitePhotos &filteredPhotos() const { return _filtered; }
    bool isLoadingMore() const { return _loadingMore; }
    // The first page has come (the gallery shows its ring until then).
    bool hasLoaded() const { return _loaded; }

    // A read that fails shows the error bar and keeps the list as it was; a
    // later page that failed is asked for again by the next `loadMore`.
    void loadPhotos(Finished done = {});
    void loadMore(Finished done = {});
    void filterPhotoList();
    // Ticks or unticks through the on-site controller behind a loading
    // dialog over `context`; a photo it has not loaded is saved all the same.
    void check(QWidget *context, const PhotoDraft &photo, Answer done);
    // Takes the photo out of both lists.
    void remove(qint64 id);
    void notify() { emit changed(); }

signals:
    void changed();

private:
    Project _project;
    int _startIndex;
    int _pageSize;
    QString _tag;
    OnsitePhotos _photoList;
    OnsitePhotos _filtered;
    bool _loadingMore = false;
    bool _loaded = false;
    quint64 _generation = 0;
};

} // namespace vantrel
