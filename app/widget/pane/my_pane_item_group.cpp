/*
 * Builds a caption row that drops its title in a compact pane but makes its trailing control in
 * either mode.
 */
#include "widget/pane/my_pane_item_group.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QtMath>

namespace vantrel {

QWidget *MyPaneItemGroup::build(const PaneItemContext &context) const
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, qCeil(_top), 8, 4);
    row->setSpacing(4);
    if (!context.compact) {
        auto *title = new QLabel(_title, box);
        title->setObjectName(QStringLiteral("paneGroupTitle"));
        title->setFont(Theme::font(12));
        title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::disabledText().name(QColor::HexArgb)));
        row->addWidget(title);
    }
    // The stretch takes the spare width, which keeps the control at the end even when there is no
    // title.
    row->addStretch(1);
    // The function may be unset or return null; the row then has no control.
    if (_trailing)
        if (QWidget *control = _trailing())
            row->addWidget(control);
    return box;
}

} // namespace vantrel
