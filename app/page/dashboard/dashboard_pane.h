#pragma once

#include "controller/dashboard/dashboard_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <optional>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class AuthApplyment;
class DayColumn;
class OverviewCard;
class Flyout;

// The "工作台" pane: the main column (merchant verification banner, project
// creation entry, local tools, overview cards, recent projects) and the day
// column, in one vertical scroll. A right click offers "刷新".
class DashboardPane : public QWidget
{
    Q_OBJECT
public:
    explicit DashboardPane(QWidget *parent = nullptr);
    ~DashboardPane() override;

    // The day column is never narrower than 280 and takes what the window
    // has beyond 1256.
    static int dayColumnWidth(int windowWidth);
    // Columns of the recent projects: 4 in a window wider than 1400, else 3.
    static int recentColumns(int windowWidth);

    DashboardController *controller() const { return _controller; }
    DayColumn *dayColumn() const { return _day; }

    // The creation flow for a project type (1 standard, 2 group, 3 fast).
    void showCreateDialog(int type);
    // The "创建在线选片" entry: the permission test, then the scene selector.
    void startCreation();
    // The menu of a right click, and its "刷新".
    void openRefreshMenu(const QPoint &windowPoint);
    void refresh();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // Builds the main column, and the day column too when `withDay`, once
    // the event loop has delivered what else changed in the same turn: the
    // parts whose data moved since they were built, or every part when
    // `whole` (the permissions or the verification banner changed).
    void _rebuildSoon(bool withDay, bool whole = false);
    void _rebuildDueParts();
    void _rebuildMain();
    // Builds again the parts of the main column whose data moved, each in
    // its place: the locked card and the recent tiles come and go in their
    // slots; the whole column only when the day changed.
    void _updateMain();
    void _replacePart(QPointer<QWidget> &part, QWidget *fresh);
    // Puts `fresh` (or nothing) in `slot` in place of `part`.
    static void _fillSlot(QWidget *slot, QPointer<QWidget> &part, QWidget *fresh);
    void _holdPaint();
    void _applyWidths();
    // The verification the banner tells of, nothing when there is no banner;
    // and what the banner says of it.
    static const AuthApplyment *_bannerApplyment();
    static QString _bannerText();
    QWidget *_merchantBanner();
    QWidget *_createBanner();
    QWidget *_tools();
    QWidget *_overviewRow();
    QWidget *_projectOverview();
    // The project figures on the card, or why there are none.
    void _fillProjectOverview(OverviewCard *card);
    // "项目概览" and its counters: the project list, of a status or all.
    void _openProjects(std::optional<qint64> status);
    QWidget *_lockedCard();
    QWidget *_recentProjects();

    // Held only when the pane is shown without a home page that owns it.
    Lease<DashboardController> _lease;
    QPointer<DashboardController> _controller;
    QScrollArea *_scroll;
    QWidget *_main;
    QVBoxLayout *_mainLayout;
    DayColumn *_day;
    QWidget *_recentGrid = nullptr;
    // The tool strip holds no data: built once, kept through the rebuilds
    // of the column (with its scroll position).
    QPointer<QWidget> _toolStrip;
    // The parts built from the controller's data, and what they were built from.
    QPointer<QWidget> _overviewPart;
    QPointer<QWidget> _projectPart;
    QPointer<QWidget> _lockedPart;
    QPointer<QWidget> _recentPart;
    QPointer<QWidget> _lockedSlot;
    QPointer<QWidget> _recentSlot;
    DashboardController::Revisions _shownRevisions;
    int _recentColumnCount = 0;
    QPointer<Flyout> _menu;
    QString _bannerShown; // _bannerText() when the main column was built
    bool _rebuildQueued = false;
    bool _mainDue = false;
    bool _dayDue = false;
    bool _wholeDue = false;
};

} // namespace vantrel
