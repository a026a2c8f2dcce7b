/*
 * Keeps the tag rows of one dialog in step with the backend. Each successful read replaces the
 * whole list, and projectTagsUpdated on the bus starts another, so a delete or a reorder does not
 * patch the rows from its own answer. A counter shared by the reads lets the newest one win, and a
 * move is drawn locally before it is sent. onInit subscribes and starts the first read; onClose
 * ends the subscription.
 */
#include "controller/project_group/group_tag_controller.h"

#include "platform/event_bus.h"
#include "model/project_group_tag_event_type.h"
#include "service/project_group_tag_service.h"
#include "widget/read_failed_view.h"
#include "widget/view_util.h"

#include <algorithm>

namespace vantrel {

GroupTagController::GroupTagController(std::optional<int> type, QObject *parent) : Controller(parent), _type(type) {}

void GroupTagController::onInit()
{
    // Whatever changed the tags (a write here, in "新增栏目", or of unknown
    // outcome that has ended since), the rows read them again.
    _listener = bus().on(Events::projectTagsUpdated, [this](const QVariant &) { loadTagList(); }, this);
    loadTagList();
}

void GroupTagController::onClose()
{
    bus().off(_listener);
    _listener = 0;
}

// If a second read starts while the first is out, _generation goes from 1 to 2 and the first
// answer is dropped without touching _isLoading, which then belongs to the second.
void GroupTagController::loadTagList()
{
    const quint64 generation = ++_generation;
    _isLoading = true;
    emit changed();
    ProjectGroupTagService().getList(this, [this, generation](QList<ProjectGroupTag> tags, const CallStatus &status) {
        if (generation != _generation)
            return;
        _readStatus = status;
        _isLoading = false;
        // Before a first success the dialog shows the failure itself through loadFailed(), so the
        // bar is kept for failures that leave rows standing.
        if (!status.ok()) {
            if (_shown)
                ReadFailedView::showErrorBar(status);
            emit changed();
            return;
        }
        _shown = true;
        // An unset _type equals none of these, which leaves the count as the service delivered it.
        for (ProjectGroupTag &tag : tags) {
            if (_type == 1)
                tag.count = tag.projectCount;
            else if (_type == 2)
                tag.count = tag.groupProjectCount;
            else if (_type == 3)
                tag.count = tag.fastProjectCount;
        }
        _tags = std::move(tags);
        _isLoading = false;
        emit changed();
    });
}

void GroupTagController::remove(const ProjectGroupTag &tag)
{
    ProjectGroupTagService().remove(tag.id, this, [tag](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(QStringLiteral("已删除"), {}, InfoBarSeverity::success);
            [[fallthrough]];
        case WriteEnding::Settled:
            // A list filtered by this tag goes back to all.
            bus().emitEvent(ProjectGroupTagEventType::deleted, QVariant::fromValue(tag));
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// With orders 1, 2, 3, 4 and a move from 0 to 2, the first three drop to 0, 1, 2, then the moved
// tag takes 3, so sorting gives 1, 2, 3, 4 again. An index out of range returns the list
// unchanged.
QList<ProjectGroupTag> GroupTagController::reordered(QList<ProjectGroupTag> tags, int from, int to)
{
    if (from < 0 || to < 0 || from >= tags.size() || to >= tags.size())
        return tags;
    const qint64 fromOrder = tags.at(from).orderNum;
    const qint64 toOrder = tags.at(to).orderNum;
    for (ProjectGroupTag &tag : tags) {
        if (from < to && tag.orderNum >= fromOrder && tag.orderNum <= toOrder)
            --tag.orderNum;
        else if (from >= to && tag.orderNum >= toOrder && tag.orderNum <= fromOrder)
            ++tag.orderNum;
    }
    tags[from].orderNum = toOrder;
    std::stable_sort(tags.begin(), tags.end(),
                     [](const ProjectGroupTag &a, const ProjectGroupTag &b) { return a.orderNum < b.orderNum; });
    return tags;
}

void GroupTagController::reorder(int from, int to)
{
    if (from < 0 || to < 0 || from >= _tags.size() || to >= _tags.size())
        return;
    // Both ids are read before the list is replaced, since afterwards the same indexes can point
    // at other tags.
    const qint64 oldId = _tags.at(from).id;
    const qint64 newId = _tags.at(to).id;
    _tags = reordered(_tags, from, to);
    emit changed();
    // Shown moved at once; the rows read the order the backend holds again
    // on what the write touched, whatever its ending.
    ProjectGroupTagService().reorder(oldId, newId, this, {});
}

} // namespace vantrel
