/*
 * Drives a filterable list of combos: categories and tags narrow it, pages extend it, and edits go
 * to the backend and come back as bus events. Choosing a filter first settles the tags, then
 * reloads the first page through `loadComboList`; `loadMore` appends to that page. Answers arrive
 * later, so loads note a generation number when they start and drop an answer whose number has
 * since moved on. Categories, tags and combos have separate counters, so reloading one need not
 * cancel the others. Views follow through `filterChanged` and `listChanged`.
 */
#include "controller/combo/combo_controller.h"

#include "controller/combo/showcase_order.h"
#include "controller/combo/showcase_access.h"
#include "service/combo_category_service.h"
#include "service/combo_service.h"
#include "service/combo_tag_service.h"
#include "widget/view_util.h"

#include <QPointer>

#include <memory>

namespace vantrel {

namespace {

ComboCategory comboAllCategory()
{
    return ComboCategory(0, 0, 0, QStringLiteral("全部套系"));
}

ComboTag comboAllTag()
{
    ComboTag tag;
    tag.title = QStringLiteral("全部");
    return tag;
}

} // namespace

ComboController::ComboController()
{
    // Gives index 0 an entry before the first answer arrives; `loadCatList` puts the same entry in
    // front of each list it accepts.
    _catList.append(comboAllCategory());
}

ComboController::~ComboController() = default;

void ComboController::onInit()
{
    loadCatList();
    // The ids are kept so that `onClose` can take these listeners off the bus again.
    _listeners.push_back(bus().on(Events::catChanged, [this](const QVariant &) { loadCatList(); }, this));
    _listeners.push_back(bus().on(Events::comboUpdated, [this](const QVariant &id) {
        if (id.isValid())
            onItemUpdate(id.toLongLong());
    }, this));
    _listeners.push_back(bus().on(Events::comboDeleted, [this](const QVariant &id) {
        if (id.isValid())
            onItemDelete(id.toLongLong());
    }, this));
}

void ComboController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    // Answers still on their way find nothing to change.
    ++_catGeneration;
    ++_tagGeneration;
    // This also stops a refused `reorder` from putting its old order back after closing.
    ++_listGeneration;
}

qint64 ComboController::currentCatId() const
{
    return _catIndex >= 0 && _catIndex < _catList.size() ? _catList[_catIndex].id : 0;
}

qint64 ComboController::currentTagId() const
{
    // With no tags, or an index outside the list, 0 is sent as the tag. That is the case while
    // `changeCurrent` waits for the new category's tags.
    if (_tagList.isEmpty() || _tagIndex < 0 || _tagIndex >= _tagList.size())
        return 0;
    return _tagList[_tagIndex].id;
}

void ComboController::_setTags(QList<ComboTag> tags)
{
    // The "全部" entry is added only when there are tags to choose from, so an empty answer leaves
    // the list empty.
    if (!tags.isEmpty())
        tags.prepend(comboAllTag());
    _tagList = std::move(tags);
}

// Goes back to the first category and tag, then reads categories, tags and combos. `done` gets
// true only if all three reads succeeded, and false if a newer call or `onClose` overtook this
// one.
void ComboController::loadCatList(std::function<void(bool ok)> done)
{
    _catIndex = 0;
    _tagIndex = 0;
    const quint64 generation = ++_catGeneration;
    // Drops a tag answer still on its way for `changeCurrent`, which would otherwise overwrite the
    // tags read here.
    ++_tagGeneration;
    // Both reads run at once; the list follows when both have answered.
    struct Pending
    {
        int left = 2;
        bool ok = true;
    };
    // Shared by both callbacks, since they outlive this call and can answer in either order.
    auto pending = std::make_shared<Pending>();
    auto finish = [this, generation, pending, done] {
        // The first answer takes `left` from 2 to 1 and stops here; the second takes it to 0 and
        // goes on to the combos.
        if (--pending->left > 0)
            return;
        if (generation != _catGeneration) {
            if (done)
                done(false);
            return;
        }
        emit filterChanged();
        loadComboList([pending, done](bool ok) {
            if (done)
                done(ok && pending->ok);
        });
    };
    ComboCategoryService().getList(this, [this, generation, pending, finish](QList<ComboCategory> cats,
                                                                              const CallStatus &status) {
        if (generation == _catGeneration) {
            cats.prepend(comboAllCategory());
            _catList = std::move(cats);
        }
        // Runs for an outdated answer too: `finish` has to count both answers, or `done` would
        // never be called.
        pending->ok = pending->ok && status.ok();
        finish();
    });
    ComboTagService().getList(this, [this, generation, pending, finish](QList<ComboTag> tags,
                                                                         const CallStatus &status) {
        if (generation == _catGeneration)
            _setTags(std::move(tags));
        pending->ok = pending->ok && status.ok();
        finish();
    });
}

void ComboController::loadComboList(std::function<void(bool ok)> done)
{
    // Makes earlier list reads, pages and pending reorders outdated, as they refer to the list
    // about to be replaced.
    const quint64 generation = ++_listGeneration;
    // A page in flight belongs to the old filter.
    _isLoadingMore = false;
    ComboService().getList(currentCatId(), currentTagId(), 0, pageSize, std::nullopt, this,
                           [this, generation, done](QList<Combo> list, const CallStatus &status) {
                               if (generation != _listGeneration) {
                                   if (done)
                                       done(false);
                                   return;
                               }
                               _comboList = std::move(list);
                               _isLoading = false;
                               emit listChanged();
                               if (done)
                                   done(status.ok());
                           });
}

void ComboController::loadMore()
{
    if (_isLoadingMore || _isLoading)
        return;
    // Lets one page be asked for at a time; two at once would start from the same offset and fetch
    // the same records.
    _isLoadingMore = true;
    // Taken without raising it: a page extends the current list, so it stays valid until
    // `loadComboList` starts anew.
    const quint64 generation = _listGeneration;
    ComboService().getList(currentCatId(), currentTagId(), _comboList.size(), pageSize, std::nullopt, this,
                           [this, generation](QList<Combo> list, const CallStatus &) {
                               // The flag is left alone here, because `loadComboList` has already
                               // cleared it and it may now belong to a newer page.
                               if (generation != _listGeneration)
                                   return;
                               _isLoadingMore = false;
                               // A record already shown (moved meanwhile) is not shown twice.
                               for (Combo &combo : list) {
                                   const bool known = std::any_of(_comboList.cbegin(), _comboList.cend(),
                                                                  [&](const Combo &c) { return c.id == combo.id; });
                                   if (!known)
                                       _comboList.append(std::move(combo));
                               }
                               emit listChanged();
                           });
}

// Selects a category and reloads its tags before its combos. An index out of range falls back to
// 0, and `done` is called even when a later choice overtakes this one.
void ComboController::changeCurrent(int index, std::function<void()> done)
{
    if (index < 0 || index >= _catList.size())
        index = 0;
    _catIndex = index;
    _tagIndex = 0;
    // The old category's tags must not be used as a filter under the new one while the answer is
    // awaited.
    _tagList.clear();
    emit filterChanged();
    const quint64 generation = ++_tagGeneration;
    auto apply = [this, generation, done](QList<ComboTag> tags, const CallStatus &) {
        if (generation != _tagGeneration) {
            if (done)
                done();
            return;
        }
        _setTags(std::move(tags));
        emit filterChanged();
        loadComboList([done](bool) {
            if (done)
                done();
        });
    };
    if (index != 0)
        ComboTagService().getListByCat(_catList[index].id, this, apply);
    else
        ComboTagService().getList(this, apply);
}

void ComboController::changeCurrentTag(int index)
{
    if (index < 0 || index >= _tagList.size())
        return;
    _tagIndex = index;
    emit filterChanged();
    loadComboList();
}

// Shows the move at once and undoes it if the backend refuses. A `local` move changes only the
// shown order, with no permission check and no request.
void ComboController::reorder(int from, int to, bool local)
{
    if (from == to || from < 0 || to < 0 || from >= _comboList.size() || to >= _comboList.size())
        return;
    if (!local && !hasPermission(PermissionKeys::manageCombo, true))
        return;
    const auto before = ShowcaseOrder::snapshot(_comboList);
    // Both ids are read before the move, because afterwards the two positions may hold other
    // records.
    const qint64 movedId = _comboList[from].id;
    const qint64 targetId = _comboList[to].id;
    ShowcaseOrder::move(_comboList, from, to);
    emit listChanged();
    if (local)
        return;
    const quint64 generation = _listGeneration;
    ComboService().reorder(movedId, targetId, this, [this, before, generation](bool ok, const CallStatus &) {
        // After a reload the snapshot no longer describes the shown list, so the order is left as
        // loaded.
        if (ok || generation != _listGeneration)
            return;
        ShowcaseOrder::restore(_comboList, before);
        emit listChanged();
    });
}

void ComboController::reorderToTop(qint64 id)
{
    for (int i = 0; i < _comboList.size(); ++i) {
        if (_comboList[i].id == id) {
            // A record already on top sends no request, and an id not in the loaded list does
            // nothing.
            if (i != 0)
                reorder(i, 0);
            return;
        }
    }
}

// Creates the combo under the selected category. `done` is called on each path without a check, so
// it must not be empty; the same holds for `rename`, `remove` and `listMiniCode`.
void ComboController::createCombo(const QString &title, std::function<void(std::optional<ComboSimple>)> done)
{
    if (!hasPermission(PermissionKeys::manageCombo, true)) {
        done(std::nullopt);
        return;
    }
    ComboService().create(title, currentCatId(), this,
                          [this, done](std::optional<ComboSimple> simple, const CallStatus &) {
                              if (simple) {
                                  emit listChanged();
                                  // Starts again from the first page, so pages added by `loadMore`
                                  // are dropped.
                                  loadComboList();
                              }
                              done(std::move(simple));
                          });
}

void ComboController::rename(qint64 id, const QString &title, std::function<void(bool ok)> done)
{
    const QString trimmed = title.trimmed();
    if (trimmed.isEmpty()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请输入套系名称"));
        done(false);
        return;
    }
    if (!hasPermission(PermissionKeys::manageCombo, true)) {
        done(false);
        return;
    }
    ComboService().update(id, trimmed, this, [id, done](std::optional<Combo> combo, const CallStatus &) {
        if (combo) {
            // The list is not touched here: the event reaches `onItemUpdate`, which reads the
            // record again, and other listeners hear of the change the same way.
            bus().emitEvent(Events::comboUpdated, id);
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("修改成功"), InfoBarSeverity::success);
        }
        done(combo.has_value());
    });
}

void ComboController::remove(qint64 id, std::function<void(bool ok)> done)
{
    if (!hasPermission(PermissionKeys::manageCombo, true)) {
        done(false);
        return;
    }
    ComboService().removeComboForever(id, this, [id, done](bool ok, const CallStatus &) {
        if (ok) {
            // `onItemDelete` takes the record out of the list in answer to this event, so a
            // refused removal leaves the list as it was.
            bus().emitEvent(Events::comboDeleted, id);
            bus().emitEvent(Events::storageUpdated);
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("已删除"), InfoBarSeverity::success);
        }
        done(ok);
    });
}

void ComboController::listMiniCode(int tab, std::function<void(std::optional<QString>)> done)
{
    ComboService().getListMiniCode(tab, this, [done](std::optional<QString> code, const CallStatus &) {
        done(std::move(code));
    });
}

void ComboController::onItemUpdate(qint64 id)
{
    ComboService().getInfo(id, this, [this, id](std::optional<Combo> combo, const CallStatus &) {
        if (combo) {
            // The record is looked up by id only once the answer is here, since the list may have
            // been reloaded or reordered meanwhile. It keeps its place, and an id not loaded is
            // passed over.
            for (int i = int(_comboList.size()) - 1; i >= 0; --i) {
                if (_comboList[i].id == id) {
                    _comboList[i] = *combo;
                    break;
                }
            }
        }
        emit listChanged();
    });
}

void ComboController::onItemDelete(qint64 id)
{
    for (int i = int(_comboList.size()) - 1; i >= 0; --i) {
        if (_comboList[i].id == id) {
            // The list's size is the offset of the next page, so with 40 shown, `loadMore` then
            // asks from 39.
            _comboList.removeAt(i);
            break;
        }
    }
    emit listChanged();
}

bool ComboController::hasPermission(PermissionKey key, bool report) const
{
    return ShowcaseAccess::check(_permissionTest, key, report);
}

int ComboController::columnsFor(int width)
{
    if (width <= 1246)
        return 3;
    // One column more for each full 247 pixels: 1247 gives 4, 1494 gives 5, and from 2235 on it
    // stays at 8.
    return std::min(8, 4 + (width - 1247) / 247);
}

} // namespace vantrel
