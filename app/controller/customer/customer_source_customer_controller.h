#pragma once

#include "model/customer.h"
#include "model/source_customer.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace vantrel {

// The unregistered visitors of the mini program, 50 a page, with the ticks
// for a batch delete. Registered while the visitor dialog is open.
class CustomerSourceCustomerController : public Controller
{
    Q_OBJECT
public:
    using Finished = std::function<void()>;
    static constexpr int kPageSize = 50;

    explicit CustomerSourceCustomerController(QObject *parent = nullptr);
    ~CustomerSourceCustomerController() override;

    void onInit() override;
    void onClose() override;

    qint64 offset() const { return _offset; }
    const QList<SourceCustomer> &sourceCustomers() const { return _sourceCustomers; }
    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _isLoading; }
    // A page of visitors has answered since the dialog opened.
    bool hasRead() const { return _read; }
    // The latest page could not be read and no visitors are held.
    bool hasFailed() const { return !_lastLoadStatus.ok() && _sourceCustomers.isEmpty(); }
    const CallStatus &lastLoadStatus() const { return _lastLoadStatus; }
    const QSet<qint64> &selectedIds() const { return _selectedIds; }

    void loadSourceCustomerList(Finished done = {});
    void loadMoreSourceCustomerList(Finished done = {});
    // Takes the visitors out of the list and the ticks, then reloads the summary.
    void removeSourceCustomerFromList(const QSet<qint64> &ids);

    // A visitor without an id can be neither ticked nor acted on.
    void toggleSelected(const SourceCustomer &visitor);
    // Unticked 0, ticked 2, undetermined 1 (Qt::CheckState).
    Qt::CheckState allState() const;
    void toggleAll();

    // The writes, through the write runner: each waits behind the loading
    // dialog and tells what went wrong; every ending that reached the backend
    // has the visitors (and, for an entered one, the register) read again.
    // `done` gets the ending; the visitors leave the list at once when the
    // backend holds the write.
    void deleteSourceCustomer(qint64 id, std::function<void(WriteEnding)> done);
    void batchDeleteSourceCustomer(const QSet<qint64> &ids, std::function<void(WriteEnding)> done);
    void enter(qint64 id, std::function<void(WriteEnding)> done);

    // The "来源" text of a visitor's last action.
    static QString actionText(const SourceCustomer &visitor);

signals:
    void changed();

private:
    // The visitors from the first page again (a write changed them).
    void _reread();
    qint64 _offset = 0;
    QList<SourceCustomer> _sourceCustomers;
    bool _hasMore = false;
    bool _isLoading = false;
    bool _read = false;
    CallStatus _lastLoadStatus = CallStatus::done();
    QSet<qint64> _selectedIds;
    quint64 _generation = 0;
};

} // namespace vantrel
