#pragma once

#include "model/teaching_video.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>
#include <QString>

namespace vantrel {

// The tutorial videos of the help pane, grouped by their group titles.
// Read once, when the controller starts.
class HelperController : public Controller
{
    Q_OBJECT
public:
    struct VideoGroup
    {
        QString title;
        QList<TeachingVideo> videos;
    };

    using Controller::Controller;

    void onInit() override;

    // Reads the videos and groups them; a failed read keeps the groups read
    // before (none at first).
    void loadVideoList();
    const QList<VideoGroup> &groups() const { return _groups; }
    bool hasLoaded() const { return _loaded; }
    // The last read of the videos failed.
    bool hasFailed() const { return !_status.ok(); }
    const CallStatus &lastStatus() const { return _status; }

    // Groups in the order their titles first occur, each with its videos in
    // list order.
    static QList<VideoGroup> groupVideos(const QList<TeachingVideo> &videos);

signals:
    void changed();

private:
    QList<VideoGroup> _groups;
    bool _loaded = false;
    CallStatus _status = CallStatus::done();
};

} // namespace vantrel
