#pragma once

#include "widget/flyout/menu_flyout.h"

#include <QColor>
#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <functional>

class QToolButton;

namespace vantrel {

class Flyout;

// A card for list items with a few actions: clickable, a "more" button in
// its corner while the pointer is over it, and the same menu from that
// button or a right click anywhere on it.
class ContainerWithMore : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        std::function<void()> onPressed;
        QList<MenuFlyoutItem> menu;
        QMargins padding;
        Qt::CursorShape cursor = Qt::PointingHandCursor;
        bool highlightBorder = false;
        qreal radius = 8;
        qreal moreOffset = 10;
        QColor background; // invalid: white at 8 %, 10 % while hovered
        bool fullWidth = false;
        bool noMenu = false;
    };

    ContainerWithMore(QWidget *content, Options options, QWidget *parent = nullptr);

    QToolButton *moreButton() const { return _more; }
    bool isHovered() const { return _hovered; }
    Flyout *menuFlyout() const { return _flyout; }

    // Opens the menu at a point of the window.
    void openMenuAt(const QPoint &windowPoint);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _placeMore();

    Options _options;
    QToolButton *_more = nullptr;
    bool _hovered = false;
    bool _pressed = false;
    QPointer<Flyout> _flyout;
};

} // namespace vantrel
