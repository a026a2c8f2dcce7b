#include "widget/loading_dialog.h"

#include "widget/theme.h"
#include "widget/dialog_panel.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/progress_ring.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

LoadingDialog::LoadingDialog(const QString &message, QWidget *parent) : QWidget(parent), _message(message)
{
    setMaximumSize(368, 756);
    auto *panel = new DialogPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(15);
    column->addWidget(new ProgressRing(36), 0, Qt::AlignHCenter);
    if (!message.isEmpty()) {
        auto *label = new QLabel(message);
        label->setFont(Theme::font(14));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
        column->addWidget(label);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MyDragToMoveArea(panel));
    setMinimumWidth(message.isEmpty() ? 0 : 200);
}

} // namespace vantrel
