#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class PhotoTabController;
class ReadFailedView;

// What a photo tab's pane shows in place of its grid: the ring while the
// first page is on its way, the tab's empty state, the grid, or the failed
// state when the read failed (or came unreadable) with nothing shown yet.
// A failure after photos were shown keeps them, with a strip above them
// that tells it; both offer "重新加载".
class PhotoTabStates : public QObject
{
    Q_OBJECT
public:
    enum State { loading = 0, empty = 1, grid = 2, failed = 3 };

    // `states` holds the ring, the empty state and the grid at 0, 1 and 2;
    // the failed state is added at 3, the strip into `column` before `states`.
    PhotoTabStates(PhotoTabController *tab, QStackedWidget *states, QVBoxLayout *column);

    // Shows the state the tab is in and answers it.
    State update();
    State state() const;
    static QString nameOf(State state);

private:
    QPointer<PhotoTabController> _tab;
    QStackedWidget *_states;
    ReadFailedView *_failedView;
    ReadFailedView *_strip;
};

} // namespace vantrel
