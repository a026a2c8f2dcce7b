/*
 * Holds the one customer being edited, from opening to saving. A load either prepares an empty
 * customer at once or reads one, with a generation counter that drops answers overtaken by a later
 * load or a close. The setters write straight into that customer, and many of them emit a refresh
 * group so that only the views concerned redraw. Creating and updating share one save path, which
 * first trims tags and custom fields against the dictionary and then sends a copy.
 */
#include "controller/customer/customer_edit_controller.h"

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_util.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"

#include <QDate>
#include <QDateTime>

namespace vantrel {

CustomerEditController::CustomerEditController(QObject *parent) : Controller(parent), _customer(emptyCustomer()) {}

CustomerEditController::~CustomerEditController() = default;

CustomerEditController *CustomerEditController::to()
{
    return Registry::shared().find<CustomerEditController>();
}

Customer CustomerEditController::emptyCustomer()
{
    return Customer();
}

void CustomerEditController::loadCustomerDetail(qint64 id, std::function<void()> done)
{
    // Each load takes a new number, also one for an empty customer. If customer A is still being
    // read under 1 when B is opened under 2, A's answer finds 1 against 2 and is dropped, and A's
    // `done` is not called.
    const quint64 generation = ++_readGeneration;
    if (id <= 0) {
        _customer = emptyCustomer();
        _none = false;
        // An empty group addresses every view. Both this signal and `done` run before the call
        // returns.
        emit refreshed({});
        if (done)
            done();
        return;
    }
    _customer = emptyCustomer();
    // Set before the request and cleared only by an answer with a customer, so a failed read
    // leaves it standing. `done` runs after a failure too, so the caller has to ask
    // isCustomerNone() before showing anything.
    _none = true;
    CustomerService().getDetail(id, this, [this, generation, done = std::move(done)](std::optional<Customer> customer,
                                                                                       const CallStatus &) {
        if (generation != _readGeneration)
            return;
        if (customer) {
            _customer = *customer;
            _none = false;
            emit refreshed({});
        }
        if (done)
            done();
    });
}

// Works on `_customer` itself, so the edited customer is already trimmed while the save is still
// running. An absent or empty list becomes absent, whereas a list that loses all its entries here
// stays as an empty one.
void CustomerEditController::setCustomerDataDicDatasForSavePre()
{
    const CustomerSummaryController *summary = CustomerSummaryController::to();
    const QList<CustomerDataDic> tags = summary ? summary->tagsForSaveCustomer() : QList<CustomerDataDic>();
    const QList<CustomerDataDic> fields = summary ? summary->extFieldsForSaveCustomer() : QList<CustomerDataDic>();
    if (!_customer.tags || _customer.tags->isEmpty()) {
        _customer.tags.reset();
    } else {
        QList<CustomerDataDic> kept;
        // The dictionary drives the outer loop, which gives the result its order: with 3, 5, 8 in
        // the dictionary and 8, 3, 9 on the customer, 3 and 8 are kept and 9 is dropped. The break
        // takes one tag per dictionary entry, so duplicates fall away.
        for (const CustomerDataDic &entry : tags) {
            for (const CustomerDataDic &tag : *_customer.tags) {
                if (tag.id == entry.id) {
                    CustomerDataDic saved = tag;
                    saved.name = entry.name;
                    kept.append(saved);
                    break;
                }
            }
        }
        _customer.tags = kept;
    }
    if (!_customer.extFields || _customer.extFields->isEmpty()) {
        _customer.extFields.reset();
    } else {
        QList<CustomerDataDic> kept;
        for (const CustomerDataDic &entry : fields) {
            for (const CustomerDataDic &field : *_customer.extFields) {
                // A field without a value is passed over like one that does not match. The value
                // kept is the customer's; only the name comes from the dictionary.
                if (field.id == entry.id && field.value && !field.value->isEmpty()) {
                    CustomerDataDic saved = field;
                    saved.name = entry.name;
                    kept.append(saved);
                    break;
                }
            }
        }
        _customer.extFields = kept;
    }
}

void CustomerEditController::createCustomer(Saved done)
{
    _save(false, std::move(done));
}

void CustomerEditController::updateCustomer(Saved done)
{
    _save(true, std::move(done));
}

void CustomerEditController::_save(bool update, Saved done)
{
    setCustomerDataDicDatasForSavePre();
    // The copy is taken after the trimming. It is what gets sent and what the callback compares
    // with, so typing during the wait affects neither.
    const Customer edited = _customer;
    // Takes the answer by value because an update fills in fields before passing it on. The answer
    // to a create is handed over unchanged.
    auto answered = [update, edited, done = std::move(done)](Written<Customer> written) {
        // The answer lacks what the register computes: the edited customer's
        // avatar and totals stay.
        if (update && written.value) {
            written.value->avatar = edited.avatar;
            written.value->countSummary = edited.countSummary;
            written.value->amountSummary = edited.amountSummary;
        }
        if (done)
            done(written);
    };
    if (update)
        CustomerService().updateCustomer(edited, this, std::move(answered));
    else
        CustomerService().createCustomer(edited, this, std::move(answered));
}

void CustomerEditController::setNickname(const QString &text)
{
    _customer.nickname = text;
    emit refreshed(group(QStringLiteral("nickname")));
}

// Stores the text as typed, with an empty text kept as an empty string, and emits no refresh,
// unlike setNickname().
void CustomerEditController::setMobileNum(const QString &text)
{
    _customer.mobileNum = text;
}

void CustomerEditController::setBirthday(const QDate &day)
{
    // Stored as milliseconds since the epoch at local midnight, so the number depends on the time
    // zone: 2 January 1970 is 57600000 at UTC+8 and 86400000 at UTC.
    _customer.birthday = day.startOfDay().toMSecsSinceEpoch();
    emit refreshed(group(QStringLiteral("birthday")));
}

void CustomerEditController::clickGender(qint64 value)
{
    // An absent gender equals no value, so a first click always sets, also for 0.
    if (_customer.gender == value)
        _customer.gender.reset();
    else
        _customer.gender = value;
    emit refreshed(group(QStringLiteral("gender")));
}

// Setting the same channel twice keeps it; unlike the gender and the colour mark, this is no
// toggle.
void CustomerEditController::setSourceChannel(qint64 id)
{
    _customer.sourceChannel = id;
    emit refreshed(group(QStringLiteral("sourceChannel")));
}

void CustomerEditController::clickColorMark(qint64 id)
{
    if (_customer.colorMark == id)
        _customer.colorMark.reset();
    else
        _customer.colorMark = id;
    emit refreshed(group(QStringLiteral("colorMark")));
}

void CustomerEditController::setVipLevel(qint64 id)
{
    _customer.vipLevel = id;
    emit refreshed(group(QStringLiteral("vipLevel")));
}

void CustomerEditController::toggleTag(const CustomerDataDic &entry)
{
    if (!_customer.tags)
        _customer.tags = QList<CustomerDataDic>();
    // The count of removed tags decides the direction: none removed means the tag was off and is
    // added now. Its place at the end does not matter, since the save puts tags in dictionary
    // order.
    const qsizetype removed =
        _customer.tags->removeIf([&entry](const CustomerDataDic &tag) { return tag.id == entry.id; });
    if (removed == 0) {
        CustomerDataDic tag;
        tag.id = entry.id;
        tag.name = entry.name;
        _customer.tags->append(tag);
    }
    emit refreshed(group(QStringLiteral("tags")));
}

// Emits no refresh. Clearing a text leaves the entry with an empty value, which is dropped only
// when saving.
void CustomerEditController::setExtFieldText(const CustomerDataDic &field, const QString &text)
{
    if (!_customer.extFields)
        _customer.extFields = QList<CustomerDataDic>();
    for (CustomerDataDic &held : *_customer.extFields) {
        if (held.id == field.id) {
            held.value = text;
            return;
        }
    }
    CustomerDataDic added;
    added.id = field.id;
    added.name = field.name;
    added.form = field.form;
    added.value = text;
    _customer.extFields->append(added);
}

// The customer's own setter decides whether anything is to be redrawn: views are told only when it
// returns true. City and region work the same way.
void CustomerEditController::setProvince(const CustomerDataDic &field, const QString &part)
{
    if (_customer.setProvinceValue(field, part))
        _refreshField(field);
}

void CustomerEditController::setCity(const CustomerDataDic &field, const QString &part)
{
    if (_customer.setCityValue(field, part))
        _refreshField(field);
}

void CustomerEditController::setRegion(const CustomerDataDic &field, const QString &part)
{
    if (_customer.setRegionValue(field, part))
        _refreshField(field);
}

void CustomerEditController::_refreshField(const CustomerDataDic &field)
{
    emit refreshed(group(QStringLiteral("extFields:") + QString::number(field.id.value_or(0))));
}

QString CustomerEditController::nameMessage(const QString &nickname)
{
    return nickname.isEmpty() ? QStringLiteral("姓名不能为空") : QString();
}

// A tag without a name still takes its place, so A, a nameless tag and C give "A，，C".
QString CustomerEditController::tagNames(const Customer &customer)
{
    QStringList names;
    for (const CustomerDataDic &tag : customer.tags.value_or(QList<CustomerDataDic>()))
        names.append(tag.name.value_or(QString()));
    return names.join(QStringLiteral("，"));
}

void CustomerEditController::onClose()
{
    // Makes a read still in flight out of date, so its answer cannot fill the customer again after
    // the close.
    ++_readGeneration;
    _customer = emptyCustomer();
    _none = false;
}

} // namespace vantrel
