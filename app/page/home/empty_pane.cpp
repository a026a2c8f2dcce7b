/*
 * Shows a title at the top of an otherwise blank pane; the stretch after the label takes the spare
 * height and keeps it there.
 */
#include "page/home/empty_pane.h"

#include "widget/theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

EmptyPane::EmptyPane(const QString &title, QWidget *parent) : QWidget(parent), _title(title)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 30, 30, 30);
    auto *label = new QLabel(title, this);
    QFont font = Theme::font(18);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    column->addWidget(label);
    column->addStretch(1);
}

} // namespace vantrel
