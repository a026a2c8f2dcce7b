/*
 * Copies the id, title and any group of a model into the small target an upload carries, and
 * derives an item's queue state and shown size from its fields.
 */
#include "controller/upload/upload_item.h"

#include "model/combo.h"
#include "model/portfolio.h"
#include "model/project.h"
#include "model/project_simple.h"

namespace vantrel {

UploadTarget UploadTarget::of(const Project &project)
{
    return {project.id, project.title, project.groupId};
}

UploadTarget UploadTarget::of(const ProjectSimple &project)
{
    return {project.id, project.title, project.groupId};
}

UploadTarget UploadTarget::of(const Portfolio &portfolio)
{
    return {portfolio.id, portfolio.title, std::nullopt};
}

UploadTarget UploadTarget::of(const Combo &combo)
{
    return {combo.id, combo.title, std::nullopt};
}

bool UploadItem::isActive() const
{
    switch (status) {
    case UploadStatus::pre:
    case UploadStatus::compressing:
    case UploadStatus::uploading:
    case UploadStatus::processing:
        return true;
    // wait lands here too, so a waiting item is pending without being active.
    default:
        return false;
    }
}

bool UploadItem::isPending() const
{
    return status == UploadStatus::wait || isActive();
}

qint64 UploadItem::shownSize() const
{
    // A compressSize of 0 still counts as known; only an empty one falls back to fileSize.
    return compressSize.value_or(fileSize);
}

} // namespace vantrel
