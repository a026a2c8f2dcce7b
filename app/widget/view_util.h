#pragma once

#include "widget/confirmation.h"
#include "widget/dialog_handle.h"
#include "widget/info_bar.h"

#include <QColor>
#include <QPointF>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

class QWidget;

namespace vantrel {

struct ConfirmDialogOptions
{
    QString content;
    QWidget *contentWidget = nullptr; // shown in place of content when given
    QString cancelText = QStringLiteral("再想想");
    QString confirmText = QStringLiteral("确定");
    std::function<void()> callback;
    std::function<void()> cancelCallback;
    // Asked before confirming: false keeps the dialog open.
    std::function<bool()> mayConfirm;
    // False: Enter decides nothing (for a confirmation that destroys).
    bool enterConfirms = true;
    int titleSize = 24;
    // Runs when the dialog has closed, however it closed.
    std::function<void()> finished;
};

struct AlertDialogOptions
{
    QString content;
    QWidget *contentWidget = nullptr;
    QString confirmText = QStringLiteral("确定");
    std::function<void()> finished;
};

struct MyDialogOptions
{
    QColor barrierColor; // invalid: black at 80 %
    bool barrierDismissible = false;
    bool dismissWithEsc = true;
    // A wait sign: keys typed in a field under it still reach that field.
    bool keysPassBelow = false;
    QVariantMap routeSettings;
    // The value the dialog was closed with (invalid when dismissed).
    std::function<void(const QVariant &result)> onClosed;
};

// The feedback every screen shows the same way: info bars, the loading
// dialog, the confirmation and alert dialogs, and showMyDialog, which opens
// any dialog in the page's overlay. The global forms show on the global
// context: the router's page on top, else the page set as the global
// context, else the active window.
class ViewUtil
{
public:
    static void setGlobalContext(QWidget *page);
    static QWidget *globalContext();

    static InfoBar *showGlobalInfoBar(const QString &title = {}, const QString &content = {},
                                      InfoBarSeverity severity = InfoBarSeverity::error,
                                      QPointF alignment = QPointF(0, 0.7));
    // The global bar for a notice with a sentence to read: it stays `seconds`.
    static InfoBar *showGlobalInfoBarFor(int seconds, const QString &title, const QString &content,
                                         InfoBarSeverity severity);
    static InfoBar *showInfoBar(QWidget *context, const QString &title = {}, const QString &content = {},
                                InfoBarSeverity severity = InfoBarSeverity::error, int seconds = 2);

    // The loading dialog on the global context; hideLoading closes the one
    // that handle stands for, and nothing else. After a few seconds it offers
    // "停止等待": the calls started right after it opened then end at once
    // as stopped (service/call_wait.h) and it closes.
    static DialogHandle showLoading(const QString &msg = {});
    static void hideLoading(const DialogHandle &handle);
    static DialogHandle showLoadingDialog(QWidget *context);
    static void hideLoadingDialog(const DialogHandle &handle);

    static DialogHandle showConfirmDialog(QWidget *context, const QString &title, ConfirmDialogOptions options = {});
    // Asks a controller's question on the context (the global context when
    // there is none); no question, no dialog.
    static DialogHandle ask(QWidget *context, std::optional<Confirmation> question);

    static DialogHandle showAlertDialog(QWidget *context, const QString &title, AlertDialogOptions options = {});

    // The device pixel ratio of the context's view plus 0.3.
    static qreal getPxRatio(const QWidget *context);

    // Opens the dialog (taken over) in the overlay of the context's page.
    static DialogHandle showMyDialog(QWidget *context, QWidget *dialog, MyDialogOptions options = {});

    // The overlay host of the context's page, made on its window when none;
    // for the router's window, the host of the page on top.
    static OverlayHost *hostFor(QWidget *context);
};

} // namespace vantrel
