#pragma once

#include "model/reservation.h"
#include "page/schedule/plan_list_dialogs.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QDateTime>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;

// Accepting and rejecting a booking: "viewReservation" needed, one request
// per booking at a time (its buttons stay disabled until the answer).
// After an accept the plan editor follows for a member with "managePlan";
// "reservationHandled" and the bar come once it closed.
class ReservationHandling
{
public:
    static bool isBusy(qint64 id);
    // The confirmations as they read: title and content.
    static std::pair<QString, QString> rejectQuestion(qint64 payStatus);
    // Confirms, then handles. `confirmed` runs once the request is on its
    // way (the detail closes itself, a list disables the buttons); the
    // write waits behind the loading dialog meanwhile. `editorContext`
    // returns where the plan editor opens, none for no editor. `done` gets
    // whether the backend holds it handled.
    static void accept(QWidget *context, const Reservation &reservation, std::function<void()> confirmed,
                       std::function<QWidget *()> editorContext, std::function<void(bool)> done = {});
    static void reject(QWidget *context, const Reservation &reservation, std::function<void()> confirmed,
                       std::function<void(bool)> done = {});
    // Sends the handle once and runs the success steps.
    static void send(qint64 id, qint64 status, std::function<QWidget *()> editorContext,
                     std::function<void(bool)> done);
    // The clipboard text of a booking: 客户姓名, 联系电话, 套系, 服务时间, 备注.
    static QString copyText(const Reservation &reservation);
};

// The bookings: a status filter, a search by name or phone, tiles or list
// rows, paging at the end of the scrolling, and the actions of each booking.
class ReservationListView : public QWidget
{
    Q_OBJECT
public:
    explicit ReservationListView(std::optional<qint64> status, bool isPane, QWidget *parent = nullptr);

    static constexpr int kPageSize = 20;
    const QList<Reservation> &reservations() const { return _reads.items; }
    bool isLoading() const { return _reads.loading; }
    bool isLoadingMore() const { return _reads.loadingMore; }
    qint64 status() const { return _status; }
    int viewMode() const { return _viewMode; }
    // The empty list's line; none while loading or after a failed read.
    QString emptyText() const;
    // The list could not be read and nothing is shown.
    bool showsFailed() const;
    static QString emptyTextFor(qint64 status);
    // The action buttons a booking offers, in order.
    static QStringList actionsOf(const Reservation &reservation);
    // floor((width - 100) / 370) tile columns.
    static int tileColumns(int windowWidth);

    void loadData();
    // Reads again every row held, keeping the place scrolled to (after a
    // write, or "刷新").
    void reload();
    void loadMore();
    void refreshItem(qint64 id);
    void setStatus(qint64 status);
    void setSearchType(int type);
    void setKeyword(const QString &text);
    void toggleMode();
    // "Excel": needs "exportExcel".
    void openExport();
    void accept(const Reservation &reservation);
    void reject(const Reservation &reservation);
    void refund(const Reservation &reservation);
    void createPlan(const Reservation &reservation);
    void openDetail(const Reservation &reservation);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _placeRing();
    void _loadFirst(int limit);
    QString _filterKey() const;
    void _rebuild();
    QWidget *_tile(const Reservation &r);
    QWidget *_row(const Reservation &r);
    QList<QPushButton *> _actions(const Reservation &r);

    qint64 _status = 99;
    int _searchType = 1;
    QString _keyword;
    PagedReads<Reservation> _reads;
    int _viewMode = 2;
    bool _isPane = false;
    QPushButton *_modeButton = nullptr;
    QLayout *_toolRow = nullptr;
    QScrollArea *_scroll = nullptr;
    QWidget *_emptyArea = nullptr;
    QLabel *_empty = nullptr;
    QWidget *_ring = nullptr;
    ReadFailedView *_failed = nullptr;
    // The filters of the reservations held; none before a first page answered.
};

// The home page's "预约管理".
class ReservationPane : public QWidget
{
    Q_OBJECT
public:
    explicit ReservationPane(QWidget *parent = nullptr);
    ReservationListView *view() const { return _view; }

private:
    ReservationListView *_view = nullptr;
};

// "预约订单": the list in a dialog nearly as large as the window.
class ReservationListDialog
{
public:
    static DialogHandle open(QWidget *context, std::optional<qint64> status = std::nullopt);
};

// "预约详情".
class ReservationDetailDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ReservationDetailDialog(const Reservation &reservation, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Reservation &reservation);

    const Reservation &reservation() const { return _reservation; }
    // The price line of the package card: the variant's, else "价格面议",
    // else the package's.
    static QString priceText(const Reservation &reservation);
    // "（周三）2024-05-01 10:00 - 11:00", or "暂不确定时间".
    static QString serviceText(const Reservation &reservation);
    // The label and value rows as "label|value", and the buttons.
    QStringList rows() const;
    QStringList buttons() const;
    void copyInfo();
    void accept();
    void reject();
    void openCombo();
    void openPlan();

private:
    void _rebuild();
    void _close();
    Reservation _reservation;
    QVBoxLayout *_column = nullptr;
};

// "导出Excel": the bookings of a period, of one status or all.
class ExportReservationDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ExportReservationDialog(QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context);

    // The first failed check's message, "" when the export may run.
    static QString check(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end,
                         const QDateTime &now);
    void setStatus(qint64 status) { _status = status; }
    void pickStart(const QDate &day);
    void pickEnd(const QDate &day);
    std::optional<QDateTime> start() const { return _start; }
    std::optional<QDateTime> end() const { return _end; }
    // "导出".
    void exportNow();

private:
    qint64 _status = 99;
    std::optional<QDateTime> _start;
    std::optional<QDateTime> _end;
};

} // namespace vantrel
