/*
 * Turns the controller's loading flag, photo count and last failure into one page of a stacked
 * widget plus a strip above it. The constructor adds the failed page and the strip, and update()
 * reads the controller and switches both. Nothing here listens for changes, so the owner has to
 * call update() after each one.
 */
#include "page/photo/photo_tab_states.h"

#include "controller/photo/photo_tab_controller.h"
#include "widget/read_failed_view.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

PhotoTabStates::PhotoTabStates(PhotoTabController *tab, QStackedWidget *states, QVBoxLayout *column)
    : QObject(states), _tab(tab), _states(states)
{
    const auto retry = [this] {
        if (_tab)
            _tab->refreshPhotos();
    };
    _failedView = new ReadFailedView(retry);
    _failedView->setText(QStringLiteral("照片加载失败"));
    _states->addWidget(_failedView);
    _strip = new ReadFailedView(retry, nullptr, true);
    _strip->setObjectName(QStringLiteral("photoReadFailedStrip"));
    _strip->setText(QStringLiteral("照片加载失败，显示的是上次读到的照片"));
    _strip->setFixedHeight(40);
    _strip->hide();
    column->insertWidget(column->indexOf(states), _strip);
}

PhotoTabStates::State PhotoTabStates::update()
{
    if (!_tab)
        return state();
    const auto &failure = _tab->failure();
    State shown;
    // Loading wins over a failure. With no photos, a failure gives page 3; with 12 photos it gives
    // page 2 and the strip.
    if (_tab->isLoading())
        shown = loading;
    else if (_tab->count() > 0)
        shown = grid;
    else
        shown = failure ? failed : empty;
    if (failure) {
        _failedView->setStatus(*failure);
        _strip->setStatus(*failure);
    }
    _strip->setVisible(failure && shown == grid);
    _states->setCurrentIndex(shown);
    return shown;
}

PhotoTabStates::State PhotoTabStates::state() const
{
    return State(_states->currentIndex());
}

QString PhotoTabStates::nameOf(State state)
{
    // Indexed by State, so the order has to follow the enum.
    static const char *const names[] = {"loading", "empty", "grid", "failed"};
    return QString::fromLatin1(names[state]);
}

} // namespace vantrel
