#include "widget/pane/my_pane_item_separator.h"

#include "widget/theme.h"

#include <QFrame>
#include <QVBoxLayout>

namespace vantrel {

QWidget *MyPaneItemSeparator::build(const PaneItemContext &) const
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(8, 6, 8, 6);
    auto *line = new QFrame(box);
    line->setObjectName(QStringLiteral("paneSeparator"));
    line->setFixedHeight(1);
    // HexArgb keeps the colour's alpha in the style sheet, which the plain name would drop.
    line->setStyleSheet(QStringLiteral("background: %1;").arg(Theme::divider().name(QColor::HexArgb)));
    layout->addWidget(line);
    return box;
}

} // namespace vantrel
