#pragma once

#include "service/call_status.h"
#include "platform/event_bus.h"
#include "model/project_group.h"
#include "model/project_group_tag.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QHBoxLayout;
class QScrollArea;

namespace vantrel {

class Flyout;
class ProjectGroupDetailController;
class ToggleSwitch;

// The group page's tag bar ("栏目："): the "添加" chip with its picker
// ("常用" = the unattached among the first five tags for use, then the
// other unattached ones, "+  新增栏目") and the strip of the tags attached
// to the group, each with its remove button. Attaching and detaching show
// at once and are undone when the backend refuses.
class GroupTagsBuilder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFrequentCount = 5;

    GroupTagsBuilder(ProjectGroupDetailController *controller, QWidget *titleBar, QWidget *parent = nullptr);
    ~GroupTagsBuilder() override;

    // Of the first five tags for use, those not attached; then the rest not attached.
    static QList<ProjectGroupTag> frequentOf(const QList<ProjectGroupTag> &forUse, const QList<qint64> &attached);
    static QList<ProjectGroupTag> othersOf(const QList<ProjectGroupTag> &forUse, const QList<qint64> &attached);
    // The strip's width cap: half the title bar's width less 120.
    static int stripCap(int titleBarWidth);

    const QList<ProjectGroupTag> &tagsForUse() const { return _forUse; }
    const QList<qint64> &selectedTagIds() const { return _selected; }
    QList<ProjectGroupTag> frequent() const { return frequentOf(_forUse, _selected); }
    QList<ProjectGroupTag> others() const { return othersOf(_forUse, _selected); }
    Flyout *flyout() const;

    void loadProjectGroupTagList(std::function<void()> done = {});
    void setSelectedTagIds();
    void tapAdd();
    void selectTag(const ProjectGroupTag &tag);
    // Asks first.
    void askUnselect(const ProjectGroupTag &tag);
    void openEditor();

private:
    void _rebuildStrip();
    QWidget *_pickerContent();
    void _afterMapChange();

    QPointer<ProjectGroupDetailController> _controller;
    QPointer<QWidget> _titleBar;
    QList<ProjectGroupTag> _forUse;
    CallStatus _forUseStatus = CallStatus::done();
    QList<qint64> _selected;
    QWidget *_addChip = nullptr;
    QScrollArea *_strip = nullptr;
    QHBoxLayout *_chips = nullptr;
    QPointer<Flyout> _flyout;
    QString _shownStrip;
    QList<EventBus::ListenerId> _listeners;
};

// The group page's bar (44 high): back, the group's name with the "团体"
// badge (renaming), the tag bar, the window drag area, "私密选片",
// "协助命名" and "发给客人选片". It keeps no state of its own.
class GroupTitleBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    explicit GroupTitleBar(ProjectGroupDetailController *controller, QWidget *parent = nullptr);

    // The free count the code is asked with, or none when it must be
    // asked first (no count and no add-on purchase).
    static std::optional<qint64> knownFreeCount(const ProjectGroup &group);

    GroupTagsBuilder *tagsBuilder() const { return _tags; }
    ToggleSwitch *privateSwitch() const { return _private; }
    QAbstractButton *titleButton() const { return _title; }

    void rename();
    void sendToCustomers();
    void assistNaming();
    void flipPrivate(bool on);

private:
    void _sync();
    void _requestCode(qint64 count);

    QPointer<ProjectGroupDetailController> _controller;
    QAbstractButton *_title = nullptr;
    GroupTagsBuilder *_tags = nullptr;
    ToggleSwitch *_private = nullptr;
};

} // namespace vantrel
