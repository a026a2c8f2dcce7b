#pragma once

#include "model/customer.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QString>

#include <functional>
#include <optional>

namespace vantrel {

// The customer of the edit dialog: a fresh copy read from the backend (or a
// new empty one) that every control writes into, turned into the record that
// is saved. Registered by type without a tag by the customer pane and the
// detail pages; the first one registered stays.
class CustomerEditController : public Controller
{
    Q_OBJECT
public:
    static QString idPrefix() { return QStringLiteral("customer_edit_dialog"); }
    // "customer_edit_dialog:" + the field ("nickname", "extFields:12", ...).
    static QString group(const QString &field) { return idPrefix() + QLatin1Char(':') + field; }

    explicit CustomerEditController(QObject *parent = nullptr);
    ~CustomerEditController() override;

    // The registered instance, or nullptr.
    static CustomerEditController *to();

    // A new customer: nickname "", both counts 0, all else absent.
    static Customer emptyCustomer();

    Customer &customer() { return _customer; }
    const Customer &customer() const { return _customer; }
    // True while the last read failed (or is in flight): the customer is
    // the shared "none" marker and the dialog must not open.
    bool isCustomerNone() const { return _none; }
    bool isUpdate() const { return _customer.id.value_or(0) >= 1; }

    // With an id above 0 the customer is read afresh (`done` runs after the
    // answer); otherwise a new empty customer is prepared at once.
    void loadCustomerDetail(qint64 id = 0, std::function<void()> done = {});

    // The save of the dialog, through the write runner: it waits behind the
    // loading dialog, tells a failure, settles a lost answer by reading the
    // register again and has every screen that shows the customer read it
    // again; a create whose answer was lost is looked for before a second
    // press sends it. `done` gets the ending (with the saved customer for
    // Done) while this controller lives.
    using Saved = std::function<void(const Written<Customer> &written)>;
    void createCustomer(Saved done);
    void updateCustomer(Saved done);
    // Tags and custom fields as they are saved: in the dictionary's order,
    // only entries still offered, names refreshed, empty values dropped.
    void setCustomerDataDicDatasForSavePre();

    // The controls' writes. A second click on the chosen gender or mark
    // clears it.
    void setNickname(const QString &text);
    void setMobileNum(const QString &text);
    void setBirthday(const QDate &day);
    void clickGender(qint64 value);
    void setSourceChannel(qint64 id);
    void clickColorMark(qint64 id);
    void setVipLevel(qint64 id);
    void toggleTag(const CustomerDataDic &entry);
    void setExtFieldText(const CustomerDataDic &field, const QString &text);
    void setProvince(const CustomerDataDic &field, const QString &part);
    void setCity(const CustomerDataDic &field, const QString &part);
    void setRegion(const CustomerDataDic &field, const QString &part);

    // "姓名不能为空" for an empty name (blanks count as a name), else "".
    static QString nameMessage(const QString &nickname);
    // The tag names joined by "，", "" without tags.
    static QString tagNames(const Customer &customer);

    // The customer becomes a new empty one.
    void onClose() override;

signals:
    // A refresh group, or "" for every view.
    void refreshed(const QString &group);

private:
    void _save(bool update, Saved done);
    void _refreshField(const CustomerDataDic &field);

    Customer _customer;
    bool _none = false;
    quint64 _readGeneration = 0;
};

} // namespace vantrel
