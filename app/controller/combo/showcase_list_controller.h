#pragma once

#include "controller/main/permission_keys.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "model/combo.h"
#include "model/combo_simple.h"
#include "model/portfolio.h"
#include "model/showcase_category.h"
#include "model/showcase_tag.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QList>
#include <QPointer>
#include <QSet>

#include <functional>
#include <optional>

namespace vantrel {

// The state of a showcase pane (packages or portfolios): the categories
// with the pseudo-category "全部套系"/"全部作品" first, the tags of the
// current category with "全部" first, the filter and the grid's records,
// read 20 at a time. Every list carries a generation: an answer that
// arrives after a newer request of the same list was made is dropped, so
// the last filter chosen is the one shown. The writes are declared in the
// services and touch the events the list reads again on (the kind's list
// event, its update event, "catChanged", "showcaseTagChanged"), so a write
// of unknown outcome ends with the list showing what the backend holds.
// Each write's `done` hears its ending. Writes need "manageCombo" or
// "managePortfolio".
class ShowcaseListController : public Controller
{
    Q_OBJECT
public:
    enum class Kind { combo, portfolio };
    using Ended = std::function<void(WriteEnding ending)>;
    using PermissionTest = std::function<bool(PermissionKey key)>;
    static constexpr int pageSize = 20;

    ~ShowcaseListController() override;

    void onInit() override;
    void onClose() override;

    Kind kind() const { return _kind; }
    // "套系" or "作品".
    QString noun() const;
    PermissionKey manageKey() const;

    const QList<ShowcaseCategory> &catList() const { return _catList; }
    const QList<ShowcaseTag> &tagList() const { return _tagList; }
    int catIndex() const { return _catIndex; }
    int tagIndex() const { return _tagIndex; }
    bool isLoading() const { return _isLoading; }
    bool isLoadingMore() const { return _isLoadingMore; }
    // How the latest first page answered (ok before any).
    const CallStatus &lastLoadStatus() const { return _lastLoadStatus; }
    // The latest first page failed and nothing is shown.
    bool hasFailed() const { return !_lastLoadStatus.ok() && count() == 0; }
    // The filter sent: the current category's id and, while there are tags,
    // the current tag's id.
    qint64 currentCatId() const;
    qint64 currentTagId() const;
    virtual int count() const = 0;
    virtual qint64 idAt(int index) const = 0;

    // Categories, tags, then the first page; `done` tells whether every read
    // succeeded (a reload superseded by a newer one reports false).
    void loadCatList(std::function<void(bool ok)> done = {});
    // The first page for the current filter. A failed read shows the error
    // bar and keeps the records shown when they were read with the same
    // filter.
    virtual void loadList(std::function<void(bool ok)> done = {}) = 0;
    // The records shown read again (as many as are shown, at least a page),
    // after a write: the grid keeps its place.
    virtual void reloadShown(std::function<void(bool ok)> done = {}) = 0;
    // The next page; nothing while one is in flight.
    virtual void loadMore() = 0;
    void changeCurrent(int index, std::function<void()> done = {});
    void changeCurrentTag(int index);
    // Reads the current category's tags again (on "showcaseTagChanged"):
    // the chosen tag stays chosen while it exists; when it is gone the
    // filter returns to "全部" and the first page is read again.
    void refreshTags();
    // Moves the card at `from` to `to` (indices into the list) and, unless
    // `local`, tells the backend; a refusal puts back the order numbers of
    // every record by its id; any other ending reads the list again.
    virtual void reorder(int from, int to, bool local = false) = 0;
    void reorderToTop(qint64 id);
    // Deletes the record for good. While the delete runs the record is busy
    // (its card shows "删除中…"; a second delete joins the one on its way);
    // the list is read again once it has ended.
    void remove(qint64 id, Ended done);
    bool isRemoving(qint64 id) const { return _removing.contains(id); }
    // The data address of the mini program's list page code at `tab` (0 for
    // the pseudo-category), with how its read ended.
    virtual void listMiniCode(int tab, Done<std::optional<QString>> done) = 0;
    virtual void onItemUpdate(qint64 id) = 0;
    virtual void onItemDelete(qint64 id) = 0;

    // The permission of the signed-in user; the "抱歉：" bar when refused
    // and `report` is set.
    bool hasPermission(PermissionKey key, bool report = false) const;
    void setPermissionTest(PermissionTest test) { _permissionTest = std::move(test); }

    // The grid's column count for a window `width` logical pixels wide.
    static int columnsFor(int width);
    // The registered list controller of a kind, or none.
    static ShowcaseListController *registered(Kind kind);

signals:
    // Categories or tags or the filter changed.
    void filterChanged();
    // The records of the grid changed.
    void listChanged();

protected:
    explicit ShowcaseListController(Kind kind);

    // The kind's backend: every category, the tags of one (0: all of them),
    // the removal of one record.
    virtual void _getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done) = 0;
    virtual void _getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done) = 0;
    virtual void _sendRemove(qint64 id, WriteDone<> done) = 0;
    // The trimmed title without the characters no name holds (those the
    // name boxes drop as typed), or none after the bar "请输入…名称" or
    // "抱歉：".
    std::optional<QString> _checkedTitle(const QString &title, bool warning);
    // A rename's or an edit's ending: "修改成功" when it was done.
    static void _edited(WriteEnding ending, const Ended &done);

    EventName _updatedEvent() const;
    EventName _deletedEvent() const;
    EventName _listEvent() const;

    bool _isLoading = true;
    bool _isLoadingMore = false;
    quint64 _listGeneration = 0;
    CallStatus _lastLoadStatus = CallStatus::done();
    // The filter of the records held; none before a first page answered.
    std::optional<std::pair<qint64, qint64>> _shownFilter;

private:
    void _setTags(QList<ShowcaseTag> tags);

    Kind _kind;
    QSet<qint64> _removing;
    QList<ShowcaseCategory> _catList;
    QList<ShowcaseTag> _tagList;
    int _catIndex = 0;
    int _tagIndex = 0;
    quint64 _catGeneration = 0;
    quint64 _tagGeneration = 0;
    std::vector<EventBus::ListenerId> _listeners;
    PermissionTest _permissionTest;
};

// The part of the list that knows the record type: the pages, the moves
// and the refresh of one card.
template <class T> class ShowcaseList : public ShowcaseListController
{
public:
    const QList<T> &records() const { return _records; }
    int count() const override { return int(_records.size()); }
    qint64 idAt(int index) const override;

    void loadList(std::function<void(bool ok)> done = {}) override;
    void reloadShown(std::function<void(bool ok)> done = {}) override;
    void loadMore() override;
    void reorder(int from, int to, bool local = false) override;
    void onItemUpdate(qint64 id) override;
    void onItemDelete(qint64 id) override;

protected:
    using ShowcaseListController::ShowcaseListController;
    using Page = std::function<void(QList<T>, const CallStatus &status)>;

    virtual void _getPage(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, Page done) = 0;
    virtual void _getInfo(qint64 id, std::function<void(std::optional<T>)> done) = 0;
    virtual void _sendReorder(qint64 oldId, qint64 newId, WriteDone<> done) = 0;
    // The first `limit` records for the current filter.
    void _readFirst(qint64 limit, std::function<void(bool ok)> done);
    // A create found made after its answer was lost: the newest record of
    // the current category titled `title`, if a fresh read holds one.
    void _findCreated(const QString &title, std::function<void(std::optional<T> made)> done);

    QList<T> _records;
};

// The package pane's list.
class ComboController : public ShowcaseList<Combo>
{
    Q_OBJECT
public:
    ComboController();

    const QList<Combo> &comboList() const { return _records; }
    void loadComboList(std::function<void(bool ok)> done = {}) { loadList(std::move(done)); }
    // Creates a package in the current category (nothing without the
    // "manageCombo" permission; the "抱歉：" bar is shown). `done` hears the
    // ending with the package made: the answer's, or, when a fresh read
    // found it after a lost answer, the newest of the title sent.
    using Created = std::function<void(WriteEnding ending, std::optional<ComboSimple> made)>;
    void createCombo(const QString &title, Created done);
    // The card's rename: the title as `_checkedTitle` gives it; a blank one
    // is refused with the bar "请输入套系名称" and nothing is sent. The
    // package is read again after it ("comboUpdated").
    void rename(qint64 id, const QString &title, Ended done);
    void listMiniCode(int tab, Done<std::optional<QString>> done) override;

protected:
    void _getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done) override;
    void _getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done) override;
    void _sendRemove(qint64 id, WriteDone<> done) override;
    void _getPage(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, Page done) override;
    void _getInfo(qint64 id, std::function<void(std::optional<Combo>)> done) override;
    void _sendReorder(qint64 oldId, qint64 newId, WriteDone<> done) override;
};

// The portfolio pane's list.
class PortfolioController : public ShowcaseList<Portfolio>
{
    Q_OBJECT
public:
    PortfolioController();

    const QList<Portfolio> &portfolioList() const { return _records; }
    void loadPortfolioList(std::function<void(bool ok)> done = {}) { loadList(std::move(done)); }
    // Creates a portfolio with the title and description in the current
    // category (nothing without "managePortfolio"). `done` hears the ending
    // with the portfolio made, as for the packages.
    using Created = std::function<void(WriteEnding ending, std::optional<Portfolio> made)>;
    void createPortfolio(const QString &title, const QString &desc, Created done);
    // The card's "编辑": the title trimmed, a blank one refused with
    // "请输入作品名称"; the description as typed. The portfolio is read
    // again after it ("portfolioUpdated").
    void update(qint64 id, const QString &title, const QString &desc, Ended done);
    void listMiniCode(int tab, Done<std::optional<QString>> done) override;

protected:
    void _getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done) override;
    void _getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done) override;
    void _sendRemove(qint64 id, WriteDone<> done) override;
    void _getPage(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, Page done) override;
    void _getInfo(qint64 id, std::function<void(std::optional<Portfolio>)> done) override;
    void _sendReorder(qint64 oldId, qint64 newId, WriteDone<> done) override;
};

} // namespace vantrel
