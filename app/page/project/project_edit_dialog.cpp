/*
 * Shows a dialog with one name box and hands the trimmed name to the caller in one of two ways.
 * Both public openers go through the same builder, where a given submit function makes confirming
 * wait for an answer instead of closing at once. The button and the Enter key share one handler,
 * so the same checks apply to both.
 */
#include "page/project/project_edit_dialog.h"

#include "constants/my_strings.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/dropped_chars.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

QString ProjectEditDialog::objectName()
{
    return QStringLiteral("projectEditDialog");
}

QString ProjectEditDialog::filtered(const QString &text)
{
    QString out = text;
    out.remove(MyStrings::namePattern());
    return out;
}

void ProjectEditDialog::filterAsTyped(QLineEdit *box)
{
    DroppedChars::apply(box, MyStrings::namePattern());
}

DialogHandle ProjectEditDialog::open(QWidget *context, const QString &title,
                                     std::function<void(const QVariant &result)> onClosed)
{
    return _open(context, title, std::move(onClosed), {});
}

DialogHandle ProjectEditDialog::openSubmitting(QWidget *context, const QString &title, Submit submit)
{
    return _open(context, title, {}, std::move(submit));
}

DialogHandle ProjectEditDialog::_open(QWidget *context, const QString &title,
                                      std::function<void(const QVariant &result)> onClosed, Submit submit)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(20);
    // The name is cut to the limit before it is shown, so a longer one loses its tail here.
    auto *box = new QLineEdit(title.left(kMaxLength));
    box->setObjectName(QStringLiteral("projectNameBox"));
    box->setPlaceholderText(QStringLiteral("输入项目名称"));
    box->setMaxLength(kMaxLength);
    box->setFont(Theme::font(14));
    box->setFixedHeight(40);
    filterAsTyped(box);
    column->addWidget(box);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 38);
    QPushButton *confirm = MessageDialog::makeButton(QStringLiteral("确定"), true, 38);
    row->addWidget(cancel, 1);
    row->addWidget(confirm, 1);
    column->addLayout(row);

    CommonDialogOptions options;
    options.title = QStringLiteral("编辑项目名称");
    options.maxWidth = kMaxWidth;
    options.maxHeight = 220;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(objectName());
    // As wide as it may be: a 20-character name fits without scrolling.
    dialog->setFixedWidth(kMaxWidth);

    MyDialogOptions route;
    route.onClosed = std::move(onClosed);
    // The click handlers need the handle after this function returns, so they share one copy on
    // the heap.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(route)));
    const auto send = [handle, box, dialog, confirm, submit] {
        const QString name = box->text().trimmed();
        // Blanks at the ends do not count: "  Lake " is sent as "Lake", and blanks alone are
        // refused with the dialog left open.
        if (name.isEmpty()) {
            ViewUtil::showInfoBar(dialog, QStringLiteral("请填写项目名称"), {}, InfoBarSeverity::error, 2);
            return;
        }
        if (!submit) {
            handle->close(name);
            return;
        }
        // Enter in the box still arrives while the button is disabled, so this stops a second
        // submit before the first is answered.
        if (!confirm->isEnabled())
            return;
        confirm->setEnabled(false);
        // The answer may come after the dialog is gone, hence the guarded pointer.
        QPointer<QPushButton> button(confirm);
        submit(name, [handle, button, name](bool close) {
            if (button)
                button->setEnabled(true);
            if (close)
                handle->close(name);
        });
    };
    QObject::connect(cancel, &QPushButton::clicked, body, [handle] { handle->close(); });
    QObject::connect(confirm, &QPushButton::clicked, body, send);
    QObject::connect(box, &QLineEdit::returnPressed, body, send);
    // Focus waits for the next turn of the event loop, after the dialog has been put up. The timer
    // is dropped if the box is deleted first.
    QTimer::singleShot(0, box, [box] { box->setFocus(Qt::OtherFocusReason); });
    return *handle;
}

} // namespace vantrel
