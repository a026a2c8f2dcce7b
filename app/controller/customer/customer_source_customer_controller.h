#pragma once

#include "model/customer.h"
#include "model/source_customer.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/result.h"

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

    // The backend's answers; the list changes only on success.
    void deleteSourceCustomer(qint64 id, std::function<void(const Result<bool> &)> done);
    void batchDeleteSourceCustomer(const QSet<qint64> &ids, std::function<void(const Result<bool> &)> done);
    // On success the visitor leaves the list and the customer joins the register's.
    void enter(qint64 id, std::function<void(const Result<Customer> &)> done);

    // The "来源" text of a visitor's last action.
    static QString actionText(const SourceCustomer &visitor);

signals:
    void changed();

private:
    // Reads the visitors again after a write that needs it; true then.
    bool _rereadAfter(const CallStatus &status);
    qint64 _offset = 0;
    QList<SourceCustomer> _sourceCustomers;
    bool _hasMore = false;
    bool _isLoading = false;
    QSet<qint64> _selectedIds;
    quint64 _generation = 0;
};

} // namespace vantrel
