#pragma once

#include "controller/main/permission_keys.h"
#include "main/event_bus.h"
#include "model/combo.h"
#include "model/combo_category.h"
#include "model/combo_simple.h"
#include "model/combo_tag.h"
#include "platform/controller.h"

#include <QList>

#include <functional>
#include <optional>

namespace vantrel {

// The package pane's state: the categories with the pseudo-category
// "全部套系" first, the tags of the current category with "全部" first, the
// filter and the grid's packages, read 20 at a time. Every list carries a
// generation: an answer that arrives after a newer request of the same list
// was made is dropped, so the last filter chosen is the one shown.
class ComboController : public Controller
{
    Q_OBJECT
public:
    using PermissionTest = std::function<bool(PermissionKey key)>;
    static constexpr int pageSize = 20;

    ComboController();
    ~ComboController() override;

    void onInit() override;
    void onClose() override;

    const QList<ComboCategory> &catList() const { return _catList; }
    const QList<ComboTag> &tagList() const { return _tagList; }
    const QList<Combo> &comboList() const { return _comboList; }
    int catIndex() const { return _catIndex; }
    int tagIndex() const { return _tagIndex; }
    bool isLoading() const { return _isLoading; }
    bool isLoadingMore() const { return _isLoadingMore; }
    // The filter sent: the current category's id and, while there are tags,
    // the current tag's id.
    qint64 currentCatId() const;
    qint64 currentTagId() const;

    // Categories, tags, then the first page; `done` tells whether every read
    // succeeded (a reload superseded by a newer one reports false).
    void loadCatList(std::function<void(bool ok)> done = {});
    void loadComboList(std::function<void(bool ok)> done = {});
    // The next page; nothing while one is in flight.
    void loadMore();
    void changeCurrent(int index, std::function<void()> done = {});
    void changeCurrentTag(int index);
    // Moves the card at `from` to `to` (indices into comboList) and, unless
    // `local`, tells the backend; a refusal puts back the order numbers of
    // every package by its id.
    void reorder(int from, int to, bool local = false);
    void reorderToTop(qint64 id);
    // Creates a package in the current category (nothing without the
    // "manageCombo" permission; the "抱歉：" bar is shown).
    void createCombo(const QString &title, std::function<void(std::optional<ComboSimple>)> done);
    // The card's rename: the title trimmed; a blank one is refused with the
    // bar "请输入套系名称" and nothing is sent. "comboUpdated" follows a
    // stored name.
    void rename(qint64 id, const QString &title, std::function<void(bool ok)> done);
    // Deletes the package for good; "comboDeleted" and "storageUpdated" follow.
    void remove(qint64 id, std::function<void(bool ok)> done);
    // The data address of the mini program's list page code at `tab` (0
    // "全部套系"), or none.
    void listMiniCode(int tab, std::function<void(std::optional<QString>)> done);
    void onItemUpdate(qint64 id);
    void onItemDelete(qint64 id);

    // The permission of the signed-in user; the "抱歉：" bar when refused
    // and `report` is set.
    bool hasPermission(PermissionKey key, bool report = false) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

    // The grid's column count for a window `width` logical pixels wide.
    static int columnsFor(int width);

signals:
    // Categories or tags or the filter changed.
    void filterChanged();
    // The packages of the grid changed.
    void listChanged();

private:
    void _setTags(QList<ComboTag> tags);

    QList<ComboCategory> _catList;
    QList<ComboTag> _tagList;
    QList<Combo> _comboList;
    int _catIndex = 0;
    int _tagIndex = 0;
    bool _isLoading = true;
    bool _isLoadingMore = false;
    quint64 _catGeneration = 0;
    quint64 _tagGeneration = 0;
    quint64 _listGeneration = 0;
    std::vector<EventBus::ListenerId> _listeners;
    PermissionTest _permissionTest;
};

} // namespace vantrel
