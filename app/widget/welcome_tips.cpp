/*
 * Gates a pane's welcome on a stored mark and builds the dialog itself. The body stacks the texts,
 * an optional picture and the button, goes into a CommonDialog without a title bar, and is opened
 * through ViewUtil::showMyDialog. The button, the pane being hidden and the Return key all end in
 * the same DialogHandle, which is what the caller gets back too.
 */
#include "widget/welcome_tips.h"

#include "platform/key_value_store.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

void WelcomeTips::showOnce(QWidget *pane, StoredKey key, std::function<void()> show)
{
    KeyValueStore *store = KeyValueStore::shared();
    const auto shown = store ? store->value(key) : nlohmann::ordered_json();
    // Only a stored boolean true counts as shown: a value of another type, such as the number 1,
    // lets the welcome run. Without a store nothing runs.
    if (!store || (shown.is_boolean() && shown.get<bool>()))
        return;
    // Marked before the delay, so a second call within the 300 ms finds true and schedules
    // nothing.
    store->setValue(key, true);
    store->save();
    QPointer<QWidget> guard = pane;
    // The pane is the timer's context, so destroying it cancels the call; isVisible also drops the
    // call when a parent of the pane is hidden.
    QTimer::singleShot(300, pane, [guard, show = std::move(show)] {
        if (guard && guard->isVisible() && show)
            show();
    });
}

DialogHandle WelcomeTips::open(QWidget *context, const WelcomeTipsContent &content)
{
    auto *body = new QWidget;
    body->setObjectName(content.objectName);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(14);
    const auto line = [body, column](const QString &text, const QString &style) {
        auto *label = new QLabel(text, body);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setStyleSheet(style);
        column->addWidget(label);
        return label;
    };
    line(content.heading, QStringLiteral("color: white; font-size: 22px; font-weight: bold;"));
    line(content.line, QStringLiteral("color: rgba(255,255,255,178); font-size: 14px;"));
    if (content.picture)
        column->addWidget(content.picture, 0, Qt::AlignHCenter);
    // The three parts are escaped, so a "<" in them shows as text and only this span acts as
    // markup. Both values go in with one arg call: a "%1" inside the highlight stays as it is.
    QLabel *fit = line(content.fitBefore.toHtmlEscaped()
                           + QStringLiteral("<span style='color:%1;'>%2</span>")
                                 .arg(Theme::accent().name(), content.highlight.toHtmlEscaped())
                           + content.fitAfter.toHtmlEscaped(),
                       QStringLiteral("color: white; font-size: 14px;"));
    fit->setTextFormat(Qt::RichText);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("好，我知道了"), true, 40);
    column->addWidget(ok);
    CommonDialogOptions options;
    options.showTitleBar = false;
    options.maxWidth = content.width;
    options.maxHeight = content.maxHeight;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(content.objectName + QStringLiteral("Dialog"));
    dialog->setFixedWidth(content.width);
    MyDialogOptions route;
    route.barrierDismissible = true;
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    QObject::connect(ok, &QPushButton::clicked, body, [handle] { handle.close(); });
    // The welcome belongs to the pane that opened it: choosing another pane
    // (or a page pushed over the home page) closes it.
    struct CloseWithPane : QObject
    {
        // Owned by the body, not by the pane it watches, so the filter on the pane goes when the
        // body does.
        CloseWithPane(QWidget *pane, DialogHandle handle, QObject *owner) : QObject(owner), handle(handle)
        {
            pane->installEventFilter(this);
        }
        // Returns false so the pane still gets its event; the zero timer closes the dialog after
        // the hide has been handled, not in the middle of it.
        bool eventFilter(QObject *, QEvent *event) override
        {
            // A window that is minimised hides its widgets spontaneously:
            // the pane is still the one chosen.
            if (event->type() == QEvent::Hide && !event->spontaneous())
                QTimer::singleShot(0, this, [this] { handle.close(); });
            return false;
        }
        DialogHandle handle;
    };
    if (context && handle)
        new CloseWithPane(context, handle, body);
    // Its one button is the answer to Return and Enter, as in an alert.
    struct CloseOnReturn : QObject
    {
        CloseOnReturn(QWidget *dialog, DialogHandle handle) : QObject(dialog), handle(handle)
        {
            dialog->installEventFilter(this);
        }
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::KeyPress)
                return false;
            const auto *key = static_cast<QKeyEvent *>(event);
            // Enter on the number pad carries KeypadModifier, so that one is let through;
            // Ctrl+Return is left to others.
            if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier)
                return false;
            // A held key is swallowed without closing: a Return still down from before the dialog
            // opened does not end it at once.
            if (!key->isAutoRepeat())
                handle.close();
            return true;
        }
        DialogHandle handle;
    };
    if (handle)
        new CloseOnReturn(dialog, handle);
    return handle;
}

} // namespace vantrel
