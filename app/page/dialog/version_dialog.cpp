/*
 * Passes the parent on to QWidget and adds no child widgets.
 */
#include "page/dialog/version_dialog.h"

namespace vantrel {

VersionDialog::VersionDialog(QWidget *parent)
    : QWidget(parent)
{
}

VersionDialog::~VersionDialog() = default;

} // namespace vantrel
