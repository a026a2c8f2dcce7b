#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace vantrel {

// The confirmation dialog (cancel and confirm) and the alert (one button):
// a title, the content view or text, and the buttons. Enter does what the
// confirm button does, once; the owner decides what closing means.
class MessageDialog : public QWidget
{
    Q_OBJECT
public:
    enum class Kind { confirm, alert };

    struct Options
    {
        Kind kind = Kind::confirm;
        QString title;
        QString content;
        QWidget *contentWidget = nullptr;
        QString cancelText = QStringLiteral("再想想");
        QString confirmText = QStringLiteral("确定");
        int titleSize = 24;
        // Run when a button or Enter decides; the dialog has closed by then.
        std::function<void()> onConfirm;
        std::function<void()> onCancel;
        // Asked before the confirm button decides: false keeps the dialog
        // open (the check tells the user why).
        std::function<bool()> mayConfirm;
        // False: Enter decides nothing (for a confirmation that destroys).
        bool enterConfirms = true;
        // Closes the dialog (the route) before a button's action runs.
        std::function<void()> close;
    };

    explicit MessageDialog(Options options, QWidget *parent = nullptr);

    // A button of the dialogs' action rows: filled for the primary one.
    static QPushButton *makeButton(const QString &text, bool primary, int height);

    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *cancelButton() const { return _cancel; }

    void confirm();
    void cancel();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Options _options;
    QPushButton *_confirm = nullptr;
    QPushButton *_cancel = nullptr;
    bool _decided = false;
};

} // namespace vantrel
