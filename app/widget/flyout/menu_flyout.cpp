/*
 * Builds a menu as a column of rows, one for each entry and at the same index, and opens it in a
 * Flyout. A click on a row leads to choose() or _openSub(), while the event filter opens and
 * closes sub-menus as the pointer enters rows. Sub-menus are further panels on the same layer and
 * share the one _flyout, so an entry chosen in a sub-menu closes the whole menu.
 */
#include "widget/flyout/menu_flyout.h"

#include "widget/theme.h"
#include "widget/dialog_panel.h"
#include "widget/chevron.h"
#include "widget/flyout/flyout.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantrel {

Flyout *MenuFlyout::open(QWidget *target, QList<MenuFlyoutItem> items, FlyoutOptions options)
{
    auto *menu = new MenuFlyout(std::move(items));
    Flyout *flyout = Flyout::show(target, menu, std::move(options));
    // On null, show() has already deleted the menu, so it must not be touched. Otherwise the menu
    // needs the flyout to close itself and to open sub-menus.
    if (flyout)
        menu->setFlyout(flyout);
    return flyout;
}

namespace {

class MenuRow : public QAbstractButton
{
public:
    MenuRow(const MenuFlyoutItem &item, QWidget *parent) : QAbstractButton(parent), _item(item)
    {
        setFixedHeight(item.kind == MenuFlyoutItem::Kind::separator ? 9 : 34);
        setMinimumWidth(120);
        setAttribute(Qt::WA_Hover);
        setMouseTracking(true);
        setCursor(item.kind == MenuFlyoutItem::Kind::separator ? Qt::ArrowCursor : Qt::PointingHandCursor);
        setText(item.text);
    }
    QSize sizeHint() const override
    {
        const QFontMetrics fm(Theme::font(14));
        // An 80-pixel text with an icon and a 30-pixel trailing text asks for 24 + 80 + 24 + 24 +
        // 16 + 30 = 198; a 50-pixel text alone needs 98 and gets the least width, 120.
        int w = 24 + fm.horizontalAdvance(_item.text) + 24;
        if (!_item.leading.isNull())
            w += 24;
        if (!_item.trailing.isEmpty())
            w += 16 + fm.horizontalAdvance(_item.trailing);
        if (_item.kind == MenuFlyoutItem::Kind::subItem)
            w += 20;
        return {std::max(120, w), height()};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (_item.kind == MenuFlyoutItem::Kind::separator) {
            p.fillRect(QRect(0, height() / 2, width(), 1), QColor(255, 255, 255, 25));
            return;
        }
        if (underMouse() || isDown())
            p.fillPath([&] { QPainterPath r; r.addRoundedRect(QRectF(rect()).adjusted(4, 2, -4, -2), 4, 4); return r; }(),
                       QColor(255, 255, 255, isDown() ? 14 : 22));
        // The text starts at 14, or at 38 behind an icon.
        int x = 14;
        if (_item.selected)
            p.fillRect(QRect(6, 10, 3, height() - 20), Theme::accent());
        if (!_item.leading.isNull()) {
            _item.leading.paint(&p, QRect(x, (height() - 16) / 2, 16, 16));
            x += 24;
        }
        p.setFont(Theme::font(14));
        p.setPen(Theme::text());
        p.drawText(QRect(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignLeft, _item.text);
        if (!_item.trailing.isEmpty()) {
            p.setPen(Theme::secondaryText());
            p.drawText(QRect(x, 0, width() - x - 14, height()), Qt::AlignVCenter | Qt::AlignRight, _item.trailing);
        }
        if (_item.kind == MenuFlyoutItem::Kind::subItem)
            Chevron::paint(p, QRectF(width() - 22, (height() - 10) / 2.0, 10, 10), Qt::RightArrow, Theme::secondaryText());
    }
    void enterEvent(QEnterEvent *event) override
    {
        // The background depends on underMouse(), so the row is painted again when the pointer
        // comes or goes.
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    MenuFlyoutItem _item;
};

} // namespace

MenuFlyout::MenuFlyout(QList<MenuFlyoutItem> items, QWidget *parent) : QWidget(parent), _items(std::move(items))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(0);
    for (int i = 0; i < _items.size(); ++i) {
        auto *row = new MenuRow(_items.at(i), this);
        // Entering a row is an event of the row and not of the menu, hence the filter on each one.
        row->installEventFilter(this);
        column->addWidget(row);
        _rows << row;
        if (_items.at(i).kind == MenuFlyoutItem::Kind::item)
            connect(row, &QAbstractButton::clicked, this, [this, i] { choose(i); });
        else if (_items.at(i).kind == MenuFlyoutItem::Kind::subItem)
            connect(row, &QAbstractButton::clicked, this, [this, i] { _openSub(i); });
    }
}

void MenuFlyout::choose(int row)
{
    if (row < 0 || row >= _items.size())
        return;
    const MenuFlyoutItem &item = _items.at(row);
    if (item.kind == MenuFlyoutItem::Kind::subItem) {
        _openSub(row);
        return;
    }
    if (item.kind != MenuFlyoutItem::Kind::item)
        return;
    // Choosing always closes the menu, then the entry does its work.
    const auto action = item.onPressed;
    // The handler was copied above, so calling it does not read _items after the close has been
    // asked for. An entry with an empty handler just closes the menu.
    if (_flyout)
        _flyout->requestClose();
    if (action)
        action();
}

void MenuFlyout::_openSub(int row)
{
    // Both entering and clicking a row lead here; without this check the click would build the
    // open sub-menu anew.
    if (_subRow == row && _sub)
        return;
    _closeSub();
    if (!_flyout)
        return;
    _sub = new MenuFlyout(_items.at(row).items);
    // Passed on before the sub-menu is shown, since its own entries need it to close the menu or
    // to open a further level.
    _sub->setFlyout(_flyout);
    _subRow = row;
    QWidget *rowWidget = _rows.at(row);
    // Starts 2 pixels right of the row and 4 above it; the 4 match the column's top margin, so the
    // sub-menu's first row lines up with this one.
    QPoint at = _flyout->mapFromGlobal(rowWidget->mapToGlobal(QPoint(rowWidget->width() + 2, -4)));
    // No room at the right of the menu (at the window's right edge): the
    // sub-menu opens to its left rather than over it.
    _sub->adjustSize();
    // In a layer 800 wide, a menu at 600 that is 180 wide puts the sub-menu at 782. If that is 150
    // wide it would end at 932, so it goes to 600 - 2 - 150 = 448. With no room on the left
    // either, addPanel() pushes it back inside the layer.
    if (at.x() + _sub->width() > _flyout->width()) {
        const int left = _flyout->mapFromGlobal(mapToGlobal(QPoint(0, 0))).x() - 2 - _sub->width();
        if (left >= 0)
            at.setX(left);
    }
    _flyout->addPanel(_sub, at);
}

void MenuFlyout::_closeSub()
{
    if (_sub) {
        // Deeper sub-menus are children of the layer, not of this one, so they would stay open if
        // they were not closed first.
        _sub->_closeSub();
        _sub->deleteLater();
    }
    _sub = nullptr;
    _subRow = -1;
}

bool MenuFlyout::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Enter) {
        const int row = int(_rows.indexOf(static_cast<QWidget *>(watched)));
        // A plain entry closes the open sub-menu, while a separator leaves it, so crossing one
        // does not lose it.
        if (row >= 0) {
            if (_items.at(row).kind == MenuFlyoutItem::Kind::subItem)
                _openSub(row);
            else if (_items.at(row).kind == MenuFlyoutItem::Kind::item)
                _closeSub();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MenuFlyout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DialogPanel::paintFlyoutSurface(p, rect());
}

} // namespace vantrel
