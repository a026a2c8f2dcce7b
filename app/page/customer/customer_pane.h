#pragma once

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QScrollArea;

namespace vantrel {

class CustomerTableWidget;

// The home page's "客资管理": the dictionary buttons, the summary cards,
// the birthday strip and the register's table, and the entry to every other
// customer screen. It finds the controllers the home page's row leased (or
// leases its own when shown alone) and keeps no state of its own.
class CustomerPane : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerPane(QWidget *parent = nullptr);
    ~CustomerPane() override;

    CustomerController *controller() const { return _controller; }
    CustomerSummaryController *summaryController() const { return _summary; }
    CustomerTableWidget *table() const { return _table; }

    // "刷新": the summary and the list again.
    void refresh();
    // The "未登记客户" card.
    void openVisitors();
    // The birthday strip: nothing without reminders.
    void openBirthdays();
    void openSearch();
    void openExport();

private:
    void _syncSummary();

    Lease<CustomerSummaryController> _summaryLease;
    Lease<CustomerController> _lease;
    QPointer<CustomerSummaryController> _summary;
    QPointer<CustomerController> _controller;
    QScrollArea *_scroll = nullptr;
    CustomerTableWidget *_table = nullptr;
    QWidget *_cards = nullptr;
    QWidget *_strip = nullptr;
};

} // namespace vantrel
