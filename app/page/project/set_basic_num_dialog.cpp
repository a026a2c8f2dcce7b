/*
 * Builds two modal prompts that come before a send: one asks for a number, the other whether to go
 * on with unsaved settings. Each open() lays out a plain body, wraps it in a CommonDialog, shows
 * it through ViewUtil and returns the handle while the dialog is still up. The answer comes later:
 * a button closes the handle with a value, and the route's onClosed turns that QVariant into the
 * caller's type. Nothing is kept outside the widgets and the lambdas connected to them.
 */
#include "page/project/set_basic_num_dialog.h"

#include "controller/project/project_detail_controller.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

QString SetBasicNumDialog::objectName()
{
    return QStringLiteral("setBasicNumDialog");
}

// `done` runs from onClosed, so it also hears of a closing that no button here caused. `targetId`
// is used by the link alone, to find the project's controller; `kind` decides where that link
// leads.
DialogHandle SetBasicNumDialog::open(QWidget *context, qint64 targetId, int kind, Answer done,
                                    std::function<void()> groupSettings)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);

    auto *label = new QLabel(QStringLiteral("<span style=\"color:%1;\">*</span> 可选照片张数").arg(Theme::error().name()));
    label->setObjectName(QStringLiteral("basicNumLabel"));
    label->setFont(Theme::font(14));
    column->addWidget(label);

    auto *box = new QLineEdit;
    box->setObjectName(QStringLiteral("basicNumBox"));
    box->setPlaceholderText(QStringLiteral("输入免费可选的张数"));
    // The longest entry is eight digits, 99999999 at most, so toLongLong() in submit cannot
    // overflow.
    box->setMaxLength(kMaxLength);
    DroppedChars::allowOnly(box, QRegularExpression(QStringLiteral("[0-9]*")));
    box->setFont(Theme::font(14));
    box->setFixedHeight(40);
    auto *unit = new QLabel(QStringLiteral("张"), box);
    unit->setObjectName(QStringLiteral("basicNumUnit"));
    unit->setFont(Theme::font(14));
    unit->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(Theme::secondaryText().name(QColor::HexArgb)));
    // The unit lies on top of the field; without this a click on it would not reach the field
    // beneath.
    unit->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps typed digits from running under the unit at the right end.
    box->setTextMargins(0, 0, 28, 0);
    column->addWidget(box);

    QPushButton *confirm = MessageDialog::makeButton(QStringLiteral("生成选片小程序"), true, 40);
    confirm->setObjectName(QStringLiteral("basicNumConfirm"));
    column->addSpacing(8);
    column->addWidget(confirm);

    auto *more = new QPushButton(QStringLiteral("超出可选张数后，客人需要加片？"));
    more->setObjectName(QStringLiteral("basicNumLink"));
    more->setFlat(true);
    more->setCursor(Qt::PointingHandCursor);
    more->setFont(Theme::font(12));
    more->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; background: transparent; text-decoration: underline; }")
                            .arg(Theme::accent().name()));
    column->addWidget(more, 0, Qt::AlignHCenter);

    CommonDialogOptions options;
    options.title = QStringLiteral("设置可选照片张数");
    options.maxWidth = kWidth;
    options.maxHeight = 300;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(objectName());
    dialog->setFixedWidth(kWidth);

    MyDialogOptions route;
    route.barrierColor = Theme::blackAt(0.85);
    // A closing without a value gives an invalid QVariant and so nullopt. An entered 0 is a valid
    // QVariant and arrives as a count of 0, so callers must test the optional and not the number.
    route.onClosed = [done = std::move(done)](const QVariant &result) {
        if (done)
            done(result.isValid() ? std::optional<qint64>(result.toLongLong()) : std::nullopt);
    };
    // The handle exists only once the dialog is shown, so the buttons are connected after this
    // line. They share it through the pointer, and the caller gets a copy.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(route)));
    // The unit sits inside the box's right end.
    QTimer::singleShot(0, box, [box, unit] {
        // Runs on the next turn of the event loop, when the layout has had a chance to size the
        // box. With `box` as context the call is dropped if the box is gone by then.
        unit->adjustSize();
        // Leaves 12 pixels at the right: in a box 320 wide, a unit 14 wide starts at 320 - 14 - 12
        // = 294.
        unit->move(box->width() - unit->width() - 12, (box->height() - unit->height()) / 2);
        box->setFocus(Qt::OtherFocusReason);
    });
    const auto submit = [handle, box] {
        // An empty text would convert to 0, which is a permitted answer, so it has to be turned
        // away before the conversion. The dialog stays open.
        if (box->text().isEmpty()) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("请输入可选照片张数"));
            return;
        }
        handle->close(box->text().toLongLong());
    };
    QObject::connect(confirm, &QPushButton::clicked, body, submit);
    QObject::connect(box, &QLineEdit::returnPressed, body, submit);
    QObject::connect(more, &QPushButton::clicked, body, [handle, targetId, kind, groupSettings] {
        // Closed first and without a value, so the caller is told "no number" and the settings are
        // not opened beneath the prompt.
        handle->close();
        // Any kind other than `group` takes the project's way below.
        if (kind == group) {
            if (groupSettings)
                groupSettings();
            return;
        }
        if (ProjectDetailController *detail = ProjectDetailController::find(targetId))
            detail->changeIndex(detail->firstSettingsPosition());
    });
    return *handle;
}

QString UnSavedTipsDialog::objectName()
{
    return QStringLiteral("unSavedTipsDialog");
}

// `done` gets true from either button's success and false from a closing without a value, since an
// invalid QVariant reads as false.
DialogHandle UnSavedTipsDialog::open(QWidget *context, qint64 projectId, std::function<void(bool go)> done)
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(24);
    auto *text = new QLabel(QStringLiteral("当前项目设置尚未保存，是否继续发送？"));
    text->setObjectName(QStringLiteral("unSavedText"));
    text->setWordWrap(true);
    Theme::styleLabel(text, 14, Theme::secondaryText());
    column->addWidget(text);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    QPushButton *go = MessageDialog::makeButton(QStringLiteral("继续"), false, 38);
    go->setObjectName(QStringLiteral("unSavedContinue"));
    QPushButton *save = MessageDialog::makeButton(QStringLiteral("保存并继续"), true, 38);
    save->setObjectName(QStringLiteral("unSavedSave"));
    row->addWidget(go, 1);
    row->addWidget(save, 1);
    column->addLayout(row);

    CommonDialogOptions options;
    options.title = QStringLiteral("温馨提示");
    options.maxWidth = SetBasicNumDialog::kWidth;
    options.maxHeight = 220;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(objectName());
    dialog->setFixedWidth(SetBasicNumDialog::kWidth);

    MyDialogOptions route;
    route.onClosed = [done = std::move(done)](const QVariant &result) {
        if (done)
            done(result.toBool());
    };
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog, std::move(route)));
    QObject::connect(go, &QPushButton::clicked, body, [handle] { handle->close(true); });
    // The save answers later, when the dialog and its button may already be destroyed; the
    // QPointer is then null and the button is left alone.
    QPointer<QPushButton> saveButton(save);
    QObject::connect(save, &QPushButton::clicked, body, [handle, projectId, saveButton] {
        ProjectDetailController *detail = ProjectDetailController::find(projectId);
        if (!detail)
            return;
        // One save at a time; a failed one has said why and the dialog stays.
        saveButton->setEnabled(false);
        // The button is enabled again on success and on failure, so a failed save can be tried
        // once more from the same dialog.
        detail->saveSettings([handle, saveButton](bool ok) {
            if (saveButton)
                saveButton->setEnabled(true);
            if (ok)
                handle->close(true);
        });
    });
    return *handle;
}

} // namespace vantrel
