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

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

namespace vantrel {

// The studio's customer register. Writes send JSON bodies (but `merge` and
// `clearNewUnenter`, which send forms) and mostly hand the whole Result to
// the calling controller, which shows its own texts; this service shows no
// info bar.
//
// The writes marked "once" are never sent a second time after a time-out:
// they answer "-1" at the first one, so a customer, entry or record is never
// made twice by a repeat.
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
    // The backend's "succeed", whatever the code.
    void clearNewUnenter(QObject *context, Done<std::optional<bool>> done) const;

    // Dictionary entries by type (1 to 6); types without entries have no key.
    void getDataDicTypeGroup(QObject *context, Done<DataDicGroups> done) const;
    // Once: creates entries.
    void createDataDic(const QList<CustomerDataDic> &entries, QObject *context,
                       Done<Result<QList<CustomerDataDic>>> done) const;
    // Once.
    void updateDataDic(const CustomerDataDic &entry, QObject *context, Done<Result<CustomerDataDic>> done) const;
    void deleteDataDic(qint64 id, QObject *context, Done<Result<bool>> done) const;
    void sortDataDics(const QList<qint64> &ids, QObject *context, Done<Result<bool>> done) const;
    void useDataDics(qint64 type, const QList<CustomerDataDic> &entries, QObject *context,
                     Done<Result<bool>> done) const;
    void unuseDataDics(qint64 type, const QList<qint64> &ids, QObject *context, Done<Result<bool>> done) const;

    // Once: registers a customer. A row of the spreadsheet import also sends its mark.
    void createCustomer(const Customer &customer, QObject *context, Done<Result<Customer>> done) const;
    void createCustomer(const CustomerExt &customer, QObject *context, Done<Result<Customer>> done) const;
    // Once. The record's "id" names the customer.
    void updateCustomer(const Customer &customer, QObject *context, Done<Result<Customer>> done) const;
    void updateCustomer(const CustomerExt &customer, QObject *context, Done<Result<Customer>> done) const;
    // Once.
    void deleteCustomer(qint64 id, QObject *context, Done<Result<bool>> done) const;
    // Once: `srcId` is merged into `targetId`, which remains.
    void merge(qint64 srcId, qint64 targetId, QObject *context, Done<Result<bool>> done) const;
    void getListForMerge(qint64 srcCustomerId, const QString &word, QObject *context,
                         Done<QList<Customer>> done) const;

    void getCustomerConsumeList(qint64 customerId, qint64 offset, QObject *context,
                                Done<QList<CustomerConsumeRecord>> done) const;
    // Once: records a consumption entered by hand.
    void createConsumeRecordManual(qint64 customerId, const CustomerConsumeRecord &record, QObject *context,
                                   Done<Result<CustomerConsumeRecord>> done) const;
    // Once.
    void deleteConsumeRecordManual(qint64 customerId, qint64 id, QObject *context, Done<Result<bool>> done) const;
    void getCustomerUserFootprintList(qint64 customerId, qint64 offset, QObject *context,
                                      Done<QList<UserFootprint>> done) const;

    void getSourceCustomerList(qint64 offset, QObject *context, Done<QList<SourceCustomer>> done) const;
    // Once: enters an unregistered visitor into the register.
    void enter(qint64 sourceCustomerId, QObject *context, Done<Result<Customer>> done) const;
    // Once.
    void deleteSourceCustomer(qint64 id, QObject *context, Done<Result<bool>> done) const;
    // Once.
    void batchDeleteSourceCustomer(const QSet<qint64> &ids, QObject *context, Done<Result<bool>> done) const;

    // The backend's check of spreadsheet rows: one checked row each.
    void batchEnterPreCheck(const QList<CustomerExt> &rows, QObject *context,
                            Done<Result<QList<CustomerExt>>> done) const;
    void getExportEnterList(qint64 enterTimeBegin, qint64 enterTimeEnd, QObject *context,
                            Done<QList<Customer>> done) const;

    // Removes, in place and at every depth of nested maps and of maps inside
    // lists, every entry whose value is null. Emptied maps and lists stay.
    static void deleteNullFields(Json &map);
};

} // namespace vantrel
