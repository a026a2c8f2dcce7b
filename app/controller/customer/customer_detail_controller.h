#pragma once

#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/user_footprint.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/result.h"
#include "service/write.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

class QDateTime;

namespace vantrel {

class CustomerController;

// The state of one customer detail page: the customer, its plan counts and
// its consumption and footprint lists, 20 a page. Each page leases its own
// (under a tag of its own), and hands it to the dialogs it opens, so two
// detail pages never share one. Changes reach the register through the
// CustomerController of the list that opened the page.
class CustomerDetailController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    enum class FootprintStatus { loading, empty, success };

    // The redraw names.
    static QString baseName() { return QStringLiteral("customer_detail"); }
    static QString consumeListName() { return QStringLiteral("customer_detail:consume-list"); }
    static QString planName() { return QStringLiteral("customer_detail:plan"); }
    static QString footprintName() { return QStringLiteral("customer_detail:footprint"); }

    // `tag`: the tag of the list's CustomerController ("" the register's).
    CustomerDetailController(QString tag, Customer customer, QObject *parent = nullptr);
    ~CustomerDetailController() override;

    // A tag no other page uses, for the page's lease.
    static QString nextLeaseTag();

    // Finds the list's controller, then loadAll.
    void onInit() override;

    const QString &tag() const { return _tag; }
    CustomerController *customerController() const { return _customerController; }
    const Customer &srcCustomer() const { return _srcCustomer; }
    const std::optional<QList<CustomerConsumeRecord>> &consumeList() const { return _consumeList; }
    qint64 consumeOffset() const { return _consumeOffset; }
    bool consumeHasMore() const { return _consumeHasMore; }
    bool consumeLoading() const { return _consumeLoading; }
    // The payment records could not be read and none are held.
    bool consumeFailed() const { return !_consumeStatus.ok() && (!_consumeList || _consumeList->isEmpty()); }
    const CallStatus &consumeStatus() const { return _consumeStatus; }
    const QList<UserFootprint> &footprintList() const { return _footprintList; }
    qint64 footprintOffset() const { return _footprintOffset; }
    bool footprintHasMore() const { return _footprintHasMore; }
    bool footprintLoading() const { return _footprintLoading; }
    FootprintStatus footprintStatus() const { return _footprintStatus; }
    // A read of the footprints failed with nothing of them shown.
    bool footprintFailed() const { return !_footprintCall.ok() && _footprintList.isEmpty(); }
    const CallStatus &footprintCall() const { return _footprintCall; }
    qint64 total() const { return _total; }
    qint64 totalToday() const { return _totalToday; }
    // Whether the plan card shows (and the counts are read).
    static bool maySeePlans();

    // The four reads at once; reload starts both lists over first.
    void loadAll();
    void reload();
    // Reads the customer's record. One that fails keeps the record shown;
    // with none read yet the page shows the failure (detailFailed), not the
    // list's row as if it were the record.
    void loadCustomerDetail();
    bool detailFailed() const { return !_detailStatus.ok() && !_detailRead; }
    const CallStatus &detailStatus() const { return _detailStatus; }
    void replaceCustomer(const Customer &customer);
    void loadPlanCount();
    void loadConsumeList();
    void loadMoreConsumeList() { loadConsumeList(); }
    void loadUserFootPrintList();

    // The writes, through the write runner (the wait, the failure bars, the
    // fresh read after a lost answer, no twin of a record whose answer was
    // lost); every ending that reached the backend has the page and the
    // register read the customer again ("customerUpdated"). `done` gets the
    // ending while this controller lives.
    using ConsumeSaved = std::function<void(const Written<CustomerConsumeRecord> &written)>;
    void createConsumeRecord(const CustomerConsumeRecord &record, ConsumeSaved done);
    void deleteConsumeRecord(qint64 customerId, qint64 recordId, std::function<void(WriteEnding)> done);
    void deleteCustomer(std::function<void(WriteEnding)> done);
    // After a write the customer is read again for its totals.
    void insertConsumeRecordIntoList(const CustomerConsumeRecord &record);
    void removeConsumeRecordFromList(const CustomerConsumeRecord &record);
    // A deleted customer leaves the opening list (when there is one).
    void removeFromList();

    // The texts of the page.
    static QString consumeTimeText(qint64 ms);
    static QString footprintTimeText(qint64 ms);
    // "通过  摄影师  分享", "通过  " (the sharer's avatar and name follow) or "".
    static QString footprintPrefix(const UserFootprint &footprint);
    // "访问了你的" for types up to 5, the kind, and "《title》".
    static QString footprintAction(const UserFootprint &footprint);
    // The whole line, the sharer's name in place of the avatar.
    static QString footprintLine(const UserFootprint &footprint);

signals:
    // One of the redraw names.
    void changed(const QString &name);

private:
    // The customer changed elsewhere, or one of its records: read again.
    void _customerUpdated(const QVariant &argument);

    QString _tag;
    QPointer<CustomerController> _customerController;
    Customer _srcCustomer;
    std::optional<QList<CustomerConsumeRecord>> _consumeList;
    qint64 _consumeOffset = 0;
    bool _consumeHasMore = false;
    bool _consumeLoading = false;
    CallStatus _consumeStatus = CallStatus::done();
    QList<UserFootprint> _footprintList;
    qint64 _footprintOffset = 0;
    bool _footprintHasMore = false;
    bool _footprintLoading = false;
    FootprintStatus _footprintStatus = FootprintStatus::loading;
    CallStatus _footprintCall = CallStatus::done();
    qint64 _total = 0;
    qint64 _totalToday = 0;
    bool _detailRead = false;
    CallStatus _detailStatus = CallStatus::done();
    // A read answered after a newer one of its kind was started is dropped.
    quint64 _detailGeneration = 0;
    quint64 _consumeGeneration = 0;
    quint64 _footprintGeneration = 0;
    quint64 _planGeneration = 0;
};

// The one form of "添加消费记录", kept between openings: the values typed,
// the checks and how a picked date or time changes the stored moment.
class CustomerConsumeForm
{
public:
    // The largest amount accepted, in cents.
    static constexpr qint64 kMaxCents = 214847667;

    // The record every opening shows and edits.
    static CustomerConsumeRecord &record();
    static void reset() { record().reset(); }

    // Yuan typed as decimal text to whole cents, a fraction of a cent
    // dropped ("1.005" 100); a text that is no number gives 0.
    static qint64 centsOf(const QString &text);
    // The box's text: an empty text leaves no amount.
    static void setAmountText(const QString &text);
    // The field messages, "" when the value passes.
    static QString titleMessage(const std::optional<QString> &title);
    static QString amountMessage(const std::optional<QString> &text);
    // A picked date keeps the stored time of day; a picked time keeps the
    // stored day (today when there is none) and, when stored, its seconds.
    static qint64 withDate(const std::optional<qint64> &stored, const QDateTime &picked);
    static qint64 withTime(const std::optional<qint64> &stored, const QDateTime &picked, const QDate &today);
    // A time and a type are chosen.
    static bool isComplete(const CustomerConsumeRecord &record);
    // Picks the type and its name from the offered types.
    static void chooseType(qint64 id, const QList<CustomerDataDic> &types);
};

} // namespace vantrel
