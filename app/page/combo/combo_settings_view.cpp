#include "page/combo/combo_settings_view.h"

#include "controller/combo/combo_detail_controller.h"
#include "platform/registry.h"

namespace vantrel {

ComboSettingsView::ComboSettingsView(qint64 comboId, QWidget *parent) : QWidget(parent), _comboId(comboId)
{
    setObjectName(QStringLiteral("comboSettingsView"));
}

ComboSettingsView::~ComboSettingsView() = default;

ComboDetailController *ComboSettingsView::controller() const
{
    return Registry::shared().find<ComboDetailController>(Registry::tagFor(QString::number(_comboId)));
}

void ComboSettingsView::setExpanded(bool expanded)
{
    _expanded = expanded;
}

} // namespace vantrel
