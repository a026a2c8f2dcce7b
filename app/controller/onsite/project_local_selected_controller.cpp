/*
 * Pages through a project's picked drafts for one tag, holding the photos the service returned
 * and, beside them, those that pass the tag filter. loadPhotos starts the list afresh and loadMore
 * extends it; photos that arrive go through filterPhotoList, which may itself ask for a further
 * page. Both reads share a generation number, so an answer from before a reload leaves the lists
 * alone. Ticking is handed to the select controller of the same project.
 */
#include "controller/onsite/project_local_selected_controller.h"

#include "platform/registry.h"
#include "service/photo_draft_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <QWidget>

namespace vantrel {

ProjectLocalSelectedController::ProjectLocalSelectedController(Project project, int startIndex, QString tagName,
                                                               QObject *parent)
    : Controller(parent), _project(std::move(project)), _startIndex(std::max(0, startIndex)),
      _pageSize(ProjectLocalSelectController::kPageSize), _tag(std::move(tagName))
{
    if (_tag.isEmpty())
        _tag = ProjectLocalSelectController::allTag();
}

ProjectLocalSelectedController::~ProjectLocalSelectedController() = default;

ProjectLocalSelectedController *ProjectLocalSelectedController::find(qint64 pid)
{
    return Registry::shared().find<ProjectLocalSelectedController>(ProjectLocalSelectController::tagOf(pid));
}

void ProjectLocalSelectedController::onInit()
{
    // Start index 200 asks for at least 210 photos, so the photo opened first lies inside the
    // first page. Later pages use the same size.
    _pageSize = pageSizeFor(_startIndex);
    loadPhotos();
}

void ProjectLocalSelectedController::loadPhotos(Finished done)
{
    // Raising the generation makes answers still on their way stale. A stale loadMore answer no
    // longer resets _loadingMore, so the flag has to fall here or later pages would be refused.
    const quint64 generation = ++_generation;
    _loadingMore = false;
    PhotoDraftService().getListBySelect(_project.id, 0, _pageSize, ProjectLocalSelectController::tagNameFor(_tag), this,
                                        [this, generation, done](QList<PhotoDraft> list, const CallStatus &status) {
                                            if (generation != _generation)
                                                return;
                                            // A failed read keeps what was held (nothing at
                                            // first: the gallery closes) and says why.
                                            if (!status.ok()) {
                                                ReadFailedView::showErrorBar(status);
                                                _loaded = true;
                                                emit changed();
                                                if (done)
                                                    done();
                                                return;
                                            }
                                            _photoList = ProjectLocalSelectController::shared(list);
                                            // Loaded only once the shown list is made: the
                                            // gallery settles on it at the first change.
                                            _loaded = true;
                                            filterPhotoList();
                                            if (done)
                                                done();
                                        });
}

void ProjectLocalSelectedController::filterPhotoList()
{
    _filtered = ProjectLocalSelectController::filter(_photoList, _tag);
    emit changed();
    // Few matches among the photos held lead to another page, whose answer comes back here, until
    // needsTopUp says no or a page comes back empty.
    if (ProjectLocalSelectController::needsTopUp(int(_filtered.size()), int(_photoList.size()), _pageSize))
        loadMore();
}

void ProjectLocalSelectedController::loadMore(Finished done)
{
    // A call during a running read is not queued: its done runs at once, before new photos are
    // there.
    if (_loadingMore) {
        if (done)
            done();
        return;
    }
    _loadingMore = true;
    const quint64 generation = _generation;
    // The offset is the size of the unfiltered list, because photos the filter hides were
    // delivered by the service too.
    PhotoDraftService().getListBySelect(
        _project.id, _photoList.size(), _pageSize, ProjectLocalSelectController::tagNameFor(_tag), this,
        [this, generation, done](QList<PhotoDraft> list, const CallStatus &status) {
            if (generation == _generation) {
                _loadingMore = false;
                // A failed page adds nothing: the next one asks for it again.
                if (!status.ok())
                    ReadFailedView::showErrorBar(status);
                _photoList.append(ProjectLocalSelectController::shared(list));
                emit changed();
                // An empty page must not filter again: the counts would be unchanged, and the
                // top-up would ask for the same offset without end.
                if (!list.isEmpty())
                    filterPhotoList();
            }
            if (done)
                done();
        });
}

void ProjectLocalSelectedController::check(QWidget *context, const PhotoDraft &photo, Answer done)
{
    ProjectLocalSelectController *select = ProjectLocalSelectController::find(_project.id);
    if (!select) {
        done(false);
        return;
    }
    const DialogHandle loading = ViewUtil::showLoadingDialog(context);
    select->check(photo, [loading, done](bool ok) {
        ViewUtil::hideLoadingDialog(loading);
        done(ok);
    });
}

void ProjectLocalSelectedController::remove(qint64 id)
{
    // Emits nothing; a caller that wants the views to follow calls notify afterwards.
    const auto same = [id](const OnsitePhoto &p) { return p->id == id; };
    _photoList.removeIf(same);
    _filtered.removeIf(same);
}

} // namespace vantrel
