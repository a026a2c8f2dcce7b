#include "controller/customer/customer_dict_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr qint64 kDictCustomFields = 4;

bool dictSucceeded(const Result<bool> &result)
{
    return result.code == QLatin1String("0000") && result.data.value_or(false);
}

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
    return !entry.id || *entry.id <= CustomerSummaryController::kSystemIdMax;
}

CustomerDataDicManageController::CustomerDataDicManageController(qint64 type, QString tag, QObject *parent)
    : Controller(parent), _type(type), _tag(std::move(tag))
{
}

void CustomerDataDicManageController::onInit()
{
    reloadDics();
}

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

void CustomerDataDicManageController::reloadDics()
{
    CustomerSummaryController *summary = CustomerSummaryController::to();
    _dics = summary ? summary->filterDataDicsByTypeForManage(_type) : QList<CustomerDataDic>();
    if (_type == kDictCustomFields) {
        _chosenIds.clear();
        const bool pane = _tag == paneTag();
        const bool choice = _tag == choiceTag();
        _dics.erase(std::remove_if(_dics.begin(), _dics.end(),
                                   [pane, choice](const CustomerDataDic &entry) {
                                       const bool inUse = entry.isUse && *entry.isUse == 1;
                                       return pane ? !inUse : (choice ? inUse : true);
                                   }),
                    _dics.end());
    }
    emit changed();
}

void CustomerDataDicManageController::moveToTarget(qint64 draggedId, qint64 targetId)
{
    const auto byId = [this](qint64 id) {
        return std::find_if(_dics.begin(), _dics.end(), [id](const CustomerDataDic &entry) { return entry.id == id; });
    };
    const auto dragged = byId(draggedId);
    if (dragged == _dics.end() || byId(targetId) == _dics.end())
        return;
    const CustomerDataDic moved = *dragged;
    _dics.erase(dragged);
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
    reloadDics();
}

void CustomerDataDicManageController::toggleChosen(qint64 id)
{
    if (!_chosenIds.removeOne(id))
        _chosenIds.append(id);
    emit changed();
}

bool CustomerDataDicManageController::drop(qint64 draggedId, qint64 targetId, Answer<bool> done)
{
    if (draggedId == targetId)
        return false;
    moveToTarget(draggedId, targetId);
    sortDataDics([this, done = std::move(done)](const Result<bool> &result) {
        if (dictSucceeded(result))
            updateDataDicsSort();
        else
            fallbackSortDics();
        if (done)
            done(result);
    });
    return true;
}

void CustomerDataDicManageController::createDataDic(CustomerDataDic entry, Answer<QList<CustomerDataDic>> done)
{
    // An entry read without a number counts as 0; the new one goes after the largest.
    qint64 largest = 0;
    for (const CustomerDataDic &held : _dics)
        largest = std::max(largest, held.sortNo.value_or(0));
    entry.type = _type;
    entry.sortNo = largest + 1;
    CustomerService().createDataDic({entry}, this, [this, done = std::move(done)](Result<QList<CustomerDataDic>> result,
                                                                                  const CallStatus &) {
        if (result.code == QLatin1String("0000") && result.data && !result.data->isEmpty()) {
            // The first entry of a type that had none starts its list.
            if (QList<CustomerDataDic> *list = dictSummaryList(_type, true)) {
                CustomerDataDic created = result.data->first();
                if (!created.isDeleted)
                    created.isDeleted = 0;
                list->append(created);
                CustomerSummaryController::to()->sortDataDicsBySortNo(_type);
                dictSummaryChanged();
            }
            reloadDics();
        }
        if (done)
            done(result);
    });
}

void CustomerDataDicManageController::updateDataDic(const CustomerDataDic &entry, Answer<CustomerDataDic> done)
{
    CustomerService().updateDataDic(entry, this, [this, done = std::move(done)](Result<CustomerDataDic> result,
                                                                               const CallStatus &) {
        if (result.code == QLatin1String("0000") && result.data && result.data->id) {
            const qint64 id = *result.data->id;
            if (CustomerDataDic *shared = _summaryEntry(id)) {
                shared->name = result.data->name;
                dictSummaryChanged();
            }
            for (CustomerDataDic &held : _dics)
                if (held.id == id)
                    held.name = result.data->name;
            emit changed();
        }
        if (done)
            done(result);
    });
}

void CustomerDataDicManageController::deleteDataDic(qint64 id, Answer<bool> done)
{
    CustomerService().deleteDataDic(id, this, [this, id, done = std::move(done)](Result<bool> result, const CallStatus &) {
        if (dictSucceeded(result)) {
            if (QList<CustomerDataDic> *list = dictSummaryList(_type, false)) {
                list->removeIf([id](const CustomerDataDic &entry) { return entry.id == id; });
                dictSummaryChanged();
            }
            reloadDics();
        }
        if (done)
            done(result);
    });
}

void CustomerDataDicManageController::sortDataDics(Answer<bool> done)
{
    QList<qint64> ids;
    for (const CustomerDataDic &entry : _dics)
        if (!isSystem(entry))
            ids.append(*entry.id);
    if (ids.isEmpty()) {
        if (done)
            done(localResult<bool>(QStringLiteral("无需要排序的数据")));
        return;
    }
    CustomerService().sortDataDics(ids, this, [done = std::move(done)](Result<bool> result, const CallStatus &) {
        if (done)
            done(result);
    });
}

void CustomerDataDicManageController::choiceDataDics(Answer<bool> done)
{
    if (_chosenIds.isEmpty()) {
        if (done)
            done(localResult<bool>(QStringLiteral("请先选择")));
        return;
    }
    qint64 base = 0;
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
        entry.sortNo = base + entries.size() + 1;
        entries.append(entry);
    }
    CustomerService().useDataDics(_type, entries, this, [this, entries, done = std::move(done)](Result<bool> result,
                                                                                              const CallStatus &) {
        if (dictSucceeded(result)) {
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
            if (auto *pane = Registry::shared().find<CustomerDataDicManageController>(paneTag()))
                pane->reloadDics();
        } else {
            // The choice starts again from the dictionary as it is.
            reloadDics();
        }
        if (done)
            done(result);
    });
}

void CustomerDataDicManageController::unchoiceDataDics(const QList<qint64> &ids, Answer<bool> done)
{
    CustomerService().unuseDataDics(_type, ids, this, [this, ids, done = std::move(done)](Result<bool> result,
                                                                                         const CallStatus &) {
        if (dictSucceeded(result)) {
            for (qint64 id : ids)
                if (CustomerDataDic *shared = _summaryEntry(id))
                    shared->isUse = 0;
            dictSummaryChanged();
            reloadDics();
        }
        if (done)
            done(result);
    });
}

} // namespace vantrel
