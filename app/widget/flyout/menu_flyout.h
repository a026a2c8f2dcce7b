#pragma once

#include "widget/flyout/flyout.h"

#include <QIcon>
#include <QList>
#include <QWidget>

#include <functional>

namespace vantrel {

// One entry of a menu: a plain entry, a sub-menu or a separator.
struct MenuFlyoutItem
{
    enum class Kind { item, subItem, separator };

    Kind kind = Kind::item;
    QString text;
    QIcon leading;
    QString trailing;
    bool selected = false;
    std::function<void()> onPressed;          // plain entries; may be empty
    QList<MenuFlyoutItem> items;              // sub-menus
    bool closeAfterClick = true;

    static MenuFlyoutItem entry(const QString &text, std::function<void()> onPressed = {})
    {
        MenuFlyoutItem item;
        item.text = text;
        item.onPressed = std::move(onPressed);
        return item;
    }
    static MenuFlyoutItem subMenu(const QString &text, QList<MenuFlyoutItem> items)
    {
        MenuFlyoutItem item;
        item.kind = Kind::subItem;
        item.text = text;
        item.items = std::move(items);
        return item;
    }
    static MenuFlyoutItem separator()
    {
        MenuFlyoutItem item;
        item.kind = Kind::separator;
        return item;
    }
};

// The panel of a menu: its entries in rows; a sub-menu opens beside its row
// while the pointer is over it. Choosing an entry closes the whole menu,
// then runs the entry's handler.
class MenuFlyout : public QWidget
{
    Q_OBJECT
public:
    explicit MenuFlyout(QList<MenuFlyoutItem> items, QWidget *parent = nullptr);

    // Opens a menu of these entries at the target (as Flyout::show does);
    // choosing an entry closes it. Null when it could not be shown.
    static Flyout *open(QWidget *target, QList<MenuFlyoutItem> items, FlyoutOptions options = {});

    // The flyout this panel belongs to (set when it is shown).
    void setFlyout(Flyout *flyout) { _flyout = flyout; }
    QList<QWidget *> rows() const { return _rows; }
    // The sub-menu open beside this panel, if any.
    MenuFlyout *openSubMenu() const { return _sub; }
    // Presses the row (what a click does).
    void choose(int row);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _openSub(int row);
    void _closeSub();

    QList<MenuFlyoutItem> _items;
    QList<QWidget *> _rows;
    Flyout *_flyout = nullptr;
    MenuFlyout *_sub = nullptr;
    int _subRow = -1;
};

} // namespace vantrel
