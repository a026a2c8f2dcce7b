#pragma once

#include "model/project_group_tag.h"
#include "platform/event_bus.h"
#include "platform/controller.h"
#include "service/call_status.h"

#include <QList>

#include <optional>

namespace vantrel {

// The state of "栏目管理": the studio's project tags in display order,
// each carrying as `count` the count of the opening pane's kind (1
// standard, 2 group, 3 fast; none for another type). Deletes and reorders.
class GroupTagController : public Controller
{
    Q_OBJECT
public:
    explicit GroupTagController(std::optional<int> type, QObject *parent = nullptr);

    void onInit() override;
    void onClose() override;

    const QList<ProjectGroupTag> &tagList() const { return _tags; }
    bool isLoading() const { return _isLoading; }
    // The latest read failed and no earlier one filled the list: the dialog
    // shows the failure, never "尚未创建栏目".
    bool loadFailed() const { return !_shown && !_readStatus.ok(); }
    const CallStatus &readStatus() const { return _readStatus; }
    std::optional<int> type() const { return _type; }

    // A failed read keeps the rows shown and tells why on the error bar.
    void loadTagList();
    // Deletes the tag: "已删除" when the backend answered it; once it is gone,
    // `deleted` is announced with the tag. The rows read the tags again on
    // what the write touched, whatever its ending.
    void remove(const ProjectGroupTag &tag);
    // The row at `from` was dropped at `to`: the order numbers in between
    // shift by one and the moved tag takes the target's, shown at once;
    // then {oldId, newId} is sent, and the rows read the backend's order
    // again once it has ended.
    void reorder(int from, int to);

    // The order numbers after such a move, sorted (for the list and tests).
    static QList<ProjectGroupTag> reordered(QList<ProjectGroupTag> tags, int from, int to);

signals:
    void changed();

private:
    std::optional<int> _type;
    QList<ProjectGroupTag> _tags;
    bool _isLoading = true;
    bool _shown = false;
    CallStatus _readStatus = CallStatus::done();
    quint64 _generation = 0;
    EventBus::ListenerId _listener = 0;
};

} // namespace vantrel
