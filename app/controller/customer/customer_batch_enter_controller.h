#pragma once

#include "controller/customer/customer_import_read.h"
#include "platform/controller.h"
#include "service/write.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>

namespace vantrel {

class Customer;

// The spreadsheet import's rows: read from the file in a worker, checked by
// the backend, then created one at a time. While an import runs the rows
// are not changed; it stops before its next record when paused or closed.
class CustomerBatchEnterController : public Controller
{
    Q_OBJECT
public:
    enum class ActionStatus { none, preChecking, importing, importingPause };

    // How a pre-check ended, for the dialog's info bar.
    struct PreCheckOutcome
    {
        bool answered = false; // the backend answered the check
        QString code;
        QString message; // the backend's message, or why the file gave no rows
        bool hasRows = false;
    };

    explicit CustomerBatchEnterController(QObject *parent = nullptr);
    ~CustomerBatchEnterController() override;

    static const QStringList &fileExtensions();
    static bool isValidFile(const QString &name);

    // Refused (answers at once with no rows) unless nothing else is running.
    void preCheck(const QString &path, std::function<void(const PreCheckOutcome &)> done);
    // Creates every passed row not tried yet; answers whether all passed rows
    // are now imported. Pressed while importing it pauses instead.
    void importOrPause(std::function<void(bool allImported)> done);
    // Ends a running import before its next record. The user's note of what
    // was done, or "" when no import was running.
    QString abandon();

    void reset();
    void removeFromList(const QSet<QString> &marks);
    void removeNotValid();
    void setSelected(const QString &mark, bool selected);

    ActionStatus actionStatus() const { return _status; }
    bool canChangeRows() const { return _status == ActionStatus::none; }
    const QList<CustomerExt> &rows() const { return _rows; }
    const QSet<QString> &selectedMarks() const { return _selected; }
    QString fileName() const { return _fileName; }
    QString readNote() const { return _readNote; }
    // The tip of a field cell: the backend's message for that column, or why
    // the cell was not read.
    QString cellTip(const CustomerExt &row, const QString &column) const;
    // The tip of a row that is not importable, or of a failed create.
    QString stateTip(const CustomerExt &row) const;

    int validCount() const;
    int partValidCount() const;
    int notValidCount() const;
    int allForImportCount() const;
    int importedCount() const;
    int remainForImportCount() const { return allForImportCount() - importedCount(); }

    void onClose() override;

signals:
    void changed();
    // A row became a customer of the register.
    void customerCreated(const Customer &customer);

private:
    void _importFrom(qsizetype index);
    void _finishImport();
    // What a row's create ended with.
    void _settleRow(CustomerExt &row, const Written<Customer> &written);
    qsizetype _indexOf(const QString &mark) const;

    QList<CustomerExt> _rows;
    QHash<QString, QHash<QString, QString>> _cellTips;
    QHash<QString, QString> _failures; // mark -> why its create failed
    QSet<QString> _resend; // marks whose create is known not to have arrived
    QSet<QString> _selected;
    QString _fileName;
    QString _readNote;
    ActionStatus _status = ActionStatus::none;
    bool _closing = false;
    bool _requestInFlight = false;
    quint64 _generation = 0; // a file read or check answered after reset() is dropped
    std::function<void(bool)> _importDone;
};

} // namespace vantrel
