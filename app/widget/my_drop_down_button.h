#pragma once

#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"

#include <QAbstractButton>
#include <QPointer>

class QVariantAnimation;

namespace vantrel {


// A button showing a title and a downward chevron; pressing it opens its
// menu attached below it (above when there is no room), 6 pixels away. The
// menu unrolls out of its edge next to the button and fades out when it
// closes; choosing an entry always closes it. One menu at a time.
class MyDropDownButton : public QAbstractButton
{
    Q_OBJECT
public:
    MyDropDownButton(QWidget *title, QList<MenuFlyoutItem> items, QWidget *parent = nullptr);

    struct OpenOptions
    {
        bool barrierDismissible = true;
        bool dismissWithEsc = true;
        bool dismissOnPointerMoveAway = false;
        std::function<void()> onClosed;
    };
    void open(OpenOptions options);
    void open() { open(OpenOptions()); }
    bool isOpen() const { return _flyout && _flyout->isOpen(); }
    Flyout *flyout() const { return _flyout; }
    MenuFlyout *menu() const;
    // The entries of the menus opened from now on.
    const QList<MenuFlyoutItem> &items() const { return _items; }
    void setItems(QList<MenuFlyoutItem> items) { _items = std::move(items); }
    // How far the chevron has slid down (0 at rest, a tenth of its height pressed).
    qreal chevronShift() const { return _shift; }
    QColor chevronColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _slide(bool down);

    QWidget *_title;
    QList<MenuFlyoutItem> _items;
    QPointer<Flyout> _flyout;
    qreal _shift = 0;
    bool _slidDown = false;
    QVariantAnimation *_chevron;
};

} // namespace vantrel
