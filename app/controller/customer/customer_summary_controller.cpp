/*
 * Holds the customer figures, the dictionary lists and the region names that other customer
 * screens draw on, and answers questions about birthdays. Opening reads the summary, then the
 * dictionary, then the bundled region file, each step started by the end of the one before;
 * afterwards events repeat the first two reads separately. Each of those two has its own
 * generation number, so only the latest request may change the state. A failed read leaves the
 * earlier data in place and records its status.
 */
#include "controller/customer/customer_controller.h"

#include "platform/event_bus.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "widget/read_failed_view.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>

#include <algorithm>

namespace vantrel {

namespace {

// An entry counts as present only when the deletion flag is there and 0; a missing flag hides it.
bool customerDicPresent(const CustomerDataDic &entry)
{
    return entry.isDeleted && *entry.isDeleted == 0;
}

// The opposite default to the deletion flag: an entry without a use flag counts as in use.
bool customerDicInUse(const CustomerDataDic &entry)
{
    return !entry.isUse || *entry.isUse == 1;
}

// The birthday's month and day in `year`; a 29 February of a common year
// is 1 March.
QDate customerBirthdayIn(const QDate &birthday, int year)
{
    // Only 29 February can fail to exist in another year, so the fallback needs no other case.
    const QDate moved(year, birthday.month(), birthday.day());
    return moved.isValid() ? moved : QDate(year, 3, 1);
}

} // namespace

// The number of fields gives the level: 3 for a province, 4 for a city, 5 for a district, with the
// code first and the name last. A line does not name its parent through these fields; it belongs
// to the latest province or city read above it, so the order of the lines matters. Lines with any
// other number of fields are passed over.
void CustomerRegions::read(const QString &text)
{
    QString province;
    QString city;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() < 3 || fields.size() > 5)
            continue;
        const QString code = fields.first();
        QString name = fields.last();
        // Splitting at the newline leaves a carriage return at the end of the name when the text
        // has Windows line ends.
        name.remove(QLatin1Char('\r'));
        name.remove(QLatin1Char('\n'));
        if (fields.size() == 3) {
            provinces.insert(code, name);
            province = code;
        } else if (fields.size() == 4) {
            city = code;
            cities[province].insert(code, name);
        } else {
            districts[city].insert(code, name);
        }
    }
}

CustomerSummaryController::CustomerSummaryController(QObject *parent) : Controller(parent) {}

CustomerSummaryController::~CustomerSummaryController() = default;

CustomerSummaryController *CustomerSummaryController::to()
{
    return Registry::shared().find<CustomerSummaryController>();
}

void CustomerSummaryController::onInit()
{
    // The figures follow every change of the register and of the visitors;
    // the dictionary every change of its own.
    for (EventName name : {Events::customerUpdated, Events::customerVisitorsUpdated})
        bus().on(name, [this](const QVariant &) { loadSummary(); }, this);
    bus().on(Events::customerDictUpdated, [this](const QVariant &) { loadDataDicTypeMap(); }, this);
    reload([this] { loadCities(); });
}

void CustomerSummaryController::onClose()
{
    // Raising both numbers makes reads still under way count as overtaken, so they store nothing
    // and emit nothing after closing.
    ++_summaryGeneration;
    ++_dataDicGeneration;
}

void CustomerSummaryController::reload(Finished done)
{
    // The dictionary is read even when the summary failed, because loadSummary() calls its
    // callback on every answer.
    loadSummary([this, done] { loadDataDicTypeMap(done); });
}

void CustomerSummaryController::loadSummary(Finished done)
{
    const quint64 generation = ++_summaryGeneration;
    CustomerService().getSummary(this, [this, generation, done](CustomerSummary summary, const CallStatus &status) {
        if (generation == _summaryGeneration) {
            _summaryStatus = status;
            // A failed read keeps the figures shown so far; the error bar tells.
            if (status.ok()) {
                _summary = std::move(summary);
                _summaryRead = true;
            } else {
                ReadFailedView::showErrorBar(status);
            }
            emit changed();
        }
        // Runs for failed and overtaken answers too, so a caller waiting on it, such as reload(),
        // goes on.
        if (done)
            done();
    });
}

void CustomerSummaryController::loadDataDicTypeMap(Finished done)
{
    const quint64 generation = ++_dataDicGeneration;
    CustomerService().getDataDicTypeGroup(
        this, [this, generation, done](CustomerService::DataDicGroups groups, const CallStatus &status) {
            if (generation == _dataDicGeneration)
                _dataDicStatus = status;
            // A failed read keeps the lists held so far: a dictionary that
            // could not be read is not an empty one.
            if (generation == _dataDicGeneration && status.ok()) {
                _dataDics.clear();
                // A type whose list is empty gets no key, and the filters below then return an
                // empty list for it.
                for (auto it = groups.cbegin(); it != groups.cend(); ++it)
                    if (!it.value().isEmpty())
                        _dataDics.insert(it.key(), it.value());
                // Sorting comes before the signals, so listeners find the lists in their final
                // order.
                sortDataDicTypeMap();
                emit changed();
                emit dataDicsRead();
            }
            if (done)
                done();
        });
}

QString CustomerSummaryController::defaultCityPath()
{
    return QStringLiteral(":/assets/city.txt");
}

void CustomerSummaryController::loadCities(const QString &path)
{
    QFile file(path.isEmpty() ? defaultCityPath() : path);
    // If the file cannot be opened, the regions stay as they were and no signal is sent.
    if (!file.open(QIODevice::ReadOnly))
        return;
    _regions.read(QString::fromUtf8(file.readAll()));
    emit changed();
}

void CustomerSummaryController::sortDataDicTypeMap()
{
    for (auto it = _dataDics.cbegin(); it != _dataDics.cend(); ++it)
        sortDataDicsBySortNoAndIndexForType(it.key());
}

void CustomerSummaryController::sortDataDicsBySortNoAndIndexForType(qint64 type)
{
    // The first sort fixes the order in which the second step hands out its numbers, so the two
    // cannot change places.
    sortDataDicsBySortNo(type);
    sortDataDicsByIndex(type);
}

void CustomerSummaryController::sortDataDicsByIndex(qint64 type)
{
    auto it = _dataDics.find(type);
    if (it == _dataDics.end())
        return;
    // Entries above kSystemIdMax are renumbered from 1 in their present order, while the others
    // keep their number. Own entries at 5 and 9 become 1 and 2, and so move ahead of a system
    // entry at 3 in the sort that follows.
    qint64 next = 1;
    for (CustomerDataDic &entry : *it)
        if (entry.id && *entry.id > kSystemIdMax)
            entry.sortNo = next++;
    sortDataDicsBySortNo(type);
}

void CustomerSummaryController::sortDataDicsBySortNo(qint64 type)
{
    auto it = _dataDics.find(type);
    if (it == _dataDics.end())
        return;
    // A missing number sorts as 0, and the stable sort keeps entries with equal numbers in the
    // order they had.
    std::stable_sort(it->begin(), it->end(), [](const CustomerDataDic &a, const CustomerDataDic &b) {
        return a.sortNo.value_or(0) < b.sortNo.value_or(0);
    });
}

QList<CustomerDataDic> CustomerSummaryController::filterDataDicsByTypeForManage(qint64 type) const
{
    QList<CustomerDataDic> out;
    for (const CustomerDataDic &entry : _dataDics.value(type))
        if (customerDicPresent(entry))
            out.append(entry);
    return out;
}

QList<CustomerDataDic> CustomerSummaryController::filterDataDicsByTypeForSelect(qint64 type) const
{
    QList<CustomerDataDic> out;
    for (const CustomerDataDic &entry : _dataDics.value(type))
        if (customerDicPresent(entry) && customerDicInUse(entry))
            out.append(entry);
    return out;
}

QList<CustomerDataDic> CustomerSummaryController::filterDataDicsByTypeForSaveCustomer(qint64 type) const
{
    QList<CustomerDataDic> out;
    for (const CustomerDataDic &entry : _dataDics.value(type))
        if (entry.id && *entry.id > kSystemIdMax && customerDicPresent(entry) && customerDicInUse(entry))
            out.append(entry);
    return out;
}

bool CustomerSummaryController::isBirthday(qint64 customerId) const
{
    if (!_summary.remind)
        return false;
    // A reminder without an id equals no number, so it never matches.
    return std::any_of(_summary.remind->cbegin(), _summary.remind->cend(),
                       [customerId](const Customer &customer) { return customer.id == customerId; });
}

void CustomerSummaryController::clearNewUnenter(std::function<void(WriteEnding)> done)
{
    CustomerService().clearNewUnenter(this, [this, done](const Written<NoData> &written) {
        // Otherwise the figures are read again ("customerVisitorsUpdated").
        if (written.ending == WriteEnding::Done) {
            _summary.newUnenterCount = 0;
            emit changed();
        }
        if (done)
            done(written.ending);
    });
}

qint64 CustomerSummaryController::daysUntilBirthday(qint64 birthdayMs, const QDate &today)
{
    const QDate born = QDateTime::fromMSecsSinceEpoch(birthdayMs).date();
    // A birth date later than this year is used as it stands, not moved to a year before the
    // birth.
    QDate next = customerBirthdayIn(born, std::max(born.year(), today.year()));
    // Today itself counts as 0 days. Born on 1 January 1990 and asked on 31 December 2023, the
    // date in 2023 has passed, so 1 January 2024 is taken and the result is 1.
    if (next < today)
        next = customerBirthdayIn(born, next.year() + 1);
    return today.daysTo(next);
}

std::optional<qint64> CustomerSummaryController::birthdayCountdown(const CustomerSummary &summary,
                                                                  const QDate &today)
{
    if (!summary.remind)
        return std::nullopt;
    // The first reminder that has a birthday decides, in the order of the list; later ones are not
    // compared.
    for (const Customer &customer : *summary.remind)
        if (customer.birthday)
            return daysUntilBirthday(*customer.birthday, today);
    return std::nullopt;
}

} // namespace vantrel
