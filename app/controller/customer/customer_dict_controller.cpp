#include "controller/customer/customer_dict_controller.h"

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"
#include "service/customer/customer_service.h"

#include <QPointer>

#include <algorithm>
#include <memory>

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

template <class T>
Done<Result<T>> CustomerDataDicManageController::_settling(std::function<std::optional<T>()> settled, Answer<T> handle)
{
    return [this, settled = std::move(settled), handle = std::move(handle)](Result<T> result, const CallStatus &status) {
        if (status.ok() || !status.needsReread()) {
            handle(result, status);
            return;
        }
        WriteOutcome::afterSettled(status, this, [this, result, status, settled, handle] {
            rereadDics([result, status, settled, handle](bool readOk) {
                if (readOk && settled)
                    if (std::optional<T> value = settled()) {
                        handle(Result<T>{QStringLiteral("0000"), QString(), std::move(value)}, CallStatus::done());
                        return;
                    }
                handle(result, status);
            });
        });
    };
}

void CustomerDataDicManageController::rereadDics(std::function<void(bool readOk)> done)
{
    CustomerSummaryController *summary = CustomerSummaryController::to();
    if (!summary) {
        if (done)
            done(false);
        return;
    }
    QPointer<CustomerDataDicManageController> self(this);
    summary->loadDataDicTypeMap([self, done = std::move(done)] {
        if (!self)
            return;
        const CustomerSummaryController *read = CustomerSummaryController::to();
        const bool readOk = read && read->dataDicStatus().ok();
        self->reloadDics();
        if (done)
            done(readOk);
    });
}

QSet<qint64> CustomerDataDicManageController::_heldIds() const
{
    QSet<qint64> ids;
    if (const QList<CustomerDataDic> *list = dictSummaryList(_type, false))
        for (const CustomerDataDic &entry : *list)
            if (entry.id)
                ids.insert(*entry.id);
    return ids;
}

void CustomerDataDicManageController::_findCreated(
    const QString &name, const QSet<qint64> &before,
    std::function<void(bool readOk, std::optional<CustomerDataDic> found)> answer)
{
    rereadDics([this, name, before, answer = std::move(answer)](bool readOk) {
        std::optional<CustomerDataDic> found;
        if (readOk)
            if (const QList<CustomerDataDic> *list = dictSummaryList(_type, false))
                for (const CustomerDataDic &entry : *list)
                    if (entry.id && !before.contains(*entry.id) && entry.isDeleted.value_or(0) == 0
                        && entry.name.value_or(QString()).trimmed() == name.trimmed())
                        found = entry;
        answer(readOk, found);
    });
}

bool CustomerDataDicManageController::drop(qint64 draggedId, qint64 targetId, Answer<bool> done)
{
    if (draggedId == targetId)
        return false;
    moveToTarget(draggedId, targetId);
    sortDataDics([this, done = std::move(done)](const Result<bool> &result, const CallStatus &status) {
        if (dictSucceeded(result))
            updateDataDicsSort();
        else
            fallbackSortDics();
        if (done)
            done(result, status);
    });
    return true;
}

bool CustomerDataDicManageController::createDataDic(CustomerDataDic entry, Answer<QList<CustomerDataDic>> done)
{
    if (_saving)
        return false;
    _saving = true;
    // An entry read without a number counts as 0; the new one goes after the largest.
    qint64 largest = 0;
    for (const CustomerDataDic &held : _dics)
        largest = std::max(largest, held.sortNo.value_or(0));
    entry.type = _type;
    entry.sortNo = largest + 1;
    // After a try whose outcome stayed unknown, what it may have made is
    // looked for among the entries that were not there before that try.
    if (!_pendingCreate.unsettled())
        _createBefore = _heldIds();
    const QSet<qint64> before = _createBefore;
    const QString name = entry.name.value_or(QString());
    auto found = std::make_shared<std::optional<CustomerDataDic>>();
    auto look = [this, name, before, found](const WriteOutcome::Answer &answer) {
        _findCreated(name, before, [found, answer](bool readOk, std::optional<CustomerDataDic> hit) {
            *found = std::move(hit);
            answer(readOk, found->has_value());
        });
    };
    auto finish = [this, done = std::move(done)](const Result<QList<CustomerDataDic>> &result, const CallStatus &status) {
        _saving = false;
        if (done)
            done(result, status);
    };
    auto foundResult = [found] {
        return Result<QList<CustomerDataDic>>{QStringLiteral("0000"), QString(), QList<CustomerDataDic>{**found}};
    };
    auto answered = [this, look, found, finish, foundResult](Result<QList<CustomerDataDic>> result,
                                                             const CallStatus &status) {
        if (result.code == QLatin1String("0000") && result.data && !result.data->isEmpty()) {
            _pendingCreate.settled(WriteOutcome::Created::Found);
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
            finish(result, status);
            return;
        }
        if (!status.needsReread()) {
            finish(result, status);
            return;
        }
        if (status.unknown()) {
            WriteOutcome::settleCreate(status, this, look,
                                       [this, result, status, found, finish, foundResult](WriteOutcome::Created ending) {
                                           _pendingCreate.settled(ending);
                                           if (ending == WriteOutcome::Created::Found && *found)
                                               finish(foundResult(), CallStatus::done());
                                           else
                                               finish(result, status);
                                       });
            return;
        }
        // Refused as there already ("已存在"): an earlier try whose answer
        // was lost may have made it.
        WriteOutcome::afterSettled(status, this, [look, result, status, finish, foundResult] {
            look([result, status, finish, foundResult](bool, bool there) {
                if (there)
                    finish(foundResult(), CallStatus::done());
                else
                    finish(result, status);
            });
        });
    };
    _pendingCreate.press(
        this, look, [this, entry, answered] { CustomerService().createDataDic({entry}, this, answered); },
        [finish, foundResult] { finish(foundResult(), CallStatus::done()); },
        [finish] {
            CallStatus still;
            still.outcome = CallOutcome::Unknown;
            still.message = WriteOutcome::stillUnknownMessage();
            finish(localResult<QList<CustomerDataDic>>(still.message), still);
        });
    return true;
}
bool CustomerDataDicManageController::updateDataDic(const CustomerDataDic &entry, Answer<CustomerDataDic> done)
{
    if (_saving)
        return false;
    _saving = true;
    const std::optional<qint64> id = entry.id;
    const QString name = entry.name.value_or(QString()).trimmed();
    auto settled = [this, id, name]() -> std::optional<CustomerDataDic> {
        const CustomerDataDic *held = id ? _summaryEntry(*id) : nullptr;
        if (held && held->name.value_or(QString()).trimmed() == name)
            return *held;
        return std::nullopt;
    };
    auto handle = [this, done = std::move(done)](const Result<CustomerDataDic> &result, const CallStatus &status) {
        _saving = false;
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
            done(result, status);
    };
    CustomerService().updateDataDic(entry, this, _settling<CustomerDataDic>(std::move(settled), std::move(handle)));
    return true;
}

void CustomerDataDicManageController::deleteDataDic(qint64 id, Answer<bool> done)
{
    auto gone = [this, id]() -> std::optional<bool> {
        const CustomerDataDic *held = _summaryEntry(id);
        return !held || held->isDeleted.value_or(0) == 1 ? std::optional<bool>(true) : std::nullopt;
    };
    auto handle = [this, id, done = std::move(done)](const Result<bool> &result, const CallStatus &status) {
        if (dictSucceeded(result)) {
            if (QList<CustomerDataDic> *list = dictSummaryList(_type, false)) {
                list->removeIf([id](const CustomerDataDic &entry) { return entry.id == id; });
                dictSummaryChanged();
            }
            reloadDics();
        }
        if (done)
            done(result, status);
    };
    CustomerService().deleteDataDic(id, this, _settling<bool>(std::move(gone), std::move(handle)));
}

void CustomerDataDicManageController::sortDataDics(Answer<bool> done)
{
    QList<qint64> ids;
    for (const CustomerDataDic &entry : _dics)
        if (!isSystem(entry))
            ids.append(*entry.id);
    if (ids.isEmpty()) {
        if (done)
            done(localResult<bool>(QStringLiteral("无需要排序的数据")), CallStatus::refused(QStringLiteral("10000"),
                                                                                     QStringLiteral("无需要排序的数据")));
        return;
    }
    // Read again, the list shows the order the backend holds; the sort
    // arrived when that is the order sent.
    auto inOrder = [this, ids]() -> std::optional<bool> {
        QList<qint64> held;
        for (const CustomerDataDic &entry : std::as_const(_dics))
            if (!isSystem(entry))
                held.append(*entry.id);
        return held == ids ? std::optional<bool>(true) : std::nullopt;
    };
    auto handle = [done = std::move(done)](const Result<bool> &result, const CallStatus &status) {
        if (done)
            done(result, status);
    };
    CustomerService().sortDataDics(ids, this, _settling<bool>(std::move(inOrder), std::move(handle)));
}

void CustomerDataDicManageController::choiceDataDics(Answer<bool> done)
{
    if (_chosenIds.isEmpty()) {
        if (done)
            done(localResult<bool>(QStringLiteral("请先选择")),
                 CallStatus::refused(QStringLiteral("10000"), QStringLiteral("请先选择")));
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
    auto inUse = [this, entries]() -> std::optional<bool> {
        for (const CustomerDataDic &chosen : entries) {
            const CustomerDataDic *held = _summaryEntry(*chosen.id);
            if (!held || held->isUse.value_or(0) != 1)
                return std::nullopt;
        }
        return true;
    };
    auto handle = [this, entries, done = std::move(done)](const Result<bool> &result, const CallStatus &status) {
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
            done(result, status);
    };
    CustomerService().useDataDics(_type, entries, this, _settling<bool>(std::move(inUse), std::move(handle)));
}

void CustomerDataDicManageController::unchoiceDataDics(const QList<qint64> &ids, Answer<bool> done)
{
    auto unused = [this, ids]() -> std::optional<bool> {
        for (qint64 id : ids)
            if (const CustomerDataDic *held = _summaryEntry(id); held && held->isUse.value_or(0) == 1)
                return std::nullopt;
        return true;
    };
    auto handle = [this, ids, done = std::move(done)](const Result<bool> &result, const CallStatus &status) {
        if (dictSucceeded(result)) {
            for (qint64 id : ids)
                if (CustomerDataDic *shared = _summaryEntry(id))
                    shared->isUse = 0;
            dictSummaryChanged();
            reloadDics();
        }
        if (done)
            done(result, status);
    };
    CustomerService().unuseDataDics(_type, ids, this, _settling<bool>(std::move(unused), std::move(handle)));
}

} // namespace vantrel
