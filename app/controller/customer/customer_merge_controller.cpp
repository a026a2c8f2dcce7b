#include "controller/customer/customer_merge_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "service/error_bar.h"
#include "service/write_outcome.h"
#include "widget/read_failed_view.h"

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
    CustomerService().getListForMerge(*_src.id, _text, this, [this, generation](QList<Customer> list, const CallStatus &status) {
        if (generation != _searchGeneration)
            return;
        // A failed search is no "nobody matches": the bar tells, and the
        // candidates found before stay.
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        else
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

bool CustomerMergeController::merge(MergeDone done)
{
    if (_merging)
        return false;
    if (_text.isEmpty())
        _target.reset();
    if (!_target || !_target->id || !_src.id)
        return false;
    _merging = true;
    emit changed();
    const Customer chosen = *_target;
    CustomerService().merge(*_src.id, *chosen.id, this, [this, chosen, done = std::move(done)](Result<bool> result,
                                                                                                const CallStatus &status) {
        if (result.code == QLatin1String("0000") && result.data.value_or(false)) {
            _merged(chosen, done);
            return;
        }
        if (!WriteOutcome::reread(status, this, [this, chosen, result, status, done] {
                // The merged customer is deleted by a merge: gone, the merge
                // arrived; still there, it did not.
                _findMerged([this, chosen, result, status, done](bool readOk, bool gone) {
                    if (gone)
                        return _merged(chosen, done);
                    _merging = false;
                    emit changed();
                    if (readOk && status.unknown())
                        ErrorBar::titled(QStringLiteral("失败：")).show(CallStatus::notArrivedMessage());
                    else if (!readOk)
                        ErrorBar::showWarning(WriteOutcome::stillUnknownMessage());
                    done(result, status, std::nullopt);
                });
            })) {
            _merging = false;
            emit changed();
            done(result, status, std::nullopt);
        }
    });
    return true;
}

void CustomerMergeController::_merged(const Customer &mainCustomer, const MergeDone &done)
{
    _merging = false;
    reset();
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        summary->loadSummary();
    if (CustomerController *list = Registry::shared().find<CustomerController>(_tag))
        list->reload();
    done(Result<bool>{QStringLiteral("0000"), QString(), true}, CallStatus::done(), mainCustomer);
}

void CustomerMergeController::_findMerged(std::function<void(bool readOk, bool gone)> answer)
{
    CustomerService().getDetail(_src.id.value_or(0), this,
                                [answer = std::move(answer)](std::optional<Customer> customer, const CallStatus &status) {
        // "不存在" is the answer for a customer that is no more.
        const bool gone = status.alreadyDone() || (status.ok() && !customer);
        answer(gone || status.ok(), gone);
    });
}

} // namespace vantrel
