#pragma once

#include "model/project_group.h"
#include "widget/dialog_handle.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QLabel;

namespace vantrel {

class ContainerWithMore;

// The card of one group project: the covers of its first members, its
// title, when it last changed and who made it. A click opens the group's
// page; its menu renames it or moves it to the recycle bin, which it only
// announces ("projectGroupUpdated", "projectGroupDeleted"): each list that
// shows the card refreshes or drops it itself.
class ProjectGroupItem : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal kAspect = 1.865;

    ProjectGroupItem(const ProjectGroup &group, int width, QWidget *parent = nullptr);

    // Shows another record (or the same one refreshed) at a new width.
    void setGroup(const ProjectGroup &group, int width);
    const ProjectGroup &group() const { return _group; }
    ContainerWithMore *container() const { return _container; }

    // The addresses of the filled cover slots: min(3, projectCount) of
    // them, a missing or empty part the default cover; none without covers.
    static QStringList coverSlots(const ProjectGroup &group);
    // "+N" over the third slot when more than three members; "" otherwise.
    static QString moreText(const ProjectGroup &group);
    // "更新于 …" or, in the recycle bin, "删除于 …".
    static QString timeText(const ProjectGroup &group);
    // The creator avatar's tooltip.
    static QString creatorText(const ProjectGroup &group);

    // "重命名：<title>": a name without the name pattern's characters, at
    // most 20; a blank one is refused. The typed text is sent as it is and
    // "projectGroupUpdated" follows a success.
    static DialogHandle showRenameDialog(QWidget *context, const ProjectGroup &group);
    // "确定删除该项目吗?": moves the group to the recycle bin; on success
    // "projectGroupDeleted" and "已删除".
    static DialogHandle showDeleteDialog(QWidget *context, const ProjectGroup &group);

signals:
    void opened(const ProjectGroup &group);

private:
    void _build();

    ProjectGroup _group;
    int _width;
    ContainerWithMore *_container = nullptr;
};

} // namespace vantrel
