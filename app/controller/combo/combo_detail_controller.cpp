/*
 * Backs the form that edits one package: it reads the package with its SKUs, turns option groups
 * into SKU combinations, checks and stores the form, and uploads a cover. _readRecord() fetches
 * the record and then its SKUs, and _applyCombo() spreads them over _combo, _form, _skuList and
 * _specList. A change to a value of an option group goes to the backend first and ends in
 * updateSkuList(), which rebuilds _skuList from _specList. save() tests the form, sends saveBody()
 * and keeps the returned record as the new _combo. Answers come back through callbacks, so option
 * groups are found again by title and outdated reads are dropped by generation.
 */
#include "controller/combo/combo_detail_controller.h"

#include "controller/combo/showcase_access.h"
#include "platform/background_work.h"
#include "service/cloud_put.h"
#include "service/combo_service.h"
#include "service/combo_sku_service.h"
#include "service/combo_spec_service.h"
#include "service/combo_spec_val_service.h"
#include "service/service_rules.h"
#include "utils/common_util.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QSize>
#include <QHash>
#include <QImage>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vantrel {

namespace {

// The key of a SKU's items for the given titles, or none when the SKU lacks
// one of them: the values in the titles' order.
std::optional<QString> comboSkuKey(const ComboSku &sku, const QStringList &titles)
{
    // Items are looked up by title, so their order inside the SKU does not matter. Items whose
    // title is not asked for are ignored, which lets a SKU still match after one of its option
    // groups has gone.
    QString key;
    for (const QString &title : titles) {
        const ComboSpecItem *found = nullptr;
        for (const ComboSpecItem &item : sku.spec)
            if (item.specTitle == title) {
                found = &item;
                break;
            }
        if (!found)
            return std::nullopt;
        key += found->val;
        // The separator keeps neighbouring values apart: without it "1" + "23" and "12" + "3"
        // would give the same key. regenerateSkus() builds its keys in the same way, and the two
        // must stay in step.
        key += QChar(0x1f);
    }
    return key;
}

} // namespace

ComboDetailController::ComboDetailController(const Combo &combo)
    : ShowcaseRecordEditor(PermissionKeys::manageCombo), _combo(combo)
{
    // The form shows the package as handed in until the first read replaces it.
    _initSetting();
}

ComboDetailController::~ComboDetailController() = default;

QString ComboDetailController::recordCover() const
{
    return _combo.firstCover();
}

// --- reads ---------------------------------------------------------------------

void ComboDetailController::_readRecord(quint64 generation)
{
    // The id is copied so that the callback names the record this read was started for, whatever
    // _combo holds by then.
    const qint64 id = _combo.id;
    ComboService().getInfo(id, this, [this, generation, id](std::optional<Combo> combo, const CallStatus &status) {
        // An outdated answer leaves without _partRead() or _recordRead(); the accounting belongs
        // to the newer read.
        if (!_isCurrent(generation))
            return;
        // A call that succeeded but brought no record counts as a malformed read, so that an ok
        // status is not reported for a missing package. The SKUs are not requested in this case.
        if (!combo) {
            // Nothing of a record that could not be read reaches the form.
            _partRead(Part::record, status.ok() ? CallStatus::malformedRead() : status);
            _recordRead();
            return;
        }
        ComboSkuService().getList(id, this, [this, generation, combo](QList<ComboSku> skus, const CallStatus &status) {
            // Tested a second time because a newer read may have started while the SKUs were under
            // way.
            if (!_isCurrent(generation))
                return;
            // The record and its SKUs are one read: a package of several
            // specifications without its SKUs would save them away.
            if (_partRead(Part::record, status))
                _applyCombo(*combo, skus);
            _recordRead();
        });
    });
}

void ComboDetailController::_applyCombo(const Combo &combo, const QList<ComboSku> &skus)
{
    // When the edits are kept, nothing of the fresh read is taken over: record, SKUs and form stay
    // as they are together, and no signal is emitted from here.
    if (_keepEditsOver(_combo, combo))
        return;
    _combo = combo;
    _skuList = skus;
    // The groups found in the SKUs are merged into those already held, so a group or value that no
    // SKU uses stays in the list. Without SKUs the list is left untouched.
    if (!_skuList.isEmpty())
        _specList = specsFromSkus(_skuList, _specList);
    // Must follow the assignment of _combo, from which the form is filled. The signals come last,
    // so that their receivers see the record, SKUs and form of the same read.
    _initSetting();
    _loadTags();
    _formRead = true;
    _isLoading = false;
    emit formReloaded();
    emit skusChanged();
    emit changed();
}

void ComboDetailController::_initSetting()
{
    const Combo &c = _combo;
    _form.title = c.title;
    // A price of zero is shown as "0", while a zero deposit further down is shown as an empty
    // field.
    _form.priceText = priceTextOf(c.price, false);
    _form.priceDiscuss = c.priceDiscuss;
    _form.status = c.status;
    _form.isMultiple = c.isMultiple;
    // The free text wins over the number of hours; with only a time of 3 the field reads "3小时",
    // and with neither it is empty.
    _form.duration = c.duration ? *c.duration
                                : (c.time ? QString::number(*c.time) + QStringLiteral("小时") : QString());
    _form.draftText = QString::number(c.draftCount);
    _form.draftFree = c.draftFree;
    _form.finalText = QString::number(c.finalCount);
    _form.isOfferClothing = c.isOfferClothing;
    _form.clothingNum = c.clothingNum;
    _form.isOfferMake = c.isOfferMake;
    _form.isOfferAlbum = c.isOfferAlbum;
    _form.address = c.address.value_or(QString());
    _form.desc = c.desc.value_or(QString());
    _form.tips = c.tips.value_or(QString());
    _form.isPublic = c.isPublic;
    _form.markCheck = c.watermark.has_value() && !c.watermark->isEmpty();
    // Values outside the accepted range are brought into it: any type but 2 becomes 1, an opacity
    // of 0 or less becomes 30 and one of 250 becomes 100, and a needPay outside 1 to 3 becomes 1.
    _form.watermarkType = c.watermarkType == 2 ? 2 : 1;
    _form.watermarkOpacity = c.watermarkOpacity > 0 ? std::min<qint64>(c.watermarkOpacity, 100) : 30;
    _form.needPay = c.needPay >= 1 && c.needPay <= 3 ? c.needPay : 1;
    _form.payRate = c.payRate;
    // A stored deposit of at least one cent selects payment by deposit; an absent or zero one
    // selects payment by rate. saveBody() sends one or the other according to this flag.
    _form.payDeposit = c.deposit.value_or(0) >= 1;
    _form.depositText = c.deposit ? priceTextOf(*c.deposit, true) : QString();
    // Cleared first because this method runs again after each read that is taken over, and the ids
    // would otherwise pile up.
    _catIds.clear();
    for (const ComboCategory &cat : c.cats)
        _catIds << cat.id;
    _tagIds.clear();
    for (const ComboTag &tag : c.tags)
        _tagIds << tag.id;
}

// --- option groups and SKUs -----------------------------------------------------

QList<ComboSku> ComboDetailController::regenerateSkus(const QList<ComboSpec> &specs, const QList<ComboSku> &old)
{
    // Builds every combination of the groups' values and carries over id, price and status from
    // the old SKU with the same values. Groups of 2 and 3 values give 6 SKUs. The pointers refer
    // into `specs`, which must stay unchanged during the call.
    QList<const ComboSpec *> used;
    QStringList titles;
    qsizetype total = 1;
    for (const ComboSpec &spec : specs) {
        // A group without values is left out; counted in, it would make the total 0 and remove
        // every SKU.
        if (spec.values.isEmpty())
            continue;
        used << &spec;
        titles << spec.title;
        total *= spec.values.size();
    }
    QList<ComboSku> skus;
    if (used.isEmpty())
        return skus;
    // The first old SKU that holds every item of a combination, by the
    // values of the used titles.
    QHash<QString, qsizetype> firstOld;
    firstOld.reserve(old.size());
    for (qsizetype i = 0; i < old.size(); ++i) {
        // Several old SKUs can share a key once a group has gone: "red, S" and "red, M" both
        // become "red", and the first one passes on its id and price. After a new group with
        // values is added, no old SKU has its title, so none matches.
        if (const auto key = comboSkuKey(old[i], titles); key && !firstOld.contains(*key))
            firstOld.insert(*key, i);
    }
    skus.reserve(total);
    // One counter per used group, advanced like the digits of a number; together they name the
    // combination being built.
    QList<qsizetype> position(used.size(), 0);
    bool defaultTaken = false;
    for (qsizetype n = 0; n < total; ++n) {
        ComboSku sku;
        sku.spec.reserve(used.size());
        QString key;
        for (qsizetype s = 0; s < used.size(); ++s) {
            const ComboSpec &spec = *used[s];
            ComboSpecItem item;
            item.specId = spec.id;
            item.specTitle = spec.title;
            item.isCount = spec.isPhotoCount;
            item.isSystem = spec.isSystem;
            item.val = spec.values[position[s]].content;
            // The key grows in the order of the used groups, the same order as `titles`, so it can
            // be compared with the keys of the old SKUs.
            key += item.val;
            key += QChar(0x1f);
            sku.spec.append(std::move(item));
        }
        const auto found = firstOld.constFind(key);
        // A combination without an old counterpart keeps the values of a freshly constructed
        // ComboSku.
        if (found != firstOld.constEnd()) {
            const ComboSku &match = old[*found];
            sku.id = match.id;
            sku.price = match.price;
            sku.status = match.status;
            // Only an old default with status 1 stays the default, and only the first one met:
            // even if several old SKUs are marked, the new list has at most one default. It may
            // also have none.
            sku.isDefault = !defaultTaken && match.isDefault == 1 && match.status == 1 ? 1 : 0;
            defaultTaken = defaultTaken || sku.isDefault == 1;
        }
        skus.append(std::move(sku));
        // The last option group varies fastest.
        for (qsizetype s = used.size() - 1; s >= 0; --s) {
            // With groups of 2 and 3 values, positions 0,2 step to 0,3; the 3 is out of range, so
            // it returns to 0 and the carry gives 1,0. After the last combination all positions
            // wrap to 0 and the outer count ends the loop.
            if (++position[s] < used[s]->values.size())
                break;
            position[s] = 0;
        }
    }
    return skus;
}

void ComboDetailController::updateSkuList()
{
    // The old list is the source of the ids and prices, so it is read in full before the result
    // replaces it. Any change to _specList has to be followed by this call, or save() would send
    // SKUs of the former groups.
    _skuList = regenerateSkus(_specList, _skuList);
    markEdited();
    emit skusChanged();
}

void ComboDetailController::_applySpecValue(const QString &title, const ComboSpecVal &value,
                                            std::optional<int> valueIndex)
{
    // The list may have moved meanwhile: the option group is found by its title.
    auto spec = std::find_if(_specList.begin(), _specList.end(), [&](const ComboSpec &s) { return s.title == title; });
    // The group may have been dropped while the write was under way; there is then nothing to
    // update.
    if (spec == _specList.end())
        return;
    // A valid index replaces that value in place. Without one, or when the list has become
    // shorter, the value is appended unless an equal one is already there.
    if (valueIndex && *valueIndex >= 0 && *valueIndex < spec->values.size())
        spec->values[*valueIndex] = value;
    else if (!spec->values.contains(value))
        spec->values.append(value);
    updateSkuList();
    emit changed();
}

void ComboDetailController::saveSpecValue(int specIndex, const QString &text, std::optional<int> valueIndex,
                                          Ended done)
{
    // The index is tested before mayManage(), so the permission is asked only for a group that
    // exists. A refusal is still reported through `done`.
    if (specIndex < 0 || specIndex >= _specList.size() || !mayManage()) {
        _refuseHere(done);
        return;
    }
    const ComboSpec &spec = _specList[specIndex];
    std::optional<qint64> id;
    // Only a value with a stored id is sent as a change of that value. One that specsFromSkus()
    // made has no id set, so it is saved without one.
    if (valueIndex && *valueIndex >= 0 && *valueIndex < spec.values.size() && spec.values[*valueIndex].id > 0)
        id = spec.values[*valueIndex].id;
    // Title and id are copied because `spec` refers into _specList, which may change before the
    // answer comes.
    const QString title = spec.title;
    const qint64 specId = spec.id;
    // The trimmed text serves only to recognise the value in a later read; the service is given
    // the text as typed.
    const QString content = text.trimmed();
    ComboSpecValService().save(specId, text, id, this, [this, title, specId, content, valueIndex,
                                                        done](const Written<ComboSpecVal> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            // Relies on Done carrying the stored value, which is dereferenced without a test.
            _applySpecValue(title, *written.value, valueIndex);
            break;
        // Stored, its answer lost: the value as the fresh read holds it.
        case WriteEnding::Settled:
            // The value is recognised by its group's id and its content. If the read holds no such
            // value, the list stays as it is. `done` is called below without waiting for this
            // answer.
            ComboSpecService().getList(this, [this, title, specId, content, valueIndex](QList<ComboSpec> specs,
                                                                                         const CallStatus &) {
                for (const ComboSpec &read : specs)
                    for (const ComboSpecVal &value : read.values)
                        if (read.id == specId && value.content == content) {
                            _applySpecValue(title, value, valueIndex);
                            return;
                        }
            });
            break;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            break;
        }
        if (done)
            done(written.ending);
    });
}

void ComboDetailController::removeSpecValue(int specIndex, int valueIndex, Ended done)
{
    // The order of the tests matters: _specList[specIndex] may be read only once specIndex is
    // known to be in range.
    if (specIndex < 0 || specIndex >= _specList.size() || valueIndex < 0
        || valueIndex >= _specList[specIndex].values.size() || !mayManage()) {
        _refuseHere(done);
        return;
    }
    const ComboSpec &spec = _specList[specIndex];
    // The value is remembered by content rather than by index, since the index may point at
    // another value when the answer arrives.
    const QString title = spec.title;
    const QString content = spec.values[valueIndex].content;
    ComboSpecValService().remove(spec.id, content, this, [this, title, content, done](const Written<NoData> &written) {
        if (carriedOut(written.ending)) {
            auto spec = std::find_if(_specList.begin(), _specList.end(),
                                     [&](const ComboSpec &s) { return s.title == title; });
            if (spec != _specList.end()) {
                // Only the content is filled in, so the removal depends on ComboSpecVal's equality
                // not looking at the ids.
                ComboSpecVal gone;
                gone.content = content;
                spec->values.removeAll(gone);
                // The SKUs with the removed value go with it. If it was the group's last value,
                // the group stops counting and the SKUs shrink to the remaining groups; if no
                // group has values left, the SKU list becomes empty.
                updateSkuList();
                emit changed();
            }
        }
        if (done)
            done(written.ending);
    });
}

void ComboDetailController::loadStudioSpecs(Done<QList<ComboSpec>> done)
{
    // The answer goes to the caller alone; the groups of the package being edited are not touched.
    ComboSpecService().getList(this, std::move(done));
}

void ComboDetailController::saveStudioSpec(const QString &title, std::optional<qint64> id, Ended done)
{
    if (!mayManage()) {
        _refuseHere(done);
        return;
    }
    // Writes the group on the backend only: _specList and the SKUs stay as they are, and a caller
    // that shows the list has to load it again. The same holds for removeStudioSpec().
    ComboSpecService().save(title, id, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

void ComboDetailController::removeStudioSpec(qint64 id, Ended done)
{
    if (!mayManage()) {
        _refuseHere(done);
        return;
    }
    ComboSpecService().remove(id, this, [done](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

QList<ComboSpec> ComboDetailController::specsFromSkus(const QList<ComboSku> &skus, QList<ComboSpec> into)
{
    // Collects groups and values in order of first appearance: SKUs "red, S" and "red, M" give one
    // group with "red" and one with "S" and "M". `into` is a copy, so the caller's list changes
    // only if it assigns the result.
    for (const ComboSku &sku : skus) {
        for (const ComboSpecItem &item : sku.spec) {
            ComboSpecVal value;
            value.specId = item.specId;
            value.content = item.val;
            auto spec = std::find_if(into.begin(), into.end(),
                                     [&](const ComboSpec &s) { return s.title == item.specTitle; });
            if (spec == into.end()) {
                // The id and the flags come from the first item met with this title; later items
                // with the same title add only their values.
                ComboSpec made;
                made.id = item.specId;
                made.title = item.specTitle;
                made.isSystem = item.isSystem;
                made.isPhotoCount = item.isCount;
                made.values << value;
                into << made;
            } else if (!spec->values.contains(value)) {
                spec->values << value;
            }
        }
    }
    return into;
}

qint64 ComboDetailController::centsOf(const QString &yuanText)
{
    // Text that cannot be read as an amount counts as 0 cents, which saveRefusal() treats like a
    // missing deposit.
    return CommonUtil::yuanToCents(yuanText.trimmed()).value_or(0);
}

QString ComboDetailController::priceTextOf(qint64 cents, bool blankZero)
{
    // Amounts below one cent, negative ones included, have no text of their own. Otherwise 1200
    // gives "12", 1250 gives "12.5" and 1205 gives "12.05".
    if (cents < 1)
        return blankZero ? QString() : QStringLiteral("0");
    QString text = QString::number(cents / 100);
    const qint64 fraction = cents % 100;
    if (fraction != 0) {
        // Padded to two digits, or 5 cents would read as ".5". Since the fraction is not 0, at
        // most one trailing zero can follow, and a single chop is enough.
        text += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, 2, 10, QLatin1Char('0'));
        if (text.endsWith(QLatin1Char('0')))
            text.chop(1);
    }
    return text;
}

// --- save --------------------------------------------------------------------------

std::optional<ComboDetailController::Refusal> ComboDetailController::fieldRefusal() const
{
    if (_form.title.trimmed().isEmpty())
        return Refusal{QStringLiteral("输入套系名称"), {}};
    if (_form.priceText.trimmed().isEmpty())
        return Refusal{QStringLiteral("输入默认展示价格"), {}};
    // Duration and counts are required only of a package without several specifications. The tests
    // ask whether something was typed, not whether it is a number.
    if (_form.isMultiple == 0) {
        if (_form.duration.trimmed().isEmpty())
            return Refusal{QStringLiteral("输入拍摄时长"), {}};
        if (_form.draftText.trimmed().isEmpty())
            return Refusal{QStringLiteral("输入底片数量"), {}};
        if (_form.finalText.trimmed().isEmpty())
            return Refusal{QStringLiteral("输入精修数量"), {}};
    }
    return std::nullopt;
}

std::optional<ComboDetailController::Refusal> ComboDetailController::saveRefusal() const
{
    if (_form.isMultiple > 0) {
        if (_skuList.isEmpty())
            return Refusal{QStringLiteral("请至少添加一个规格"), {}};
        for (const ComboSku &sku : _skuList) {
            // Prices are in cents. Zero is tested first so that a missing price gets its own
            // message; 1 to 9 cents then fail the minimum and 10 passes. The SKU's values are
            // added to say which one is meant.
            if (sku.price < 1)
                return Refusal{QStringLiteral("未填写规格价格："), sku.specsStr()};
            if (sku.price < 10)
                return Refusal{QStringLiteral("价格不能低于0.1元："), sku.specsStr()};
        }
    }
    // The deposit is tested only when saveBody() will send it, so text left in the field after
    // switching to a rate does not block the save.
    if (_form.needPay == 2 && _form.payDeposit) {
        const qint64 deposit = centsOf(_form.depositText);
        if (_form.depositText.trimmed().isEmpty() || deposit < 1)
            return Refusal{QStringLiteral("未填写定金金额"), {}};
        if (deposit < 10)
            return Refusal{QStringLiteral("定金不能低于0.1元："), {}};
    }
    return std::nullopt;
}

Json ComboDetailController::saveBody() const
{
    const ComboForm &f = _form;
    Json body = Json::object();
    body["id"] = _combo.id;
    body["title"] = f.title.trimmed().toStdString();
    body["watermarkCheck"] = f.markCheck ? 1 : 0;
    body["captureCheck"] = 0;
    body["isPublic"] = f.isPublic;
    body["downEnable"] = 0;
    body["displayMode"] = 1;
    body["price"] = centsOf(f.priceText);
    body["priceDiscuss"] = f.priceDiscuss;
    body["duration"] = f.duration.toStdString();
    // toLongLong() gives 0 for text that is not a whole number, so such a count is sent as 0.
    body["draftCount"] = f.draftText.trimmed().toLongLong();
    body["draftFree"] = f.draftFree;
    body["finalCount"] = f.finalText.trimmed().toLongLong();
    body["isOfferClothing"] = f.isOfferClothing;
    body["isOfferMake"] = f.isOfferMake;
    body["isOfferAlbum"] = f.isOfferAlbum;
    body["status"] = f.status;
    body["cats"] = ServiceRules::joinIds(_catIds).toStdString();
    body["tags"] = ServiceRules::joinIds(_listedTagIds()).toStdString();
    body["isMultiple"] = f.isMultiple;
    if (f.clothingNum)
        body["clothingNum"] = *f.clothingNum;
    if (f.isMultiple > 0) {
        Json skus = Json::array();
        for (const ComboSku &sku : _skuList)
            skus.push_back(sku.toJson());
        // The SKUs travel as a string of JSON inside the body, not as a nested array.
        body["skus"] = skus.dump();
    }
    // The watermark settings are sent only while the box is ticked, and the key only when the form
    // holds one, as it does after _keepMark().
    if (f.markCheck) {
        body["watermarkType"] = f.watermarkType;
        body["watermarkOpacity"] = f.watermarkOpacity;
        if (f.watermark)
            body["watermark"] = f.watermark->toStdString();
    }
    const auto addText = [&body](const char *key, const QString &text) {
        const QString trimmed = text.trimmed();
        // A blank text leaves its key out of the body.
        if (!trimmed.isEmpty())
            body[key] = trimmed.toStdString();
    };
    addText("address", f.address);
    addText("desc", f.desc);
    addText("tips", f.tips);
    body["needPay"] = f.needPay;
    // With needPay 2 exactly one way of paying applies: by deposit, the amount in cents and no
    // rate; by rate, the rate (10 when none is set) and a deposit of 0. Other values of needPay
    // send neither key.
    if (f.needPay == 2 && !f.payDeposit)
        body["payRate"] = f.payRate.value_or(10);
    if (f.needPay == 2)
        body["deposit"] = f.payDeposit ? centsOf(f.depositText) : 0;
    return body;
}

void ComboDetailController::save(Ended done, bool fieldsChecked)
{
    if (_saveRefused(done))
        return;
    // `fieldsChecked` skips only the tests for blank fields; those of SKU prices and deposit run
    // on every save. Only the first refusal found is shown.
    std::optional<Refusal> refusal = fieldsChecked ? std::nullopt : fieldRefusal();
    if (!refusal)
        refusal = saveRefusal();
    if (refusal) {
        ViewUtil::showGlobalInfoBar(refusal->title, refusal->content);
        _refuseHere(done);
        return;
    }
    const Json body = saveBody();
    // Taken from the body itself, so the later comparison uses exactly what was sent even if the
    // form is edited meanwhile.
    const QString sentCats = QString::fromStdString(body["cats"].get<std::string>());
    // The categories before the save are noted now, because `stored` replaces _combo.
    QList<qint64> held;
    for (const ComboCategory &cat : _combo.cats)
        held << cat.id;
    const QString heldCats = ServiceRules::joinIds(held);
    const auto stored = [this, sentCats](const Combo &combo) {
        _combo = combo;
        _saved();
        QList<qint64> returned;
        for (const ComboCategory &cat : combo.cats)
            returned << cat.id;
        // The filing changed otherwise than sent: the lists read their
        // categories again (the package itself is read on "comboUpdated").
        if (ServiceRules::joinIds(returned) != sentCats)
            bus().emitEvent(Events::catChanged);
    };
    // There is no returned record to compare with here, so a change of categories is judged by
    // what was sent against what was held before.
    const auto settled = [sentCats, heldCats] {
        if (sentCats != heldCats)
            bus().emitEvent(Events::catChanged);
    };
    ComboService().updateSetting(body, this, _saveAnswer<Combo>(stored, settled, std::move(done)));
}

// --- cover and watermark ------------------------------------------------------------

QString ComboDetailController::coverKey(qint64 comboId, const QString &uuid32, int width, int height)
{
    // Package 7 with an image of 1200 by 800 gives "photo/combo/7_", the uuid, then
    // "-1200x800-.jpg". The ending is fixed, whatever format the bytes have.
    return QStringLiteral("photo/combo/%1_%2-%3x%4-.jpg").arg(comboId).arg(uuid32).arg(width).arg(height);
}

QString ComboDetailController::watermarkKey(qint64 comboId, const QString &file, qint64 ms, int width, int height)
{
    // The suffix of the file's own name, letters and digits only: a folder
    // named "a.b" adds nothing.
    QString suffix;
    for (const QChar c : QFileInfo(file).suffix())
        if (c.unicode() < 128 && c.isLetterOrNumber())
            suffix += c;
    // For package 7, file "mark.PNG", time 5000 and size 200 by 100 this gives
    // "image/watermark/combo-7-5000-200x100-.PNG": the case is kept. A file without a suffix
    // leaves the key ending in a dot.
    return QStringLiteral("image/watermark/combo-%1-%2-%3x%4-.%5").arg(comboId).arg(ms).arg(width).arg(height).arg(suffix);
}

void ComboDetailController::uploadCover(const QByteArray &bytes, Ended done)
{
    if (!mayManage()) {
        _refuseHere(done);
        return;
    }
    // Every failure after the loading dialog has opened must pass through here, or the dialog
    // would stay open and `done` would not be told.
    const auto fail = [done](const DialogHandle &loading, const QString &message) {
        ViewUtil::hideLoading(loading);
        ViewUtil::showGlobalInfoBar(message);
        _refuseHere(done);
    };
    // The wait of the decoding and the put; the registration opens its own.
    const DialogHandle loading = ViewUtil::showLoading();
    // Decoding runs on a worker thread because a large image would hold up the window. It captures
    // the bytes by value and only finds the size; the bytes are uploaded as given.
    const auto decoded = QtConcurrent::run([bytes] {
        QImage image;
        return image.loadFromData(bytes) ? image.size() : QSize();
    });
    BackgroundWork::whenReady(this, decoded, [this, bytes, loading, fail, done](const QSize &size) {
        // An image that cannot be decoded arrives as a default QSize, which is not valid.
        if (!size.isValid() || size.isEmpty()) {
            fail(loading, QStringLiteral("图片解析失败"));
            return;
        }
        // The fresh uuid gives each upload a key of its own, so a new cover does not overwrite an
        // earlier one.
        const QString key = coverKey(_combo.id, QUuid::createUuid().toString(QUuid::Id128), size.width(),
                                     size.height());
        const qint64 id = _combo.id;
        CloudPut{_storageSetup, key}.bytes(bytes, this, [this, key, id, loading, fail, done](std::optional<QString> stored) {
            if (!stored) {
                fail(loading, QStringLiteral("封面上传失败"));
                return;
            }
            ViewUtil::hideLoading(loading);
            // Registered only once the bytes are stored, so the package never refers to a cover
            // whose upload failed. _combo is not changed here; the result goes to `done`.
            ComboService().uploadCover(key, id, this, [done](const Written<NoData> &written) {
                if (done)
                    done(written.ending);
            });
        });
    });
}

QString ComboDetailController::_markKey(const QString &file, qint64 ms, const QSize &size) const
{
    return watermarkKey(_combo.id, file, ms, size.width(), size.height());
}

void ComboDetailController::_keepMark(const QString &key, const QString &file)
{
    // Key and file are set together so that they describe the same mark; saveBody() sends the key
    // alone.
    _form.watermark = key;
    _form.watermarkFile = file;
}

} // namespace vantrel
