#pragma once

#include "model/photog.h"
#include "model/project.h"

#include <QColor>
#include <QListView>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

namespace vantrel {

class ProjectCardActions;
class ProjectCoverCache;
class ProjectMonthModel;
class ProjectPagedList;
class ReadFailedView;

// One scrolling view of a month-grouped project grid: month headers, rows of
// cards and the footer, painted by one delegate from ProjectMonthModel.
// The cell width follows the view's width and the model's column count,
// the height is width / 0.755. Covers come through ProjectCoverCache and the
// rows showing one are repainted when it arrives. While the attached list's
// first page failed and nothing is listed, the failed state with its reason
// and "重新加载" (which reads the first page again) stands over the grid.
class ProjectGridView : public QListView
{
    Q_OBJECT
public:
    struct Options
    {
        // Member projects show their group's title.
        bool showGroupTitle = false;
        // The footer once there is nothing more; empty: none.
        QString endText = QStringLiteral("以上是全部项目了~");
        int footerHeight = 50;
        // The colour behind the grid. When set, the grid paints it itself and
        // keeps its resting cards opaque, which a scroll draws much faster;
        // unset, the grid is see-through.
        QColor background;
    };
    // What a point of the view hits.
    struct Hit
    {
        enum class Part
        {
            none,
            card,
            more,
            lock,
            avatar,
            creationTile,
        };
        Part part = Part::none;
        int row = -1;
        int column = -1;
        const Project *project = nullptr;
        QRect cellRect;
    };

    ProjectGridView(ProjectMonthModel *model, ProjectCoverCache *covers, Options options,
                    QWidget *parent = nullptr);
    ~ProjectGridView() override;

    // Shows this list from now on: its resets and appends reach the model
    // (an append changes only the rows at the end), and scrolling to the
    // end asks it for the next page.
    void attach(ProjectPagedList *list);

    ProjectMonthModel *monthModel() const { return _model; }
    ProjectCoverCache *covers() const { return _covers; }
    const Options &options() const { return _options; }

    // The size of one card cell at the view's current width.
    QSize cellSize() const;
    // The cell's rectangle inside a card row's rectangle.
    QRect cellRect(const QRect &rowRect, int column) const;
    Hit hitAt(const QPoint &viewportPos) const;
    // The cell under the pointer (row, column), or (-1, -1).
    int hoveredRow() const { return _hoverRow; }
    int hoveredColumn() const { return _hoverColumn; }
    // The pointer's place in the viewport while it is over a card.
    QPoint hoverPoint() const { return _hoverPoint; }
    // The signed-in account, for the avatars of projects without a staff creator.
    const std::optional<Photog> &account() const { return _account; }
    // What the cards do: opening, the menu, unlocking.
    ProjectCardActions *actions() const { return _actions; }
    // The phase of the footer's progress ring (0 to 1).
    qreal ringPhase() const { return _ringPhase; }
    // The attached list could not be read and nothing is listed.
    bool showsFailed() const;
    ReadFailedView *failedView() const { return _failed; }

    // The row whose top is nearest above the point of the list's height in
    // pixels, for scrolling tests and benches.
    void scrollToPixel(int y);

signals:
    void projectClicked(const Project &project);
    void menuRequested(const Project &project, const QPoint &globalPos);
    void unlockRequested(const Project &project);
    void createRequested();
    // The vertical scroll bar's value changed (value, maximum).
    void scrolled(int value, int maximum);

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _setHover(int row, int column);
    void _updateRing();
    void _syncFailed();

    ProjectMonthModel *_model;
    ProjectCoverCache *_covers;
    Options _options;
    int _hoverRow = -1;
    int _hoverColumn = -1;
    Hit _pressed;
    QTimer *_ring;
    ReadFailedView *_failed;
    QPointer<ProjectPagedList> _list;
    ProjectCardActions *_actions;
    std::optional<Photog> _account;
    QPoint _hoverPoint;
    qreal _ringPhase = 0;
};

} // namespace vantrel
