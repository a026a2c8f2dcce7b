/*
 * Carries a merge from typed text to a written result: a search fills the candidates, typing
 * narrows them locally, picking one makes it the target, and merging sends the source and target
 * ids to the service. Text and target are tied together, since text that differs from the target's
 * label drops the target. Search answers carry a generation number, so one overtaken by a newer
 * search or a reset is ignored.
 */
#include "controller/customer/customer_merge_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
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
    // The test runs both ways: typing part of "甲（138）" finds 甲, and so does typing more than the
    // nickname, such as "甲先生".
    if (contains(buildLabelStr(candidate), word) || contains(word, candidate.nickname) || contains(candidate.nickname, word))
        return true;
    const QString mobile = candidate.mobileNum.value_or(QString());
    // Every text contains the empty string, so without this check a missing number would match
    // anything typed.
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
    // The earlier choice goes before the answer arrives, and stays gone if the search fails.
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
    // A search still under way now holds an old number and cannot refill the cleared list.
    ++_searchGeneration;
    _text.clear();
    _candidates.clear();
    _target.reset();
    emit changed();
}

bool CustomerMergeController::merge(MergeDone done)
{
    // Covers a target whose own label is empty, which setText() keeps when the text is empty.
    if (_text.isEmpty())
        _target.reset();
    if (!_target || !_target->id || !_src.id)
        return false;
    // A copy, because reset() empties _target before done is given the customer.
    const Customer chosen = *_target;
    CustomerService().merge(*_src.id, *chosen.id, this, [this, chosen, done = std::move(done)](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
        case WriteEnding::Settled:
            reset();
            done(written.ending, chosen);
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            done(written.ending, std::nullopt);
            return;
        }
    });
    return true;
}

} // namespace vantrel
