#pragma once

#include "platform/event_bus.h"
#include "model/project_group_tag.h"
#include "service/call_status.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class Flyout;
class ProjectDetailController;

// The project page's column bar ("栏目："): the "添加" chip and the row of
// the columns the project is filed under, each with its remove button. The
// attached columns are the project's groupTags in the detail controller;
// the bar changes them at once and puts them back when the backend refuses.
class TagsBuilder : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFlyoutWidth = 379;
    static constexpr int kListMaxHeight = 300;
    static constexpr int kUnlaidTitleBarWidth = 575;
    static constexpr int kFrequentCount = 5;

    // `titleBar` is only measured: the row is at most its width / 3.5 - 120.
    TagsBuilder(ProjectDetailController *controller, QWidget *titleBar, QWidget *parent = nullptr);
    ~TagsBuilder() override;

    static int rowWidthCap(int titleBarWidth);

    const QList<ProjectGroupTag> &offered() const { return _offered; }
    QList<qint64> attachedIds() const;
    QList<ProjectGroupTag> unattached() const;
    // "常用": the first five offered columns not attached.
    QList<ProjectGroupTag> frequent() const;
    QList<ProjectGroupTag> others() const;

    // The "添加" chip: the picker, or the column editor when nothing is left.
    void tapAdd();
    void attach(const ProjectGroupTag &tag);
    // Asks first.
    void detach(const ProjectGroupTag &tag);
    void openEditor();

    Flyout *flyout() const { return _flyout; }
    QScrollArea *row() const { return _row; }
    int rowCap() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Reads the columns offered; `then` follows a read that answered.
    void _loadOffered(std::function<void()> then = {});
    void _reloadProject();
    void _rebuildChips();
    // The row as wide as its chips, within the cap.
    void _fitRow();
    void _rebuildPicker();
    QWidget *_pickerContent();

    QPointer<ProjectDetailController> _controller;
    QPointer<QWidget> _titleBar;
    int _laidTitleBarWidth = 0; // 0 until the title bar is first shown
    QList<ProjectGroupTag> _offered;
    CallStatus _offeredStatus = CallStatus::done();
    QWidget *_addChip;
    QScrollArea *_row;
    QHBoxLayout *_chips;
    QPointer<Flyout> _flyout;
    QPointer<QWidget> _pickerList;
    qreal _dragFrom = -1;
    int _dragValue = 0;
    QList<EventBus::ListenerId> _listeners;
};

} // namespace vantrel
