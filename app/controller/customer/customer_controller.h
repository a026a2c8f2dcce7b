#pragma once

#include "model/customer.h"
#include "model/customer_data_dic.h"
#include "model/customer_summary.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/customer/customer_search_dto.h"
#include "service/customer/customer_search_sort_enum.h"
#include "service/write.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// One paged list of customers, 50 a page: the register's (untagged) or the
// search page's (isSearch, under searchTag). The first page keeps the
// backend's order; after a further page or an edit of the list the whole
// list is sorted locally by the sort keys of searchDTO. Every first-page
// read (reload, a sort change, a new search) starts a new generation: a
// page answered for an older one is dropped. An appended page skips the
// customers already held.
class CustomerController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;

    static constexpr int kPageSize = 50;
    static QString searchTag() { return QStringLiteral("customer_mark-search-pane"); }

    explicit CustomerController(bool isSearch = false, QObject *parent = nullptr);
    ~CustomerController() override;

    // The register's instance reads its first page at once; the search
    // instance reads nothing by itself.
    void onInit() override;
    void onClose() override;

    bool isSearch() const { return _isSearch; }
    CustomerSearchDTO &searchDTO() { return _searchDTO; }
    const CustomerSearchDTO &searchDTO() const { return _searchDTO; }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _isLoading; }
    // The latest page could not be read and no customers are held.
    bool hasFailed() const { return !_lastLoadStatus.ok() && _customers.isEmpty(); }
    const CallStatus &lastLoadStatus() const { return _lastLoadStatus; }
    // The number of matches the latest answered search reported (search
    // instance); none before a search answered.
    std::optional<qint64> total() const { return _total; }
    const QList<Customer> &customers() const { return _customers; }

    // One page at searchDTO.offset: the search when isSearch, else the list.
    void loadCustomerList(Finished done = {});
    void findCustomerList(Finished done = {});
    void searchCustomerList(Finished done = {});
    // The next page, then the local sort of the whole list.
    void loadMore(Finished done = {});
    // Fresh criteria (no sort, offset 0) and the first page.
    void reload(Finished done = {});
    // A sortable header was clicked: none -> -1 -> 1 -> none, then the
    // first page again with both sort keys.
    void toggleSort(CustomerSearchSortEnum column, Finished done = {});
    void sortCustomerList();

    void insertCustomerIntoList(Customer customer);
    void replaceCustomerFromList(const Customer &customer);
    void removeCustomerFromList(const Customer &customer);
    // The registered summary controller reloads its figures.
    void updateCustomerSummaryInfoByCustomer();
    // A customer changed elsewhere: the row is read again, and leaves the
    // list when the customer is no more. A customer the list does not hold
    // is left alone.
    void rereadCustomer(qint64 id);

    // The table's scroll position: at the bottom (value == maximum > 0)
    // with no page in flight, the next page is read.
    void scrolled(int value, int maximum);

    // The comparison of the local sort: count, then amount, then the most
    // recently updated first. Negative when a comes first.
    static qint64 compare(const Customer &a, const Customer &b, const CustomerSearchDTO &criteria);

signals:
    // Any change of the list, the flags or the criteria.
    void changed();

private:
    void _loadPage(Finished done);
    // "customerUpdated": one customer read again, or the list from its
    // first page (the criteria kept).
    void _customerUpdated(const QVariant &argument);

    bool _isSearch = false;
    CustomerSearchDTO _searchDTO;
    bool _hasMore = true;
    bool _isLoading = false;
    CallStatus _lastLoadStatus = CallStatus::done();
    std::optional<qint64> _total;
    QList<Customer> _customers;
    quint64 _generation = 0;
};

// The province, city and district names of "assets/city.txt" by code.
struct CustomerRegions
{
    QMap<QString, QString> provinces;                 // province code -> name
    QMap<QString, QMap<QString, QString>> cities;     // province code -> (city code -> name)
    QMap<QString, QMap<QString, QString>> districts;  // city code -> (district code -> name)

    // Lines of "code,…,name": 3 fields a province, 4 a city of the latest
    // province, 5 a district of the latest city; other lines are skipped.
    void read(const QString &text);
};

// The register's summary figures with the coming birthdays, the studio's
// customer dictionary by type and the region table.
class CustomerSummaryController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;
    using DataDicMap = QMap<qint64, QList<CustomerDataDic>>;

    // Ids up to this are the system's own dictionary entries.
    static constexpr qint64 kSystemIdMax = 10000;

    explicit CustomerSummaryController(QObject *parent = nullptr);
    ~CustomerSummaryController() override;

    // The registered instance, or nullptr.
    static CustomerSummaryController *to();

    // The summary, the dictionary, then the region table.
    void onInit() override;
    void onClose() override;

    const CustomerSummary &summary() const { return _summary; }
    // The summary could not be read and none was read before: its cards
    // show the failed state. (A failed reload keeps the figures shown.)
    bool summaryFailed() const { return !_summaryStatus.ok() && !_summaryRead; }
    // The figures have been read at least once.
    bool summaryRead() const { return _summaryRead; }
    const CallStatus &summaryStatus() const { return _summaryStatus; }
    // The lists are shared: the dictionary screens edit them in place.
    DataDicMap &customerDataDicMapType() { return _dataDics; }
    const DataDicMap &customerDataDicMapType() const { return _dataDics; }
    // How the last read of the dictionary ended.
    const CallStatus &dataDicStatus() const { return _dataDicStatus; }
    const CustomerRegions &regions() const { return _regions; }
    const QMap<QString, QString> &provinces() const { return _regions.provinces; }
    const QMap<QString, QMap<QString, QString>> &cities() const { return _regions.cities; }
    const QMap<QString, QMap<QString, QString>> &districts() const { return _regions.districts; }

    void reload(Finished done = {});
    void loadSummary(Finished done = {});
    void loadDataDicTypeMap(Finished done = {});
    // Reads the region table from `path` (the application's asset by default).
    void loadCities(const QString &path = {});
    static QString defaultCityPath();

    void sortDataDicTypeMap();
    void sortDataDicsBySortNoAndIndexForType(qint64 type);
    void sortDataDicsByIndex(qint64 type);
    void sortDataDicsBySortNo(qint64 type);

    QList<CustomerDataDic> filterDataDicsByTypeForManage(qint64 type) const;
    QList<CustomerDataDic> filterDataDicsByTypeForSelect(qint64 type) const;
    QList<CustomerDataDic> filterDataDicsByTypeForSaveCustomer(qint64 type) const;

    QList<CustomerDataDic> sourceChannelsForSelect() const { return filterDataDicsByTypeForSelect(1); }
    QList<CustomerDataDic> consumeTypesForSelect() const { return filterDataDicsByTypeForSelect(2); }
    QList<CustomerDataDic> tagsForSelect() const { return filterDataDicsByTypeForSelect(3); }
    QList<CustomerDataDic> vipLevelsForSelect() const { return filterDataDicsByTypeForSelect(6); }
    QList<CustomerDataDic> sourceChannelsForSaveCustomer() const { return filterDataDicsByTypeForSaveCustomer(1); }
    QList<CustomerDataDic> consumeTypesForSaveConsume() const { return filterDataDicsByTypeForSaveCustomer(2); }
    QList<CustomerDataDic> tagsForSaveCustomer() const { return filterDataDicsByTypeForSaveCustomer(3); }
    QList<CustomerDataDic> extFieldsForSaveCustomer() const { return filterDataDicsByTypeForSaveCustomer(4); }
    QList<CustomerDataDic> colorMarkesForSaveCustomer() const { return filterDataDicsByTypeForSaveCustomer(5); }
    QList<CustomerDataDic> vipLevelsForSaveCustomer() const { return filterDataDicsByTypeForSaveCustomer(6); }

    // True when the reminders hold the customer.
    bool isBirthday(qint64 customerId) const;
    // Clears the "new visitors" badge once the backend confirms; `done`
    // gets how the write ended.
    void clearNewUnenter(std::function<void(WriteEnding)> done = {});

    // Days from `today` to the next birthday on or after it (0: today); a
    // 29 February counts to 1 March in a common year.
    static qint64 daysUntilBirthday(qint64 birthdayMs, const QDate &today);
    // The countdown of the pane: the first reminded customer with a birthday.
    static std::optional<qint64> birthdayCountdown(const CustomerSummary &summary, const QDate &today);

signals:
    void changed();
    // The dictionary was read anew: the lists that show it read it again.
    void dataDicsRead();

private:
    CustomerSummary _summary;
    CallStatus _summaryStatus = CallStatus::done();
    bool _summaryRead = false;
    DataDicMap _dataDics;
    CallStatus _dataDicStatus = CallStatus::done();
    CustomerRegions _regions;
    quint64 _summaryGeneration = 0;
    quint64 _dataDicGeneration = 0;
};

} // namespace vantrel
