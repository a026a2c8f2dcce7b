#pragma once

#include "widget/common_dialog.h"

namespace vantrel {

class MessageSetting;

// The message settings on their own, opened from a reminder notice: the
// same reminder switch as the settings dialog's message tab.
class MsgSettingDialog : public CommonDialog
{
    Q_OBJECT
public:
    explicit MsgSettingDialog(QWidget *parent = nullptr);

    MessageSetting *messageSetting() const { return _panel; }

private:
    struct Body;
    MsgSettingDialog(MessageSetting *panel, QWidget *parent, const Body *);

    MessageSetting *_panel;
};

} // namespace vantrel
