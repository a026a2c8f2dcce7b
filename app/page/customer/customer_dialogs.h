#pragma once

#include "controller/customer/customer_source_customer_controller.h"
#include "platform/registry.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QCheckBox;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

class MyDatePicker;

// "导出Excel": the registration period and "导出", which fetches the
// customers registered in it and writes them to a workbook.
class ExportCustomerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ExportCustomerDialog(QWidget *parent = nullptr);
    // Opens it in a dialog frame over the context.
    static void open(QWidget *context);

    // The picked days: the start at 00:00:00, the end at 23:59:59.
    void setStart(const QDate &day);
    void setEnd(const QDate &day);
    std::optional<QDateTime> start() const { return _start; }
    std::optional<QDateTime> end() const { return _end; }
    // "导出": the checks, then the fetch and the workbook.
    void exportNow();

private:
    std::optional<QDateTime> _start;
    std::optional<QDateTime> _end;
    MyDatePicker *_startPicker = nullptr;
    MyDatePicker *_endPicker = nullptr;
};

// "生日提醒": the reminded customers' current records.
class CustomerBirthdayDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerBirthdayDialog(QList<qint64> ids, QWidget *parent = nullptr);
    // `closed` runs once the dialog has gone.
    static void open(QWidget *context, QList<qint64> ids, std::function<void()> closed);

    const QList<Customer> &customers() const { return _customers; }
    void loadAll(std::function<void()> done = {});
    // The read failed (or carried a customer that does not read) and no
    // rows are shown: the failed state with "重新加载".
    bool showsFailed() const;

signals:
    void detailRequested(const Customer &customer);

private:
    void _rebuildRows();

    QList<qint64> _ids;
    QList<Customer> _customers;
    QVBoxLayout *_rows = nullptr;
    ReadFailedView *_failed = nullptr;
    bool _loadFailed = false;
    // What the rows show, one text per customer (see _rebuildRows).
    QStringList _rowsShown;
};

// "未登记客户（n）": the visitors in pages with their ticks, "登记",
// "删除" and "批量删除".
class CustomerSourceCustomerDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerSourceCustomerDialog(QWidget *parent = nullptr);
    ~CustomerSourceCustomerDialog() override;
    static void open(QWidget *context);
    // The "更新时间" text.
    static QString timeText(qint64 lastActionTimeMs);

    CustomerSourceCustomerController *controller() const { return _controller; }
    QString headingText() const;
    QPushButton *batchDeleteButton() const { return _batchDelete; }
    QPushButton *loadMoreButton() const { return _more; }
    QCheckBox *allBox() const { return _all; }
    ReadFailedView *failedView() const { return _failed; }
    QLabel *emptyText() const { return _emptyText; }

    // The row actions with their confirmations.
    void confirmEnter(const SourceCustomer &visitor);
    void confirmDelete(const SourceCustomer &visitor);
    void confirmBatchDelete();

private:
    void _sync();
    void _rebuildVisitorRows(const QList<SourceCustomer> &visitors);

    Lease<CustomerSourceCustomerController> _lease;
    QPointer<CustomerSourceCustomerController> _controller;
    QLabel *_heading = nullptr;
    QVBoxLayout *_rows = nullptr;
    QWidget *_rowsHost = nullptr;
    QLabel *_emptyText = nullptr;
    ReadFailedView *_failed = nullptr;
    QLabel *_endNote = nullptr;
    QPushButton *_more = nullptr;
    QWidget *_bottom = nullptr;
    QCheckBox *_all = nullptr;
    QPushButton *_batchDelete = nullptr;
    // What the rows show (see _sync), and their ticks in order.
    QStringList _rowsShown;
    QList<QCheckBox *> _ticks;
};

} // namespace vantrel
