/*
 * Builds one of two kinds of view, a glyph entry when compact or a hover box around the content
 * when open, and later changes the selected look of either in place. The view does not come with
 * its mode, so showSelected tries both kinds in turn; false makes the pane rebuild.
 */
#include "widget/pane/my_pane_item.h"

#include "widget/pane/pane_entry.h"
#include "widget/pane/pane_hover_box.h"

#include <QVBoxLayout>

namespace vantrel {

QWidget *MyPaneItem::build(const PaneItemContext &context) const
{
    if (context.compact) {
        // A temporary entry is enough, as the button it builds copies the glyph.
        PaneEntry entry(_glyph, QString());
        return entry.build(context);
    }
    QWidget *content = _content ? _content() : new QWidget;
    auto *box = new PaneHoverBox(content, true);
    box->setMinimumHeight(_minimumHeight);
    box->setMarkedSelected(context.selected);
    box->setPress(context.press);
    auto *outer = new QWidget;
    auto *layout = new QVBoxLayout(outer);
    layout->setContentsMargins(_margin);
    layout->addWidget(box);
    return outer;
}

bool MyPaneItem::showSelected(QWidget *view, bool selected) const
{
    // Compact, the view is the glyph's entry; open, the hover box holds the
    // content.
    if (PaneEntry(_glyph, QString()).showSelected(view, selected))
        return true;
    // The box lies inside the margin widget that build returned, so it has to be searched for.
    auto *box = view ? view->findChild<PaneHoverBox *>() : nullptr;
    if (!box)
        return false;
    box->setMarkedSelected(selected);
    return true;
}

} // namespace vantrel
