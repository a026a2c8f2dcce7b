/*
 * Shows the people a plan's editor offers as a list of rows to tick, and hands back the ticked
 * ones once the dialog has closed. The constructor copies the offered and the already chosen
 * people from the controller; after that the choice lives in the dialog's own _selected and the
 * controller is not written to here. Each click goes through toggle, which changes _selected and
 * has _rebuild draw the list again from it. open carries the answer past the closing in a shared
 * optional.
 */
#include "page/schedule/plan_dialogs.h"

#include "page/schedule/plan_dialog_parts.h"

#include "page/project/project_plan_dialogs.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_pickers.h"
#include "widget/clear_layout.h"
#include "widget/common_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/typing_limit.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <algorithm>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace vantrel {

// --- "选择负责人" / "选择参与人" ---

SelectParticipantDialog::SelectParticipantDialog(bool head, PlanEditController *controller, QWidget *parent)
    : QWidget(parent), _head(head), _controller(controller), _offered(controller->offered(head)),
      _selected(controller->chosen(head))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 10, 20, 20);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(0, 0, 0, 0);
    _rows->setSpacing(10);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    _rebuild();
}

DialogHandle SelectParticipantDialog::open(QWidget *context, bool head, PlanEditController *controller,
                                           std::function<void(const QList<PlanParticipant> &)> answered)
{
    auto *body = new SelectParticipantDialog(head, controller);
    body->setFixedSize(300, 540);
    CommonDialogOptions options;
    options.title = head ? QStringLiteral("选择负责人") : QStringLiteral("选择参与人");
    options.maxWidth = 300;
    options.maxHeight = 600;
    options.showCloseButton = true;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("selectParticipantDialog"));
    // The optional tells two endings apart: it stays empty when the dialog is closed without "确定",
    // so answered is not called, while confirming with nobody ticked stores an empty list, which
    // is answered.
    auto result = std::make_shared<std::optional<QList<PlanParticipant>>>();
    MyDialogOptions route;
    route.onClosed = [result, answered](const QVariant &) {
        if (answered && *result)
            answered(**result);
    };
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    // "确定" comes with the first people shown, also after 重新加载.
    connect(body, &SelectParticipantDialog::confirmed, body, [body, result, handle] {
        *result = body->_selected;
        // Closes only after the result is stored, since onClosed reads it.
        handle.close(true);
    });
    return handle;
}

void SelectParticipantDialog::toggle(int row)
{
    if (row < 0 || row >= _offered.size())
        return;
    const PlanParticipant &one = _offered.at(row);
    // Read before the head branch clears _selected; afterwards every click would look like a new
    // choice.
    const bool wasSelected = _selected.contains(one);
    if (!_head) {
        if (wasSelected)
            _selected.removeAll(one);
        else
            _selected << one;
    } else {
        // For a head at most one person stays chosen: with A chosen, a click on B leaves B, and a
        // second click on B leaves nobody.
        _selected.clear();
        if (!wasSelected)
            _selected << one;
    }
    _rebuild();
}

void SelectParticipantDialog::_rebuild()
{
    // toggle gets here from the click of a row that is itself being removed, so the old rows have
    // to outlive this call.
    clearLayout(_rows, WidgetLifetime::endsLater);
    // With nobody read, a failed read shows as such, not as "nobody to choose".
    if (_offered.isEmpty() && _controller && !_controller->candidatesStatus().ok()) {
        // The retry and its answer can both come after the dialog is gone, so each checks self
        // before touching a member.
        QPointer<SelectParticipantDialog> self(this);
        auto *failed = new ReadFailedView([self] {
            if (!self || !self->_controller)
                return;
            self->_controller->loadCandidates([self] {
                if (!self || !self->_controller)
                    return;
                // Only the offered people are taken anew; _selected keeps what was chosen before
                // the retry.
                self->_offered = self->_controller->offered(self->_head);
                self->_rebuild();
            });
        });
        failed->setStatus(_controller->candidatesStatus());
        _rows->addWidget(failed, 1);
        return;
    }
    if (_offered.isEmpty()) {
        _rows->addWidget(Theme::label(QStringLiteral("暂无成员可选"), 14, Theme::faintText()), 0, Qt::AlignCenter);
        _rows->addStretch();
        return;
    }
    for (int i = 0; i < _offered.size(); ++i) {
        const PlanParticipant &one = _offered.at(i);
        const bool selected = _selected.contains(one);
        auto *row = new QPushButton;
        row->setObjectName(QStringLiteral("participantRow"));
        row->setFixedHeight(50);
        row->setCursor(Qt::PointingHandCursor);
        row->setStyleSheet(QStringLiteral("QPushButton#participantRow { border: none; %1 }"
                                          "QPushButton#participantRow:hover { %2 }")
                               .arg(Theme::fillStyle(selected ? Theme::accentAt(0.09) : Theme::whiteAt(0.05), 6),
                                    Theme::fillStyle(Theme::whiteAt(0.09))));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(10, 6, 10, 6);
        auto *tick = new QCheckBox;
        tick->setChecked(selected);
        // The tick, the avatar and the labels let the mouse through to the row, so a click
        // anywhere on it toggles once; the tick merely displays _selected.
        tick->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(tick);
        QWidget *avatar = planDlgAvatarOf(one, 30);
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        line->addWidget(avatar);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *nick = Theme::label(one.nickname);
        nick->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(nick);
        auto *roles = Theme::label(one.roles.value_or(QString()), 11, Theme::faintText());
        roles->setAttribute(Qt::WA_TransparentForMouseEvents);
        names->addWidget(roles);
        line->addLayout(names, 1);
        // The index stays right because _offered changes only together with a rebuild of the rows.
        connect(row, &QPushButton::clicked, this, [this, i] { toggle(i); });
        _rows->addWidget(row);
    }
    _rows->addStretch();
    _rows->addWidget(Theme::label(QStringLiteral("*负责人和参与人不能重叠"), 12, Theme::faintText()));
    // The button sits in the outer column, not in _rows, so clearing the rows leaves it in place.
    // Looking it up by name keeps a later rebuild from adding a second one.
    auto *confirm = findChild<QPushButton *>(QStringLiteral("participantConfirm"));
    if (!confirm) {
        confirm = new QPushButton(QStringLiteral("确定"), this);
        confirm->setObjectName(QStringLiteral("participantConfirm"));
        confirm->setFixedHeight(36);
        confirm->setStyleSheet(Theme::accentButtonStyle());
        connect(confirm, &QPushButton::clicked, this, &SelectParticipantDialog::confirmed);
        // The cast holds because the constructor installs a QVBoxLayout on this widget.
        static_cast<QVBoxLayout *>(layout())->addWidget(confirm);
    }
}

} // namespace vantrel
