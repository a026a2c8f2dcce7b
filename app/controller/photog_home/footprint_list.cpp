/*
 * Reads footprints page by page and keeps them both as a flat list and as day groups. Every read
 * goes through one request helper, which numbers it and passes on only the answer to the latest
 * number. A good answer replaces or extends the flat list, the groups are rebuilt from it, and
 * listeners are told.
 */
#include "controller/photog_home/footprint_list.h"

#include "controller/photog_home/showcase_rules.h"
#include "service/user_footprint_service.h"
#include "utils/clock.h"

namespace vantrel {

FootprintList::FootprintList(std::optional<qint64> uid, QObject *parent) : QObject(parent), _uid(uid) {}

QList<FootprintList::Group> FootprintList::group(const QList<UserFootprint> &prints, const QDateTime &now)
{
    QList<Group> groups;
    // Only neighbours are compared: labels A, A, B give two groups, while A, B, A would give
    // three, so the order of the input decides the grouping.
    for (const UserFootprint &print : prints) {
        const QString label = ShowcaseRules::dayLabel(print.createTime, now);
        if (groups.isEmpty() || groups.last().label != label)
            groups.append(Group{label, {}});
        groups.last().prints.append(print);
    }
    return groups;
}

void FootprintList::_request(qint64 offset, std::function<void(QList<UserFootprint>, const CallStatus &)> done)
{
    // A newer request or a directly taken first page raises the number, so an older answer is
    // dropped without its callback running.
    const quint64 generation = ++_generation;
    auto answered = [this, generation, done](QList<UserFootprint> list, const CallStatus &status) {
        if (generation == _generation)
            done(std::move(list), status);
    };
    if (_uid)
        UserFootprintService().getListByUser(*_uid, offset, this, answered);
    else
        UserFootprintService().getList(offset, this, answered);
}

void FootprintList::_fail(const CallStatus &status)
{
    emit failed(status);
    emit updated();
}

void FootprintList::loadData()
{
    // A later page still out loses its answer to this request and could not clear the flag itself.
    _loading = false;
    _request(0, [this](QList<UserFootprint> list, const CallStatus &status) {
        if (!status.ok()) {
            _firstPageStatus = status;
            _firstLoading = false;
            return _fail(status);
        }
        takeFirstPage(std::move(list));
    });
}

void FootprintList::takeFirstPage(QList<UserFootprint> list)
{
    ++_generation;
    _prints = std::move(list);
    _groups = group(_prints, Clock::now());
    _firstLoading = false;
    _firstPageStatus = CallStatus::done();
    emit updated();
}

void FootprintList::loadMore()
{
    if (_loading || !_hasMore || _firstLoading)
        return;
    _loading = true;
    // The count held is the next offset: with 20 held, an answer of 7 makes 27 and ends the
    // paging.
    _request(_prints.size(), [this](QList<UserFootprint> list, const CallStatus &status) {
        _loading = false;
        if (!status.ok())
            return _fail(status);
        _hasMore = list.size() >= ShowcaseRules::kPageSize;
        _prints.append(list);
        _groups = group(_prints, Clock::now());
        emit updated();
    });
}

} // namespace vantrel
