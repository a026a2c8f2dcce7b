#include "page/customer/customer_pane.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vantrel {

CustomerPane::CustomerPane(QWidget *parent) : QWidget(parent)
{
    Registry &registry = Registry::shared();
    _summary = registry.findOrLease(_summaryLease, {});
    _controller = registry.findOrLease(_lease, {});
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("客资管理"), this));
    layout->addStretch();
}

CustomerPane::~CustomerPane() = default;

void CustomerPane::refresh()
{
    if (_summary)
        _summary->reload();
    if (_controller)
        _controller->reload();
}

void CustomerPane::openVisitors() {}
void CustomerPane::openBirthdays() {}
void CustomerPane::openSearch() {}
void CustomerPane::openExport() {}
void CustomerPane::_syncSummary() {}

} // namespace vantrel
