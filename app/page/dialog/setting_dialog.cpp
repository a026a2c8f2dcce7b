/*
 * Passes the parent on to QWidget and adds no child widgets.
 */
#include "page/dialog/setting_dialog.h"

namespace vantrel {

SettingDialog::SettingDialog(QWidget *parent)
    : QWidget(parent)
{
}

SettingDialog::~SettingDialog() = default;

} // namespace vantrel
