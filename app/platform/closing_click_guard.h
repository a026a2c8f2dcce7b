#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>

class QWidget;

namespace vantrel {

// The second click of a double-click whose first click closed an in-window
// dialog belongs to that dialog: without this guard it would land on
// whatever lay under the dialog (another row of the list, another button).
// The host reports each press inside its dialogs' layer and each close; a
// double-click that follows a closing click in the same window, within the
// system's double-click time, is swallowed with its release.
class ClosingClickGuard : public QObject
{
    Q_OBJECT
public:
    // layer: what covers the page while dialogs are open (the overlay host).
    explicit ClosingClickGuard(QWidget *layer);
    ~ClosingClickGuard() override;

    // A dialog opened: presses inside the layer are watched.
    void watch();
    // The dialog whose layer is `barrier` closed; a click inside it that
    // may have closed it arms the guard.
    void dialogClosed(const QWidget *barrier);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _stopWhenIdle();

    QPointer<QWidget> _layer;
    QPointer<QWidget> _window;
    QPointer<const QWidget> _pressedIn;
    quint64 _pressTime = 0;
    QPointF _pressAt;
    quint64 _armedUntil = 0;
    bool _armed = false;
    bool _swallowRelease = false;
    bool _filtering = false;
};

} // namespace vantrel
