/*
 * Builds a button that paints its title and count itself, over what the hover box draws. The
 * selected look is set from the item's own flag, not from the pane's context, which supplies the
 * press alone.
 */
#include "widget/pane/my_pane_item_no_icon.h"

#include "widget/theme.h"
#include "widget/pane/pane_entry.h"
#include "widget/pane/pane_hover_box.h"

#include <QPainter>

namespace vantrel {

namespace {

class NoIconButton : public PaneHoverBox
{
public:
    explicit NoIconButton(const MyPaneItemNoIcon &item) : PaneHoverBox(nullptr, true), _item(item)
    {
        setFixedHeight(36);
        setText(item.title());
        setToolTip(item.title());
        setMarkedSelected(item.selected());
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The base goes first so that the texts land on top of its background.
        PaneHoverBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(PaneEntry::titleFont());
        // Both texts share this box, one aligned to each end: in a row 200 wide it spans 16 to
        // 184.
        const QRect text = rect().adjusted(16, 0, -16, 0);
        p.setPen(MyPaneItemNoIcon::titleColor(isLit()));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, _item.title());
        if (_item.count() > 0) {
            p.setPen(_item.countColor(isLit()));
            p.drawText(text, Qt::AlignRight | Qt::AlignVCenter, QString::number(_item.count()));
        }
    }

private:
    // A copy, so the button can repaint without relying on the item that built it.
    MyPaneItemNoIcon _item;
};

} // namespace

QColor MyPaneItemNoIcon::titleColor(bool lit)
{
    QColor white = Theme::text();
    if (!lit)
        white.setAlphaF(0.5);
    return white;
}

QColor MyPaneItemNoIcon::countColor(const std::optional<QColor> &badgeColor, bool lit)
{
    // A badge colour is used as it is, lit or not; only the fallback dims along with the title.
    return badgeColor ? *badgeColor : titleColor(lit);
}

QWidget *MyPaneItemNoIcon::build(const PaneItemContext &context) const
{
    auto *button = new NoIconButton(*this);
    button->setPress(context.press);
    return button;
}

} // namespace vantrel
