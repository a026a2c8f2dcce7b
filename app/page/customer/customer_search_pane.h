#pragma once

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;

namespace vantrel {

class CustomerTableWidget;
class MyDatePicker;

// "搜索客户": the criteria, "重置" and "筛选", the number found and the
// customer table of the page's own list (tag "customer_mark-search-pane").
class CustomerSearchPane : public QWidget
{
    Q_OBJECT
public:
    static QString routeName() { return QStringLiteral("customerSearch"); }

    // Pushes the page; `closed` runs once it has left the stack.
    static bool open(std::function<void()> closed);

    explicit CustomerSearchPane(QWidget *parent = nullptr);
    ~CustomerSearchPane() override;

    CustomerController *controller() const { return _controller; }
    CustomerTableWidget *table() const { return _table; }
    QLineEdit *nameBox() const { return _name; }
    QLineEdit *phoneBox() const { return _phone; }
    // The count line as shown; empty while it is not shown.
    QString totalText() const;

    void search();
    void reset();
    // The pickers' rules: a bound that would end before its begin is
    // refused with a warning and emptied.
    void setEnterBegin(const QDate &day);
    void setEnterEnd(const QDate &day);
    void setBirthdayBegin(const QDate &day);
    void setBirthdayEnd(const QDate &day);
    // The option boxes: "无" (none) empties, another option toggles.
    void toggleOption(const QString &key, std::optional<qint64> value);
    // "已选择：…" of a box, or "" when nothing is chosen.
    QString checkedText(const QString &key) const;
    // The colours of the chosen marks in the order of the options.
    QList<quint32> checkedColors() const;

signals:
    void closed();

private:
    void _sync();
    // The count the line shows, if any.
    std::optional<qint64> _shownTotal() const;
    // The parts the constructor puts together: the criteria, a criterion's
    // choice box and the menu it opens, and "重置"/"筛选".
    QGridLayout *_buildCriteria();
    QWidget *_optionBox(const QString &key, const QString &placeholder);
    void _openOptions(const QString &key, QWidget *holder);
    QHBoxLayout *_buildButtons();
    void _setBound(std::optional<qint64> CustomerSearchDTO::*bound, std::optional<qint64> CustomerSearchDTO::*other,
                   const QDate &day, bool isEnd);

    Lease<CustomerController> _lease;
    QPointer<CustomerController> _controller;
    CustomerTableWidget *_table = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_phone = nullptr;
    QLabel *_total = nullptr;
    MyDatePicker *_enterBegin = nullptr;
    MyDatePicker *_enterEnd = nullptr;
    MyDatePicker *_birthdayBegin = nullptr;
    MyDatePicker *_birthdayEnd = nullptr;
};

} // namespace vantrel
