#include "page/combo/combo_phone_view.h"

#include "controller/combo/combo_detail_controller.h"
#include "platform/registry.h"

namespace vantrel {

ComboPhoneView::ComboPhoneView(qint64 comboId, QWidget *parent) : QWidget(parent), _comboId(comboId)
{
    setObjectName(QStringLiteral("comboPhoneView"));
}

ComboPhoneView::~ComboPhoneView() = default;

ComboDetailController *ComboPhoneView::controller() const
{
    return Registry::shared().find<ComboDetailController>(Registry::tagFor(QString::number(_comboId)));
}

void ComboPhoneView::setExpanded(bool expanded)
{
    _expanded = expanded;
}

} // namespace vantrel
