/*
 * Builds a small titled dialog around one centred line of text and shows it through ViewUtil. The
 * caller gets the handle for closing it, and its callback is handed on unchanged, so it must
 * itself cope with a result that holds no value.
 */
#include "page/dashboard/screen_placeholder.h"

#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

QString ScreenPlaceholder::objectName()
{
    return QStringLiteral("screenPlaceholder");
}

DialogHandle ScreenPlaceholder::open(QWidget *context, const QString &title,
                                     std::function<void(const QVariant &result)> onClosed)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(30, 30, 30, 30);
    auto *text = new QLabel(QStringLiteral("该功能即将推出"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: rgba(255,255,255,0.7);"));
    layout->addWidget(text);
    CommonDialogOptions options;
    options.title = title;
    options.maxWidth = 400;
    options.maxHeight = 220;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(objectName());
    // Placeholders share one object name; this property tells which screen each stands for.
    dialog->setProperty("screenTitle", title);
    MyDialogOptions route;
    route.barrierDismissible = true;
    route.onClosed = std::move(onClosed);
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

} // namespace vantrel
