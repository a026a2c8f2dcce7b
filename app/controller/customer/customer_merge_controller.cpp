#include "controller/customer/customer_merge_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"

namespace vantrel {

CustomerMergeController::CustomerMergeController(Customer srcCustomer, QString tag, QObject *parent)
    : Controller(parent), _src(std::move(srcCustomer)), _tag(std::move(tag))
{
}

QString CustomerMergeController::buildLabelStr(const Customer &customer)
{
    if (customer.mobileNum && !customer.mobileNum->isEmpty())
        return customer.nickname + QStringLiteral("（") + *customer.mobileNum + QStringLiteral("）");
    return customer.nickname;
}

bool CustomerMergeController::matches(const Customer &candidate, const QString &text)
{
    const QString word = text.trimmed();
    if (word.isEmpty())
        return true;
    const auto contains = [](const QString &a, const QString &b) { return a.contains(b, Qt::CaseInsensitive); };
    if (contains(buildLabelStr(candidate), word) || contains(word, candidate.nickname) || contains(candidate.nickname, word))
        return true;
    const QString mobile = candidate.mobileNum.value_or(QString());
    return !mobile.isEmpty() && (contains(word, mobile) || contains(mobile, word));
}

QString CustomerMergeController::lengthMessage(const QString &text)
{
    return text.size() > maxLength ? QStringLiteral("请输入%1个字以内").arg(maxLength) : QString();
}

QList<Customer> CustomerMergeController::suggestions() const
{
    QList<Customer> kept;
    for (const Customer &candidate : _candidates) {
        if (matches(candidate, _text))
            kept.append(candidate);
    }
    return kept;
}

void CustomerMergeController::setText(const QString &text)
{
    _text = text;
    if (_target && text != buildLabelStr(*_target))
        _target.reset();
    emit changed();
}

void CustomerMergeController::pick(const Customer &candidate)
{
    _target = candidate;
    _text = buildLabelStr(candidate);
    emit changed();
}

bool CustomerMergeController::search()
{
    if (_text.isEmpty() || _text.size() > maxLength || !_src.id)
        return false;
    _target.reset();
    const quint64 generation = ++_searchGeneration;
    CustomerService().getListForMerge(*_src.id, _text, this, [this, generation](QList<Customer> list, const CallStatus &) {
        if (generation != _searchGeneration)
            return;
        _candidates = std::move(list);
        emit changed();
    });
    emit changed();
    return true;
}

void CustomerMergeController::reset()
{
    ++_searchGeneration;
    _text.clear();
    _candidates.clear();
    _target.reset();
    emit changed();
}

bool CustomerMergeController::merge(
    std::function<void(const Result<bool> &, const std::optional<Customer> &)> done)
{
    if (_text.isEmpty())
        _target.reset();
    if (!_target || !_target->id || !_src.id)
        return false;
    const Customer chosen = *_target;
    CustomerService().merge(*_src.id, *chosen.id, this, [this, chosen, done = std::move(done)](Result<bool> result,
                                                                                                const CallStatus &) {
        const bool merged = result.code == QLatin1String("0000") && result.data.value_or(false);
        if (merged) {
            reset();
            if (CustomerSummaryController *summary = CustomerSummaryController::to())
                summary->loadSummary();
            if (CustomerController *list = Registry::shared().find<CustomerController>(_tag))
                list->reload();
        }
        done(result, merged ? std::optional<Customer>(chosen) : std::nullopt);
    });
    return true;
}

} // namespace vantrel
