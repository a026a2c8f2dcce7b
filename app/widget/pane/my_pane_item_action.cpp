/*
 * Nests the content in a hover box between two layouts: the padding lies inside the box and so
 * belongs to the hover area, while the margin stays outside it.
 */
#include "widget/pane/my_pane_item_action.h"

#include "widget/pane/pane_hover_box.h"

#include <QVBoxLayout>

namespace vantrel {

QWidget *MyPaneItemAction::build(const PaneItemContext &context) const
{
    auto *inner = new QWidget;
    auto *innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(_padding);
    // A missing function or a null result leaves just the padding in the box.
    if (_content)
        if (QWidget *content = _content(context.compact))
            innerLayout->addWidget(content);
    auto *outer = new QWidget;
    auto *outerLayout = new QVBoxLayout(outer);
    outerLayout->setContentsMargins(_margin);
    outerLayout->addWidget(new PaneHoverBox(inner, false));
    return outer;
}

} // namespace vantrel
