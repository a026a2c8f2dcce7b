#pragma once

#include "platform/event_bus.h"
#include "model/json.h"
#include "model/project_order.h"
#include "model/reservation.h"
#include "service/call_status.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLayout;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

class MyDatePicker;

// The paged income table of the wallet's tabs: the withdrawal filter, the
// range of days, "导出Excel", the rows and the paging footer. Every load
// carries a generation; an answer of an older load is dropped. A money
// write that fails or goes unanswered reloads the page, so the rows show
// what the backend holds.
class WalletOrderPane : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;

    ~WalletOrderPane() override;

    void loadOrderList(qint64 pageNum);
    void refreshData();
    void toPrePage();
    void toNextPage();
    void changeStatusWithdraw(qint64 value);
    void changeStartTime(const std::optional<QDateTime> &day);
    void changeEndTime(const std::optional<QDateTime> &day);
    void exportExcel();

    qint64 pageNum() const { return _pageNum; }
    qint64 pageCount() const { return _pageCount; }
    qint64 statusWithdraw() const { return _statusWithdraw; }
    std::optional<qint64> startTime() const { return _startTime; }
    std::optional<qint64> endTime() const { return _endTime; }
    bool isLoading() const { return _loading; }
    int rowCount() const;
    QWidget *row(int i) const;
    QAbstractButton *button(int row, const QString &objectName) const;
    QStringList rowTexts(int row) const;
    QAbstractButton *preButton() const;
    QAbstractButton *nextButton() const;
    QString footerText() const;
    QLabel *emptyText() const { return _empty; }
    // The orders could not be read and none are shown.
    bool showsFailed() const;

    // Local midnight of the day; 23:59:59.999 of the day.
    static qint64 dayStart(const QDateTime &day);
    static qint64 dayEnd(const QDateTime &day);

protected:
    struct Columns
    {
        QStringList titles;
        QList<int> stretch;
        QString emptyText;
    };
    using PageDone = std::function<void(qint64 pageCount, const Json &list, const CallStatus &status)>;

    explicit WalletOrderPane(Columns columns, QWidget *parent = nullptr);
    // Call at the end of the derived constructor.
    void start();
    virtual void fetch(qint64 pageNum, qint64 size, PageDone done) = 0;
    // Takes the orders of a page; false (the orders held stay) when one of
    // them does not read.
    virtual bool takeList(const Json &list) = 0;
    virtual int listSize() const = 0;
    virtual QWidget *buildRow(int i) = 0;
    virtual void runExport() = 0;
    void redraw();
    const Columns &columns() const { return _columns; }
    // The filter parameters of a load or an export.
    std::optional<qint64> withdrawParam() const;

    static QLabel *cell(const QString &text, bool header = false);
    static QPushButton *actionButton(const QString &name, const QString &text, bool enabled, bool accent);
    // A row that reports a click outside its buttons.
    static QWidget *clickableRow(std::function<void()> onClick);

    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_filterBar();
    void _placeRing();

    Columns _columns;
    qint64 _pageNum = 0;
    qint64 _pageCount = 0;
    qint64 _statusWithdraw = -1;
    std::optional<qint64> _startTime;
    std::optional<qint64> _endTime;
    bool _loading = false;
    int _generation = 0;
    EventBus::ListenerId _refreshListener = 0;

    QComboBox *_combo = nullptr;
    MyDatePicker *_startPicker = nullptr;
    MyDatePicker *_endPicker = nullptr;
    QWidget *_ring = nullptr;
    QLayout *_header = nullptr;
    QLabel *_empty = nullptr;
    ReadFailedView *_failed = nullptr;
    CallStatus _loadStatus = CallStatus::done();
    // The page and filters of the orders held; none before a first answer.
    std::optional<QString> _shownQuery;
    QVBoxLayout *_rows = nullptr;
    QList<QWidget *> _rowWidgets;
    QPushButton *_pre = nullptr;
    QPushButton *_next = nullptr;
    QLabel *_footer = nullptr;
};

// "选片订单": the project orders with withdrawals and refunds.
class WalletProjectPane : public WalletOrderPane
{
    Q_OBJECT
public:
    explicit WalletProjectPane(QWidget *parent = nullptr);

    const QList<ProjectOrder> &orders() const { return _orders; }
    void showInfo(int row);
    void pressWithdraw(int row);
    void pressRefund(int row);
    void withdraw(const ProjectOrder &order, qint64 payWay);
    void refund(const ProjectOrder &order);

protected:
    void fetch(qint64 pageNum, qint64 size, PageDone done) override;
    bool takeList(const Json &list) override;
    int listSize() const override { return int(_orders.size()); }
    QWidget *buildRow(int i) override;
    void runExport() override;

private:
    QList<ProjectOrder> _orders;
};

// "预约订单": the reservations' payments with refunds.
class WalletReservationPane : public WalletOrderPane
{
    Q_OBJECT
public:
    explicit WalletReservationPane(QWidget *parent = nullptr);
    // The reservation's detail ("详情" of a row); set by the schedule's screens.
    static std::function<void(QWidget *context, const Reservation &reservation)> &detailScreen();

    const QList<Reservation> &reservations() const { return _reservations; }
    void showInfo(int row);
    void pressRefund(int row);
    void refund(const Reservation &reservation, bool force);

protected:
    void fetch(qint64 pageNum, qint64 size, PageDone done) override;
    bool takeList(const Json &list) override;
    int listSize() const override { return int(_reservations.size()); }
    QWidget *buildRow(int i) override;
    void runExport() override;

private:
    QList<Reservation> _reservations;
};

} // namespace vantrel
