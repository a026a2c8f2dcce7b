/*
 * Pages through the unregistered visitors and keeps the ticks and the list in step with deletes
 * and registrations. Opening subscribes to the visitors' event and reads the first page; each
 * later page is asked for at the number of rows already held. When a write is carried out, its
 * visitors are taken out locally at once, while the event starts a fresh read from the first page.
 * A generation number makes answers from before such a reread, or from before closing, leave the
 * state alone.
 */
#include "controller/customer/customer_source_customer_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "platform/event_bus.h"
#include "widget/read_failed_view.h"

namespace vantrel {

CustomerSourceCustomerController::CustomerSourceCustomerController(QObject *parent) : Controller(parent) {}

CustomerSourceCustomerController::~CustomerSourceCustomerController() = default;

void CustomerSourceCustomerController::onInit()
{
    bus().on(Events::customerVisitorsUpdated, [this](const QVariant &) { _reread(); }, this);
    loadSourceCustomerList();
}

void CustomerSourceCustomerController::onClose()
{
    // An answer that arrives after closing no longer matches and changes nothing, though its done
    // callback still runs.
    ++_generation;
}

void CustomerSourceCustomerController::loadSourceCustomerList(Finished done)
{
    // Both values are fixed at the time of asking: the generation tells whether the answer still
    // counts, the offset whether it replaces the list (0) or extends it.
    const quint64 generation = _generation;
    const qint64 offset = _offset;
    _isLoading = true;
    emit changed();
    CustomerService().getSourceCustomerList(
        offset, this, [this, generation, offset, done](QList<SourceCustomer> page, const CallStatus &status) {
            if (generation == _generation && !status.ok()) {
                // The visitors shown stay; the bar tells.
                ReadFailedView::showErrorBar(status);
                _lastLoadStatus = status;
                _isLoading = false;
                emit changed();
            } else if (generation == _generation) {
                _lastLoadStatus = status;
                _read = true;
                if (offset == 0)
                    _sourceCustomers = page;
                else
                    _sourceCustomers.append(page);
                _offset = _sourceCustomers.size();
                // A full page is taken to mean that more may follow: 50 rows give true, 49 give
                // false. With exactly 50 visitors in all, one further read returns an empty page
                // and ends the paging.
                _hasMore = page.size() >= kPageSize;
                _isLoading = false;
                emit changed();
            }
            if (done)
                done();
        });
}

void CustomerSourceCustomerController::loadMoreSourceCustomerList(Finished done)
{
    loadSourceCustomerList(std::move(done));
}

void CustomerSourceCustomerController::removeSourceCustomerFromList(const QSet<qint64> &ids)
{
    _sourceCustomers.removeIf([&ids](const SourceCustomer &visitor) { return visitor.id && ids.contains(*visitor.id); });
    // The next page must start after the rows still held: with 100 held and 3 removed it is asked
    // for at 97, as the backend's later rows have moved up too.
    _offset = _sourceCustomers.size();
    for (qint64 id : ids)
        _selectedIds.remove(id);
    emit changed();
    // The summary controller may not be registered, in which case no figures are reloaded.
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        summary->loadSummary();
}

void CustomerSourceCustomerController::toggleSelected(const SourceCustomer &visitor)
{
    if (!visitor.id)
        return;
    if (!_selectedIds.remove(*visitor.id))
        _selectedIds.insert(*visitor.id);
    emit changed();
}

Qt::CheckState CustomerSourceCustomerController::allState() const
{
    // Without this early answer an empty list would compare 0 with 0 and show as fully ticked.
    if (_selectedIds.isEmpty())
        return Qt::Unchecked;
    qsizetype selectable = 0;
    for (const SourceCustomer &visitor : _sourceCustomers)
        if (visitor.id)
            ++selectable;
    return _selectedIds.size() >= selectable ? Qt::Checked : Qt::PartiallyChecked;
}

void CustomerSourceCustomerController::toggleAll()
{
    // A partly ticked list becomes fully ticked; only a full one is cleared.
    if (allState() == Qt::Checked) {
        _selectedIds.clear();
    } else {
        for (const SourceCustomer &visitor : _sourceCustomers)
            if (visitor.id)
                _selectedIds.insert(*visitor.id);
    }
    emit changed();
}

void CustomerSourceCustomerController::deleteSourceCustomer(qint64 id, std::function<void(WriteEnding)> done)
{
    CustomerService().deleteSourceCustomer(id, this, [this, id, done](const Written<NoData> &written) {
        if (carriedOut(written.ending))
            removeSourceCustomerFromList({id});
        if (done)
            done(written.ending);
    });
}

void CustomerSourceCustomerController::batchDeleteSourceCustomer(const QSet<qint64> &ids,
                                                                 std::function<void(WriteEnding)> done)
{
    // The capture copies the ids, which may be the controller's own tick set.
    // removeSourceCustomerFromList() erases ticks while it walks the ids, so it must be given a
    // separate set.
    CustomerService().batchDeleteSourceCustomer(ids, this, [this, ids, done](const Written<NoData> &written) {
        if (carriedOut(written.ending))
            removeSourceCustomerFromList(ids);
        if (done)
            done(written.ending);
    });
}

void CustomerSourceCustomerController::enter(qint64 id, std::function<void(WriteEnding)> done)
{
    // The register reads itself again ("customerUpdated").
    CustomerService().enter(id, this, [this, id, done](const Written<Customer> &written) {
        if (carriedOut(written.ending))
            removeSourceCustomerFromList({id});
        if (done)
            done(written.ending);
    });
}

void CustomerSourceCustomerController::_reread()
{
    // From the first page: the rows shown may all have moved.
    ++_generation;
    _offset = 0;
    loadSourceCustomerList();
}

QString CustomerSourceCustomerController::actionText(const SourceCustomer &visitor)
{
    static const char *const kinds[] = {"小程序主页", "套系", "作品", "套系列表页", "作品列表页"};
    QString text;
    // Types 1 to 5 index the table from zero, so type 2 with a target titled "A" reads "访问套系《A》".
    const qint64 type = visitor.targetType;
    if (type >= 1 && type <= 5)
        text = QStringLiteral("访问") + QString::fromUtf8(kinds[type - 1]);
    else if (type == 6)
        text = QStringLiteral("发起了预约");
    else if (type == 7)
        text = QStringLiteral("取消了预约");
    else if (type == 8)
        text = QStringLiteral("在线选片");
    else if (type < 9)
        text = QStringLiteral("访问");
    if (visitor.target)
        text += QStringLiteral("《") + visitor.target->title + QStringLiteral("》");
    return text;
}

} // namespace vantrel
