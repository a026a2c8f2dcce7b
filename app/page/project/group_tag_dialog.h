#pragma once

#include "controller/project_group/group_tag_controller.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// "栏目管理": the studio's project tags with their three counts; creates,
// renames, deletes and reorders them by dragging. `type` is the opening
// pane's (1 standard, 2 group, 3 fast); it picks the count the rows carry.
// The dialog owns its GroupTagController for as long as it is open.
class GroupTagDialog : public QWidget
{
    Q_OBJECT
public:
    explicit GroupTagDialog(std::optional<int> type, QWidget *parent = nullptr);
    ~GroupTagDialog() override;

    static DialogHandle open(QWidget *context, std::optional<int> type);

    GroupTagController *controller() const { return _controller; }
    // The rows in display order.
    QList<QWidget *> rows() const;
    // Opens the create (no tag) or rename dialog; a close other than
    // "取消" reloads the list.
    DialogHandle editTag(const std::optional<ProjectGroupTag> &tag);
    // Asks, then deletes.
    DialogHandle askRemove(const ProjectGroupTag &tag);
    // A row dragged from its place and dropped at a point of the list.
    void dropRow(int from, const QPoint &listPoint);

private:
    void _sync();

    Lease<GroupTagController> _lease;
    QPointer<GroupTagController> _controller;
    QWidget *_list = nullptr;
    QVBoxLayout *_rows = nullptr;
    QLabel *_state = nullptr;
    ReadFailedView *_failed = nullptr;
};

} // namespace vantrel
