#pragma once

#include "controller/customer/customer_batch_enter_controller.h"
#include "platform/registry.h"
#include "widget/dialog_handle.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace vantrel {

class CustomerBatchEnterModel;
class ProgressRing;

// "批量登记客户": the spreadsheet import. The steps (template, file) until a
// file gave rows, then the rows with the backend's verdicts and the import.
// The body leases its controller for as long as it is open; closing it during
// an import ends the import before its next customer.
class CustomerBatchEnterDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerBatchEnterDialog(QWidget *parent = nullptr);
    ~CustomerBatchEnterDialog() override;

    // Opens the dialog over the context's page, as large as its window less a margin.
    static DialogHandle open(QWidget *context);

    CustomerBatchEnterController *controller() const { return _lease.get(); }
    QTableView *table() const { return _table; }
    QPushButton *importButton() const { return _import; }
    QPushButton *backButton() const { return _back; }
    QPushButton *removeNotValidButton() const { return _removeNotValid; }

    // A file chosen by the dialog or dropped on the zone (the first one counts).
    void takeChosenFile(const QString &path);
    void takeDroppedFiles(const QStringList &paths);
    void confirmImport();
    void confirmRemoveRow(const QString &mark);
    void showErrorTips();

private:
    // The parts the constructor puts together.
    QWidget *_buildStepsPage();
    QWidget *_buildRowsPage();
    QTableView *_buildTable();
    void _chooseFile();
    void _preCheck(const QString &path, bool dropped);
    void _sync();

    Lease<CustomerBatchEnterController> _lease;
    QStackedWidget *_stack = nullptr;
    ProgressRing *_ring = nullptr;
    QLabel *_summary = nullptr;
    QLabel *_file = nullptr;
    QLabel *_note = nullptr;
    QTableView *_table = nullptr;
    CustomerBatchEnterModel *_model = nullptr;
    QPushButton *_removeNotValid = nullptr;
    QPushButton *_showErrors = nullptr;
    QPushButton *_back = nullptr;
    QPushButton *_import = nullptr;
};

} // namespace vantrel
