#pragma once

#include "model/customer_consume_record.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace vantrel {

class CustomerDetailController;
class MyDatePicker;
class MyTimePicker;

// "添加消费记录": title, time, type and amount of a record entered by hand
// for the customer of one detail page. The values live in the one shared
// form (CustomerConsumeForm), so a dialog closed by Esc opens again with
// them; "取消", the close button and a save clear them.
class CustomerConsumeEditDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerConsumeEditDialog(CustomerDetailController *controller, QWidget *parent = nullptr);
    ~CustomerConsumeEditDialog() override;
    // Opens it over the context; `done` gets the created record, or none.
    static void open(QWidget *context, CustomerDetailController *controller,
                     std::function<void(const std::optional<CustomerConsumeRecord> &)> done);

    QLineEdit *titleBox() const { return _title; }
    QLineEdit *amountBox() const { return _amount; }
    QComboBox *typeBox() const { return _type; }
    MyDatePicker *datePicker() const { return _date; }
    MyTimePicker *timePicker() const { return _time; }
    QString titleError() const;
    QString amountError() const;
    QPushButton *saveButton() const { return _save; }

    void pickDate(const QDateTime &picked);
    void pickTime(const QDateTime &picked);
    void save();
    void cancel();

signals:
    void saved(const CustomerConsumeRecord &record);

private:
    void _showChecks();
    void _finish(const std::optional<CustomerConsumeRecord> &record);

    QPointer<CustomerDetailController> _controller;
    QLineEdit *_title = nullptr;
    QLabel *_titleError = nullptr;
    MyDatePicker *_date = nullptr;
    MyTimePicker *_time = nullptr;
    QComboBox *_type = nullptr;
    QLineEdit *_amount = nullptr;
    QLabel *_amountError = nullptr;
    QPushButton *_save = nullptr;
    bool _titleTyped = false;
    bool _amountTyped = false;
};

} // namespace vantrel
