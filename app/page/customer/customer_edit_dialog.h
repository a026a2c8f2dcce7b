#pragma once

#include "model/customer.h"
#include "widget/flyout/flyout.h"

#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vantrel {

class CustomerEditController;
class Flyout;
class MyDatePicker;

// "客户登记" / "客户编辑": the fixed fields and the studio's custom fields
// of the registered CustomerEditController's customer. Each control writes
// into that customer; each row rebuilds alone when its group is refreshed.
class CustomerEditDialog : public QWidget
{
    Q_OBJECT
public:
    explicit CustomerEditDialog(QWidget *parent = nullptr);
    ~CustomerEditDialog() override;
    // Opens it over the context; `done` gets the saved customer, or none.
    static void open(QWidget *context, std::function<void(const std::optional<Customer> &)> done);

    QString titleText() const;
    QLineEdit *nameBox() const { return _name; }
    QLineEdit *phoneBox() const { return _phone; }
    QString nameError() const;
    QWidget *row(const QString &group) const { return _rows.value(group); }
    QScrollArea *scrollArea() const { return _scroll; }
    QPushButton *tagButton() const { return _tagButton; }
    Flyout *tagMenu() const { return _tagMenu; }
    // "已选择：…" of the tag button, or the placeholder.
    QString tagButtonText() const;

    void openTagMenu();
    void save();

signals:
    void saved(const Customer &customer);

private:
    void _refresh(const QString &group);
    QWidget *_buildRow(const QString &group);
    // A row's controls, made once, and what they show, set on each refresh.
    void _makeRow(const QString &group, QWidget *slot);
    void _makeGenderRow(QWidget *slot);
    void _makeTagButton(QWidget *slot);
    void _makeFieldRow(QWidget *slot);
    void _fillRow(const QString &group, QWidget *slot);
    void _fillMarks(QWidget *slot);
    void _fillField(QWidget *slot);
    void _finish(const std::optional<Customer> &customer);

    QPointer<CustomerEditController> _controller;
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_form = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_phone = nullptr;
    QLabel *_nameError = nullptr;
    QPushButton *_tagButton = nullptr;
    QPointer<Flyout> _tagMenu;
    QPushButton *_save = nullptr;
    bool _nameTyped = false;
    // The part of each row that a refresh sets, by its refresh group.
    QMap<QString, QWidget *> _rows;
};

} // namespace vantrel
