#pragma once

#include "model/customer.h"
#include "model/customer_consume_record.h"
#include "model/customer_data_dic.h"
#include "model/customer_summary.h"
#include "model/source_customer.h"
#include "model/user_footprint.h"
#include "service/base_service.h"
#include "service/call_status.h"
#include "service/customer/customer_ext.h"
#include "service/customer/customer_search_dto.h"
#include "service/result.h"
#include "service/write.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace vantrel {

// The studio's customer register. Writes send JSON bodies (but `merge`,
// `clearNewUnenter` and the deletes, which send forms or queries); each is
// declared beside its method (write.h): the register's writes touch
// "customerUpdated" (with the customer's id where one customer changed),
// the dictionary's "customerDictUpdated", the visitors' "customerVisitorsUpdated";
// a create whose answer was lost is looked for in a fresh read before it is
// sent again, so a customer, entry or record is never made twice. This
// service shows no info bar of its own: the write runner tells the failures.
class CustomerService : public BaseService
{
public:
    // The number of all matching customers and one page of them.
    using SearchPage = std::pair<qint64, QList<Customer>>;
    using DataDicGroups = QMap<qint64, QList<CustomerDataDic>>;

    static constexpr qint64 pageSize = 50;

    void getList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context,
                 Done<QList<Customer>> done) const;
    void searchList(qint64 offset, const CustomerSearchDTO &criteria, QObject *context, Done<SearchPage> done) const;
    void getDetail(qint64 id, QObject *context, Done<std::optional<Customer>> done) const;
    void getSummary(QObject *context, Done<CustomerSummary> done) const;
    // Clears the "new visitors" badge.
    void clearNewUnenter(QObject *context, WriteDone<> done) const;

    // Dictionary entries by type (1 to 6); types without entries have no key.
    void getDataDicTypeGroup(QObject *context, Done<DataDicGroups> done) const;
    // Creates entries; an entry is told by its type and name.
    void createDataDic(const QList<CustomerDataDic> &entries, QObject *context,
                       WriteDone<QList<CustomerDataDic>> done) const;
    void updateDataDic(const CustomerDataDic &entry, QObject *context, WriteDone<CustomerDataDic> done) const;
    void deleteDataDic(qint64 id, QObject *context, WriteDone<> done) const;
    // The order of a drag, shown before its answer.
    void sortDataDics(const QList<qint64> &ids, QObject *context, WriteDone<> done) const;
    void useDataDics(qint64 type, const QList<CustomerDataDic> &entries, QObject *context, WriteDone<> done) const;
    void unuseDataDics(qint64 type, const QList<qint64> &ids, QObject *context, WriteDone<> done) const;

    // Registers a customer, told by its name and mobile number. A row of the
    // spreadsheet import also sends its mark.
    void createCustomer(const Customer &customer, QObject *context, WriteDone<Customer> done) const;
    void createCustomer(const CustomerExt &customer, QObject *context, WriteDone<Customer> done) const;
    // A row of the spreadsheet import: the import dialog shows its own
    // progress (and its "暂停导入") in place of the loading dialog.
    void createImportedCustomer(const Customer &customer, QObject *context, WriteDone<Customer> done) const;
    // The record's "id" names the customer.
    void updateCustomer(const Customer &customer, QObject *context, WriteDone<Customer> done) const;
    void updateCustomer(const CustomerExt &customer, QObject *context, WriteDone<Customer> done) const;
    void deleteCustomer(qint64 id, QObject *context, WriteDone<> done) const;
    // `srcId` is merged into `targetId`, which remains.
    void merge(qint64 srcId, qint64 targetId, QObject *context, WriteDone<> done) const;
    void getListForMerge(qint64 srcCustomerId, const QString &word, QObject *context,
                         Done<QList<Customer>> done) const;

    void getCustomerConsumeList(qint64 customerId, qint64 offset, QObject *context,
                                Done<QList<CustomerConsumeRecord>> done) const;
    // Records a consumption entered by hand.
    void createConsumeRecordManual(qint64 customerId, const CustomerConsumeRecord &record, QObject *context,
                                   WriteDone<CustomerConsumeRecord> done) const;
    void deleteConsumeRecordManual(qint64 customerId, qint64 id, QObject *context, WriteDone<> done) const;
    void getCustomerUserFootprintList(qint64 customerId, qint64 offset, QObject *context,
                                      Done<QList<UserFootprint>> done) const;

    void getSourceCustomerList(qint64 offset, QObject *context, Done<QList<SourceCustomer>> done) const;
    // Enters an unregistered visitor into the register.
    void enter(qint64 sourceCustomerId, QObject *context, WriteDone<Customer> done) const;
    void deleteSourceCustomer(qint64 id, QObject *context, WriteDone<> done) const;
    void batchDeleteSourceCustomer(const QSet<qint64> &ids, QObject *context, WriteDone<> done) const;

    // The backend's check of spreadsheet rows: one checked row each. It
    // changes nothing.
    void batchEnterPreCheck(const QList<CustomerExt> &rows, QObject *context,
                            Done<Result<QList<CustomerExt>>> done) const;
    void getExportEnterList(qint64 enterTimeBegin, qint64 enterTimeEnd, QObject *context,
                            Done<QList<Customer>> done) const;

    // Whether a customer read back holds what an update sent.
    static bool holdsSent(const Customer &read, const Json &sent);

    // Removes, in place and at every depth of nested maps and of maps inside
    // lists, every entry whose value is null. Emptied maps and lists stay.
    static void deleteNullFields(Json &map);
};

} // namespace vantrel
