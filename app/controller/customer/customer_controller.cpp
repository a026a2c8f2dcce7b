/*
 * Keeps a paged list of customers, either the whole list or the results of a search, in step with
 * the backend and with customerUpdated events. Both kinds load through _loadPage, which replaces
 * the list at offset 0 and appends to it otherwise. Each first page raises _generation, so answers
 * to older requests no longer touch the list. Changes to single customers are made in place, after
 * which the list is sorted again if needed, the offset follows the number held and the summary is
 * reloaded.
 */
#include "controller/customer/customer_controller.h"

#include "platform/event_bus.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "widget/read_failed_view.h"

#include <QSet>

#include <algorithm>

namespace vantrel {

CustomerController::CustomerController(bool isSearch, QObject *parent) : Controller(parent), _isSearch(isSearch) {}

CustomerController::~CustomerController() = default;

void CustomerController::onInit()
{
    bus().on(Events::customerUpdated, [this](const QVariant &argument) { _customerUpdated(argument); }, this);
    // A search waits for its criteria, so only the plain list loads by itself.
    if (_searchDTO.offset == 0 && !_isSearch)
        loadCustomerList();
}

// An id above 0 rereads that one customer; an argument that is missing, not a number or 0 reloads
// from the first page. The filters and sorting in _searchDTO are kept, unlike in reload().
void CustomerController::_customerUpdated(const QVariant &argument)
{
    bool numeric = false;
    const qint64 id = argument.toLongLong(&numeric);
    if (argument.isValid() && numeric && id > 0) {
        rereadCustomer(id);
        return;
    }
    // The search shows nothing before its first search.
    if (_isSearch && _customers.isEmpty())
        return;
    _searchDTO.offset = 0;
    loadCustomerList();
}

void CustomerController::rereadCustomer(qint64 id)
{
    const bool held = std::any_of(_customers.cbegin(), _customers.cend(),
                                  [id](const Customer &customer) { return customer.id == id; });
    // A customer not in the list is not fetched or added, even if it might belong there.
    if (!held)
        return;
    CustomerService().getDetail(id, this, [this, id](std::optional<Customer> customer, const CallStatus &status) {
        if (status.ok() && customer) {
            replaceCustomerFromList(*customer);
        } else if (status.ok() || status.outcome == CallOutcome::Refused) {
            // "客户不存在": deleted or merged.
            Customer gone;
            // The id is enough, as removeCustomerFromList compares nothing else.
            gone.id = id;
            removeCustomerFromList(gone);
        }
        // A read that failed keeps the row as it was.
    });
}

void CustomerController::onClose()
{
    // Whatever is still in flight answers into nothing.
    ++_generation;
}

void CustomerController::loadCustomerList(Finished done)
{
    if (_isSearch)
        searchCustomerList(std::move(done));
    else
        findCustomerList(std::move(done));
}

void CustomerController::findCustomerList(Finished done)
{
    _loadPage(std::move(done));
}

void CustomerController::searchCustomerList(Finished done)
{
    _loadPage(std::move(done));
}

// Later pages carry the generation of the first page they extend. If the sort changes while page 2
// is on its way, the new first page raises the number and the old page 2 is dropped rather than
// appended to a differently sorted list.
void CustomerController::_loadPage(Finished done)
{
    const bool firstPage = _searchDTO.offset < 1;
    if (firstPage)
        ++_generation;
    const quint64 generation = _generation;
    _isLoading = true;
    emit changed();
    auto apply = [this, generation, firstPage, done](QList<Customer> page, std::optional<qint64> total,
                                                     const CallStatus &status) {
        if (generation == _generation && !status.ok()) {
            // The customers shown stay; the error bar tells.
            _lastLoadStatus = status;
            _isLoading = false;
            ReadFailedView::showErrorBar(status);
            emit changed();
        } else if (generation == _generation) {
            _lastLoadStatus = status;
            // Only a search brings a total; the plain list passes none and leaves the old value.
            if (total)
                _total = total;
            // Counted before the page is moved from and before repeats are dropped. A full page
            // with 3 customers already held still means there may be more.
            const qsizetype received = page.size();
            if (firstPage) {
                _customers = std::move(page);
            } else {
                // Rows can shift between two requests and come back on the next page, so ids
                // already held are skipped. Customers without an id cannot be compared and are
                // always appended.
                QSet<qint64> held;
                for (const Customer &customer : std::as_const(_customers))
                    if (customer.id)
                        held.insert(*customer.id);
                for (Customer &customer : page)
                    if (!customer.id || !held.contains(*customer.id))
                        _customers.append(std::move(customer));
            }
            // Counts what is held, not what was received: 20 held and a page of 20 with 2 repeats
            // gives 38, where the next page starts.
            _searchDTO.offset = _customers.size();
            _hasMore = received > kPageSize - 1;
            _isLoading = false;
            emit changed();
        }
        // Called for failed and dropped answers too, so done means the request has ended, not that
        // the list changed. A dropped answer leaves _isLoading alone, since a newer load may own
        // it.
        if (done)
            done();
    };
    const CustomerService service;
    if (_isSearch) {
        service.searchList(_searchDTO.offset, _searchDTO, this,
                           [apply](CustomerService::SearchPage page, const CallStatus &status) {
                               apply(std::move(page.second), page.first, status);
                           });
    } else {
        service.getList(_searchDTO.offset, _searchDTO, this,
                        [apply](QList<Customer> page, const CallStatus &status) {
                            apply(std::move(page), std::nullopt, status);
                        });
    }
}

void CustomerController::loadMore(Finished done)
{
    // Sorts the whole list, so the appended page falls into order with customers inserted or
    // replaced here.
    auto sortAfter = [this, done] {
        if (!_customers.isEmpty()) {
            sortCustomerList();
            emit changed();
        }
        if (done)
            done();
    };
    // The offset is the number held, so this is never a first page unless
    // the list is empty.
    loadCustomerList(sortAfter);
}

void CustomerController::reload(Finished done)
{
    _searchDTO = CustomerSearchDTO();
    loadCustomerList(std::move(done));
}

void CustomerController::toggleSort(CustomerSearchSortEnum column, Finished done)
{
    const std::optional<qint64> present =
        column == CustomerSearchSortEnum::countSort ? _searchDTO.countSort : _searchDTO.amountSort;
    // Steps from unsorted to -1 (largest first), then 1 (smallest first), then back to unsorted.
    std::optional<qint64> next;
    if (!present)
        next = -1;
    else if (*present == -1)
        next = 1;
    _searchDTO.offset = 0;
    setVal(column, _searchDTO, next);
    loadCustomerList(std::move(done));
}

// A negative result puts a first. With countSort -1 and counts of 5 for a and 3 for b, 3 - 5 = -2,
// so a leads. Ties go to the amount if it is sorted, then to the later update time, where a
// missing time counts as 0.
qint64 CustomerController::compare(const Customer &a, const Customer &b, const CustomerSearchDTO &criteria)
{
    qint64 order = 0;
    if (criteria.countSort == 1)
        order = a.countSummary - b.countSummary;
    else if (criteria.countSort == -1)
        order = b.countSummary - a.countSummary;
    if (order == 0) {
        if (criteria.amountSort == 1)
            order = a.amountSummary - b.amountSummary;
        else if (criteria.amountSort == -1)
            order = b.amountSummary - a.amountSummary;
    }
    if (order == 0)
        order = b.updateTime.value_or(0) - a.updateTime.value_or(0);
    return order;
}

void CustomerController::sortCustomerList()
{
    const CustomerSearchDTO criteria = _searchDTO;
    // Stable, so customers that compare equal keep their order and do not jump about when the list
    // is sorted again.
    std::stable_sort(_customers.begin(), _customers.end(),
                     [&criteria](const Customer &a, const Customer &b) { return compare(a, b, criteria) < 0; });
}

void CustomerController::insertCustomerIntoList(Customer customer)
{
    customer.status = 1;
    _customers.append(std::move(customer));
    _searchDTO.offset = _customers.size();
    sortCustomerList();
    emit changed();
    updateCustomerSummaryInfoByCustomer();
}

void CustomerController::replaceCustomerFromList(const Customer &customer)
{
    for (Customer &held : _customers) {
        // The test for an id is needed because two absent ids compare equal and would match the
        // wrong customer.
        if (held.id && held.id == customer.id) {
            held = customer;
            sortCustomerList();
            emit changed();
            updateCustomerSummaryInfoByCustomer();
            // The loop must end here: sorting has moved the rows under it.
            return;
        }
    }
}

void CustomerController::removeCustomerFromList(const Customer &customer)
{
    for (qsizetype i = 0; i < _customers.size(); ++i) {
        if (_customers.at(i).id && _customers.at(i).id == customer.id) {
            _customers.removeAt(i);
            // Keeps the next page from skipping a customer: with 40 held and one deleted, those
            // after it move up by one, so the next page starts at 39.
            _searchDTO.offset = _customers.size();
            emit changed();
            updateCustomerSummaryInfoByCustomer();
            return;
        }
    }
}

void CustomerController::updateCustomerSummaryInfoByCustomer()
{
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        summary->loadSummary();
}

void CustomerController::scrolled(int value, int maximum)
{
    // A list that fits without scrolling stays at 0 and does not load from here. The loading test
    // stops repeated scroll events at the bottom from asking for the same page twice.
    if (value > 0 && value >= maximum && !_isLoading)
        loadMore();
}

} // namespace vantrel
