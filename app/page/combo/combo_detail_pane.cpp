#include "page/combo/combo_detail_pane.h"

#include "page/combo/combo_phone_view.h"
#include "page/combo/combo_settings_view.h"

#include <QHBoxLayout>

namespace vantrel {

ComboDetailPane::ComboDetailPane(qint64 comboId, QWidget *parent) : QWidget(parent), _comboId(comboId)
{
    setObjectName(QStringLiteral("comboDetailPane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _phone = new ComboPhoneView(comboId);
    _settings = new ComboSettingsView(comboId);
    row->addWidget(_phone);
    row->addWidget(_settings);
    _listener = bus().on(Events::comboExpandChanged, [this](const QVariant &) {
        _expanded = !_expanded;
        _layout();
    }, this);
    _layout();
}

ComboDetailPane::~ComboDetailPane()
{
    bus().off(_listener);
}

void ComboDetailPane::_layout()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    _phone->setExpanded(_expanded);
    _settings->setExpanded(_expanded);
    if (_expanded) {
        _phone->setMinimumWidth(0);
        _phone->setMaximumWidth(QWIDGETSIZE_MAX);
        _settings->setFixedWidth(630);
        row->setStretch(0, 1);
        row->setStretch(1, 0);
    } else {
        _phone->setFixedWidth(ComboPhoneView::narrowWidth);
        _settings->setMinimumWidth(0);
        _settings->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setStretch(0, 0);
        row->setStretch(1, 1);
    }
}

} // namespace vantrel
