/*
 * Keeps a local copy of one type's dictionary entries for display and dragging, while the lists
 * that count live in the summary controller's map. A reload copies the entries out of that map,
 * for custom fields filtered by tag. Writes go to the service, and their callbacks patch the
 * shared list first, announce it through the summary's signal and then bring the local copy into
 * line. A drag is the exception: it changes the local copy at once, and the shared list only hears
 * of the new order after a Done answer.
 */
#include "controller/customer/customer_dict_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"
#include "service/error_bar.h"

#include <algorithm>
#include <memory>

namespace vantrel {

namespace {

constexpr qint64 kDictCustomFields = 4;

// The pointer leads into the summary's own map, so a write through it changes the list every
// reader of the summary sees. It is meant for use right away, not for keeping. With `create` false
// a type without a list yields nullptr, the same answer as when no summary exists.
QList<CustomerDataDic> *dictSummaryList(qint64 type, bool create)
{
    CustomerSummaryController *summary = CustomerSummaryController::to();
    if (!summary)
        return nullptr;
    auto &map = summary->customerDataDicMapType();
    auto it = map.find(type);
    if (it == map.end()) {
        if (!create)
            return nullptr;
        it = map.insert(type, {});
    }
    return &*it;
}

void dictSummaryChanged()
{
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        emit summary->changed();
}

} // namespace

// Type 4 has no title here: only editWord() knows custom fields, so this and manageWord() answer
// an empty string for it, as for any type not listed.
QString CustomerDataDicManageController::manageTitle(qint64 type)
{
    switch (type) {
    case 1: return QStringLiteral("客户渠道管理");
    case 2: return QStringLiteral("消费类型管理");
    case 3: return QStringLiteral("客户标签管理");
    case 6: return QStringLiteral("客户等级管理");
    default: return {};
    }
}

QString CustomerDataDicManageController::manageWord(qint64 type)
{
    switch (type) {
    case 1: return QStringLiteral("渠道");
    case 2: return QStringLiteral("类型");
    case 3: return QStringLiteral("标签");
    case 6: return QStringLiteral("等级");
    default: return {};
    }
}

QString CustomerDataDicManageController::editWord(qint64 type)
{
    return type == kDictCustomFields ? QStringLiteral("字段") : manageWord(type);
}

bool CustomerDataDicManageController::isSystem(const CustomerDataDic &entry)
{
    // An entry without an id counts as a system entry, as does one whose id equals kSystemIdMax.
    // The loops that collect own ids rely on this: once isSystem() is false, the id can be
    // dereferenced.
    return !entry.id || *entry.id <= CustomerSummaryController::kSystemIdMax;
}

CustomerDataDicManageController::CustomerDataDicManageController(qint64 type, QString tag, QObject *parent)
    : Controller(parent), _type(type), _tag(std::move(tag))
{
}

void CustomerDataDicManageController::onInit()
{
    // Every write of the dictionary has it read again; the list follows.
    if (CustomerSummaryController *summary = CustomerSummaryController::to())
        connect(summary, &CustomerSummaryController::dataDicsRead, this, &CustomerDataDicManageController::reloadDics);
    // The signal only tells of reads still to come, so the entries already held are fetched here.
    reloadDics();
}

// Looks in the shared list, not in `_dics`, so callers can change the entry in place. The pointer
// is good only until that list gains, loses or reorders entries, so look it up anew for each
// change.
CustomerDataDic *CustomerDataDicManageController::_summaryEntry(qint64 id) const
{
    QList<CustomerDataDic> *list = dictSummaryList(_type, false);
    if (!list)
        return nullptr;
    for (CustomerDataDic &entry : *list)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

// Replaces the local copy as a whole: an order dragged but not yet written to the shared list is
// lost here.
void CustomerDataDicManageController::reloadDics()
{
    CustomerSummaryController *summary = CustomerSummaryController::to();
    _dics = summary ? summary->filterDataDicsByTypeForManage(_type) : QList<CustomerDataDic>();
    if (_type == kDictCustomFields) {
        // Choices do not survive a reload of the custom fields, so an id that has left the list
        // cannot stay chosen.
        _chosenIds.clear();
        const bool pane = _tag == paneTag();
        const bool choice = _tag == choiceTag();
        _dics.erase(std::remove_if(_dics.begin(), _dics.end(),
                                   [pane, choice](const CustomerDataDic &entry) {
                                       // An absent `isUse` counts as not in use, so such a field
                                       // is offered in the choice and kept out of the pane. With
                                       // neither of the two tags the predicate is true for every
                                       // entry and the list ends up empty.
                                       const bool inUse = entry.isUse && *entry.isUse == 1;
                                       return pane ? !inUse : (choice ? inUse : true);
                                   }),
                    _dics.end());
    }
    emit changed();
}

// With A B C D, dragging A to C gives B A C D, and dragging D to B gives A D B C. An unknown id
// leaves the list alone and emits nothing. The two ids must differ, which drop() checks: once
// erased, an entry could not be found as its own target.
void CustomerDataDicManageController::moveToTarget(qint64 draggedId, qint64 targetId)
{
    const auto byId = [this](qint64 id) {
        return std::find_if(_dics.begin(), _dics.end(), [id](const CustomerDataDic &entry) { return entry.id == id; });
    };
    const auto dragged = byId(draggedId);
    if (dragged == _dics.end() || byId(targetId) == _dics.end())
        return;
    // A copy, since the erase below destroys the element the iterator points to.
    const CustomerDataDic moved = *dragged;
    _dics.erase(dragged);
    // The target is searched again because the erase invalidates iterators and moves later entries
    // one place forward.
    _dics.insert(byId(targetId) - _dics.begin(), moved);
    emit changed();
}

void CustomerDataDicManageController::sortDicsByIndex()
{
    qint64 next = 1;
    for (CustomerDataDic &entry : _dics)
        if (!isSystem(entry))
            entry.sortNo = next++;
}

// Numbers the local copy first, then carries the numbers to the shared entries by id. The shared
// list is sorted only after all numbers are in, since sorting moves the entries that the looked-up
// pointers refer to.
void CustomerDataDicManageController::updateDataDicsSort()
{
    sortDicsByIndex();
    for (const CustomerDataDic &entry : _dics)
        if (CustomerDataDic *shared = _summaryEntry(*entry.id))
            shared->sortNo = entry.sortNo;
    if (CustomerSummaryController *summary = CustomerSummaryController::to()) {
        summary->sortDataDicsBySortNo(_type);
        emit summary->changed();
    }
    emit changed();
}

void CustomerDataDicManageController::fallbackSortDics()
{
    // The drag never touched the shared list, so reading it again brings back the order from
    // before the drop.
    reloadDics();
}

// System entries keep their places and the own entries fill the remaining slots in turn. With S A
// B shown and the order B, A, the result is S B A.
void CustomerDataDicManageController::_putInOrder(const QList<qint64> &ownOrder)
{
    QList<CustomerDataDic> own;
    for (qint64 id : ownOrder)
        for (const CustomerDataDic &entry : std::as_const(_dics))
            if (entry.id == id)
                own.append(entry);
    qsizetype held = 0;
    for (const CustomerDataDic &entry : std::as_const(_dics))
        held += isSystem(entry) ? 0 : 1;
    // The counts must match, or the loop below would run past the end of `own`: two ids sent while
    // three own entries are now held would leave the third slot without an entry.
    if (own.size() != held)
        return; // the entries changed meanwhile: the read that follows tells
    qsizetype next = 0;
    for (CustomerDataDic &entry : _dics)
        if (!isSystem(entry))
            entry = own.at(next++);
}

void CustomerDataDicManageController::toggleChosen(qint64 id)
{
    // removeOne() answers false when the id was not there, which makes it a first click. Ids are
    // appended, so the list keeps the order of the clicks, and choiceDataDics() numbers the fields
    // in that order.
    if (!_chosenIds.removeOne(id))
        _chosenIds.append(id);
    emit changed();
}

// True means that the drop was taken up, not that the order was saved; `done` tells that.
bool CustomerDataDicManageController::drop(qint64 draggedId, qint64 targetId, Ended done)
{
    if (draggedId == targetId)
        return false;
    moveToTarget(draggedId, targetId);
    // The order is captured by value because a reload may replace `_dics` before the answer
    // arrives.
    QList<qint64> order;
    for (const CustomerDataDic &entry : std::as_const(_dics))
        if (!isSystem(entry))
            order.append(*entry.id);
    // With no own entries sortDataDics() answers Refused on the spot, so this callback, and `done`
    // with it, can run before drop() returns.
    sortDataDics([this, order, done = std::move(done)](WriteEnding ending) {
        switch (ending) {
        case WriteEnding::Done:
            // In the order sent, also when a read of an earlier write has
            // put the list back meanwhile.
            _putInOrder(order);
            updateDataDicsSort();
            break;
        case WriteEnding::Refused:
            fallbackSortDics();
            break;
        case WriteEnding::Settled:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            // The dictionary is read again: the order shown is the one held.
            break;
        }
        if (done)
            done(ending);
    });
    return true;
}

void CustomerDataDicManageController::createDataDic(CustomerDataDic entry, Ended done)
{
    // An entry read without a number counts as 0; the new one goes after the largest.
    qint64 largest = 0;
    // The largest number is taken from the entries held here: 2, 5 and one without a number give 6
    // for the new entry, and an empty list gives 1.
    for (const CustomerDataDic &held : _dics)
        largest = std::max(largest, held.sortNo.value_or(0));
    entry.type = _type;
    entry.sortNo = largest + 1;
    CustomerService().createDataDic({entry}, this, [this, done = std::move(done)](const Written<QList<CustomerDataDic>> &written) {
        if (written.ending == WriteEnding::Done && written.value && !written.value->isEmpty()) {
            // The first entry of a type that had none starts its list.
            if (QList<CustomerDataDic> *list = dictSummaryList(_type, true)) {
                CustomerDataDic created = written.value->first();
                // An answer without a deletion mark is stored as explicitly not deleted; a mark
                // that came with the answer is kept.
                if (!created.isDeleted)
                    created.isDeleted = 0;
                list->append(created);
                // The summary needs no check here: dictSummaryList() returned a list, which it
                // does only when a summary exists.
                CustomerSummaryController::to()->sortDataDicsBySortNo(_type);
                dictSummaryChanged();
            }
            reloadDics();
        }
        if (done)
            done(written.ending);
    });
}

// Only the name is taken over from the answer, in the shared entry and in the local one. There is
// no reload, so the chosen ids and the order shown stay as they are.
void CustomerDataDicManageController::updateDataDic(const CustomerDataDic &entry, Ended done)
{
    CustomerService().updateDataDic(entry, this, [this, done = std::move(done)](const Written<CustomerDataDic> &written) {
        if (written.ending == WriteEnding::Done && written.value && written.value->id) {
            const qint64 id = *written.value->id;
            if (CustomerDataDic *shared = _summaryEntry(id)) {
                shared->name = written.value->name;
                dictSummaryChanged();
            }
            for (CustomerDataDic &held : _dics)
                if (held.id == id)
                    held.name = written.value->name;
            emit changed();
        }
        if (done)
            done(written.ending);
    });
}

void CustomerDataDicManageController::deleteDataDic(qint64 id, Ended done)
{
    CustomerService().deleteDataDic(id, this, [this, id, done = std::move(done)](const Written<NoData> &written) {
        // The removal needs only the id from the call, not a value from the answer. An id already
        // gone from the shared list removes nothing.
        if (carriedOut(written.ending)) {
            if (QList<CustomerDataDic> *list = dictSummaryList(_type, false)) {
                list->removeIf([id](const CustomerDataDic &entry) { return entry.id == id; });
                dictSummaryChanged();
            }
            reloadDics();
        }
        if (done)
            done(written.ending);
    });
}

// Sends the own ids in the order shown and changes no list itself; applying or undoing the order
// is left to the callback, as drop() does.
void CustomerDataDicManageController::sortDataDics(Ended done)
{
    QList<qint64> ids;
    for (const CustomerDataDic &entry : _dics)
        if (!isSystem(entry))
            ids.append(*entry.id);
    if (ids.isEmpty()) {
        ErrorBar::showWarning(QStringLiteral("无需要排序的数据"));
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    CustomerService().sortDataDics(ids, this, [done = std::move(done)](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void CustomerDataDicManageController::choiceDataDics(Ended done)
{
    if (_chosenIds.isEmpty()) {
        ErrorBar::showWarning(QStringLiteral("请先选择"));
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    qint64 base = 0;
    // Walks from the back to find the last field in use, counting on the shared list being sorted
    // by number. Unused fields behind it are passed over: in use 1, 2, 3 and unused 9 give a base
    // of 3. With none in use the base stays 0.
    if (const QList<CustomerDataDic> *list = dictSummaryList(_type, false))
        for (auto it = list->crbegin(); it != list->crend(); ++it)
            if (it->isUse && *it->isUse == 1) {
                base = it->sortNo.value_or(0);
                break;
            }
    QList<CustomerDataDic> entries;
    for (qint64 id : _chosenIds) {
        CustomerDataDic entry;
        entry.id = id;
        // The size is read before the append, so with a base of 3 the first chosen field gets 4
        // and the second 5.
        entry.sortNo = base + entries.size() + 1;
        entries.append(entry);
    }
    CustomerService().useDataDics(_type, entries, this, [this, entries, done = std::move(done)](const Written<NoData> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            // The shared entries take the same numbers that were sent, so the list can be sorted
            // at once without waiting for a fresh read.
            for (const CustomerDataDic &chosen : entries)
                if (CustomerDataDic *shared = _summaryEntry(*chosen.id)) {
                    shared->isUse = 1;
                    shared->isShow = 1;
                    shared->sortNo = chosen.sortNo;
                }
            if (CustomerSummaryController *summary = CustomerSummaryController::to()) {
                summary->sortDataDicsBySortNo(_type);
                emit summary->changed();
            }
            reloadDics();
            // The pane's list is another instance, and onInit() connects it to `dataDicsRead`, not
            // to the summary's `changed`, so it has to be told directly. It may not be registered,
            // hence the check.
            if (auto *pane = Registry::shared().find<CustomerDataDicManageController>(paneTag()))
                pane->reloadDics();
            break;
        case WriteEnding::Refused:
            // The choice starts again from the dictionary as it is.
            reloadDics();
            break;
        case WriteEnding::Settled:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            break; // the dictionary is read again
        }
        if (done)
            done(written.ending);
    });
}

// Clears only the use mark; `isShow` and the number stay on the shared entry until a later choice
// overwrites both.
void CustomerDataDicManageController::unchoiceDataDics(const QList<qint64> &ids, Ended done)
{
    CustomerService().unuseDataDics(_type, ids, this, [this, ids, done = std::move(done)](const Written<NoData> &written) {
        if (written.ending == WriteEnding::Done) {
            for (qint64 id : ids)
                if (CustomerDataDic *shared = _summaryEntry(id))
                    shared->isUse = 0;
            dictSummaryChanged();
            reloadDics();
        }
        if (done)
            done(written.ending);
    });
}

} // namespace vantrel
