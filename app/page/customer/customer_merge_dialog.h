#pragma once

#include "controller/customer/customer_merge_controller.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QListWidget;

namespace vantrel {

// "客户合并": the customer of a detail page (the merged one) goes into a main
// customer found by a search. What was typed and chosen stays for the next
// opening for the same customer when the dialog is left by Esc; "取消", the
// close cross and a successful merge clear it.
class CustomerMergeDialog : public QWidget
{
    Q_OBJECT
public:
    CustomerMergeDialog(Customer srcCustomer, QString tag, QWidget *parent = nullptr);
    ~CustomerMergeDialog() override;

    // `closed` gets the main customer after a merge, none otherwise.
    static DialogHandle open(QWidget *context, const QString &tag, const Customer &srcCustomer,
                             std::function<void(std::optional<Customer>)> closed = {});
    // The merge state of the customer, registered until it is cleared.
    static QString stateTag(const Customer &srcCustomer);

    CustomerMergeController *controller() const { return _controller; }
    QLineEdit *searchBox() const { return _box; }
    QListWidget *suggestionList() const { return _list; }
    QString lengthText() const;
    const std::optional<Customer> &merged() const { return _merged; }

    QPushButton *confirmButton() const { return _ok; }
    // Enter in the search box.
    void search();
    void pickSuggestion(int row);
    void toggleSuggestions();
    // "确认": the check, the confirmation, the merge.
    void confirm();
    // "取消" and the close cross.
    void cancel();

private:
    void _sync();

    QString _stateTag;
    QPointer<CustomerMergeController> _controller;
    QLineEdit *_box = nullptr;
    QListWidget *_list = nullptr;
    QLabel *_length = nullptr;
    QPushButton *_ok = nullptr;
    std::optional<Customer> _merged;
    bool _typed = false;
};

} // namespace vantrel
