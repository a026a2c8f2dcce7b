#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace vantrel {

// Keeps a dialog of an OverlayHost where its owner put it: the host centres
// its dialogs whenever the page lays out, and this moves the dialog back.
// adjust, when set, may correct the position against the current area
// (the dialog's parent) each time.
class PinnedPosition : public QObject
{
    Q_OBJECT
public:
    using Adjust = std::function<QPoint(const QPoint &wanted)>;

    explicit PinnedPosition(QWidget *widget, Adjust adjust = {});

    void pin(const QPoint &position);
    std::optional<QPoint> position() const { return _position; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _apply();

    QPointer<QWidget> _widget;
    Adjust _adjust;
    std::optional<QPoint> _position;
    bool _applying = false;
};

} // namespace vantrel
