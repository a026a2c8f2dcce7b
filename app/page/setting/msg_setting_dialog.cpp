/*
 * Wraps a MessageSetting panel in a titled dialog and keeps a pointer to it for messageSetting().
 */
#include "page/setting/msg_setting_dialog.h"

#include "page/setting/message_setting.h"

namespace vantrel {

namespace {

CommonDialogOptions messageSettingDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 520;
    options.maxHeight = 600;
    options.title = QStringLiteral("消息设置");
    return options;
}

} // namespace

MsgSettingDialog::MsgSettingDialog(QWidget *parent) : MsgSettingDialog(new MessageSetting, parent, nullptr) {}

// The panel arrives ready made, so the base class and _panel get the same object.
MsgSettingDialog::MsgSettingDialog(MessageSetting *panel, QWidget *parent, const Body *)
    : CommonDialog(panel, messageSettingDialogOptions(), parent), _panel(panel)
{
    panel->setFixedSize(520, 330);
}

} // namespace vantrel
