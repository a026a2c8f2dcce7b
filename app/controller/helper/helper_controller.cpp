/*
 * Reads the tutorial videos at start and turns the flat list into titled groups, then signals the
 * views whether the read succeeded or failed.
 */
#include "controller/helper/helper_controller.h"

#include "service/teaching_service.h"
#include "widget/read_failed_view.h"

namespace vantrel {

void HelperController::onInit()
{
    loadVideoList();
}

void HelperController::loadVideoList()
{
    TeachingService().getVideoList(this, [this](QList<TeachingVideo> videos, const CallStatus &status) {
        _status = status;
        _loaded = true;
        // A failed read keeps the videos shown; the pane tells the failure.
        if (status.ok())
            _groups = groupVideos(videos);
        else
            ReadFailedView::showErrorBar(status);
        emit changed();
    });
}

QList<HelperController::VideoGroup> HelperController::groupVideos(const QList<TeachingVideo> &videos)
{
    QList<VideoGroup> groups;
    for (const TeachingVideo &video : videos) {
        // A linear search keeps the groups in first-seen order: titles A, B, A give A with two
        // videos, then B with one.
        auto found = std::find_if(groups.begin(), groups.end(),
                                  [&video](const VideoGroup &group) { return group.title == video.groupTitle; });
        if (found == groups.end())
            groups.append({video.groupTitle, {video}});
        else
            found->videos.append(video);
    }
    return groups;
}

} // namespace vantrel
