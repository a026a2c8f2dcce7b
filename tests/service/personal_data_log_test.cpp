// Personal data stays out of the log: reading the demo studio's customers
// (with their addresses taken apart as the customer screens do), the plans
// of the schedule and the merchant application prints none of their mobile
// numbers, addresses, identity card, licence or account numbers.
#include "service/auth_service.h"
#include "service/customer/customer_service.h"
#include "service/schedule_service.h"
#include "support/service_fixture.h"

#include <QDate>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

#include <gtest/gtest.h>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

// Every message of every category, debug included, while it lives.
class PersonalLogCapture
{
public:
    PersonalLogCapture()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=true"));
        // Set before the handler is installed, so the first message already finds its capture. The
        // destructor goes the other way round: it puts the old handler back first and clears the
        // pointer after that.
        _active = this;
        _previous = qInstallMessageHandler(&PersonalLogCapture::handle);
    }
    ~PersonalLogCapture()
    {
        qInstallMessageHandler(_previous);
        _active = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }

    QStringList lines() const
    {
        const QMutexLocker lock(&_mutex);
        return _lines;
    }

private:
    // Qt takes a plain function pointer with no user data, hence the static pointer to the live
    // capture. Messages are kept here and not passed on to the previous handler, so they don't
    // reach the usual output while a capture lives.
    static void handle(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (PersonalLogCapture *self = _active) {
            const QMutexLocker lock(&self->_mutex);
            self->_lines << message;
        }
    }

    static inline PersonalLogCapture *_active = nullptr;
    QtMessageHandler _previous = nullptr;
    // Qt may call the handler from whichever thread logs, so both the append and the copy in
    // lines() take this lock.
    mutable QMutex _mutex;
    QStringList _lines;
};

void addPersonal(QSet<QString> &values, const std::optional<QString> &value)
{
    // Very short values would turn up in unrelated log lines by chance, so they are left out. For
    // "1:ab,22:cd" the set gets the whole text and both parts; for "7:a,22:cd" the part "7:a" has
    // three characters and is dropped.
    if (!value || value->trimmed().size() < 4)
        return;
    values.insert(*value);
    // An address is kept as "code:province,code:city,code:district".
    for (const QString &part : value->split(QLatin1Char(',')))
        if (part.size() >= 4)
            values.insert(part);
}

} // namespace

class PersonalDataLogTest : public ServiceFixture
{
};

TEST_F(PersonalDataLogTest, ReadingCustomersPlansAndTheApplicationLogsNoneOfTheirData)
{
    signInAsMain();
    QSet<QString> personal;
    // Created after the sign-in, so only messages from the reads below are captured.
    PersonalLogCapture capture;

    const auto list = call<QList<Customer>>([](QObject *c, auto done) {
        CustomerService().getList(0, CustomerSearchDTO(), c, std::move(done));
    });
    ASSERT_TRUE(list.status.ok());
    // Counts fields that yielded a province; without at least one, the address parsing would not
    // have been exercised and the test would prove nothing about it.
    int addresses = 0;
    for (const Customer &row : *list.value) {
        if (!row.id)
            continue;
        const auto detail = call<std::optional<Customer>>(
            [&](QObject *c, auto done) { CustomerService().getDetail(*row.id, c, std::move(done)); });
        ASSERT_TRUE(detail.status.ok() && detail.value->has_value());
        const Customer &customer = **detail.value;
        addPersonal(personal, customer.mobileNum);
        for (const CustomerDataDic &field : customer.extFields.value_or(QList<CustomerDataDic>())) {
            addPersonal(personal, field.value);
            if (!field.id)
                continue;
            // As the customer editor and the detail read an address.
            if (customer.getProvinceValue(*field.id).has_value())
                ++addresses;
            // The results are dropped on purpose: the calls are made for whatever they might log.
            customer.getCityValue(*field.id);
            customer.getRegionValue(*field.id);
        }
    }
    EXPECT_GT(addresses, 0);

    // Midnight on the first of this month: on the 17th, 1 - 17 moves back 16 days.
    const qint64 month = QDate::currentDate().addDays(1 - QDate::currentDate().day()).startOfDay().toMSecsSinceEpoch();
    int plans = 0;
    // Last month, this month and the next. Starting from day 1, addMonths never has to shorten the
    // date to fit a shorter month.
    for (int m = -1; m <= 1; ++m) {
        const qint64 first = QDateTime::fromMSecsSinceEpoch(month).date().addMonths(m).startOfDay().toMSecsSinceEpoch();
        const auto read = call<QList<Plan>>(
            [first](QObject *c, auto done) { ScheduleService().getPlanList(first, 0, c, std::move(done)); });
        ASSERT_TRUE(read.status.ok());
        for (const Plan &plan : *read.value) {
            addPersonal(personal, plan.mobile);
            addPersonal(personal, plan.address);
            ++plans;
        }
    }
    EXPECT_GT(plans, 0);

    const auto application = call<std::optional<AuthApplyment>>(
        [](QObject *c, auto done) { AuthService().getLastInfo(c, std::move(done)); });
    ASSERT_TRUE(application.status.ok() && application.value->has_value());
    const AuthApplyment &a = **application.value;
    for (const auto &value : {a.licenseNumber, a.licenseAddress, a.idCardNumber, a.idCardAddress, a.contactEmail,
                              a.servicePhone, a.accountNumber})
        addPersonal(personal, value);
    // Guards against an empty pass: with few values collected, the search below would find nothing
    // whatever was logged.
    ASSERT_GE(personal.size(), 20);

    const QStringList lines = capture.lines();
    for (const QString &line : lines)
        for (const QString &value : personal)
            EXPECT_FALSE(line.contains(value)) << line.toStdString();
}
