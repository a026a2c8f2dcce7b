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
#include "service/write_outcome.h"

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
// the last filter chosen is the one shown. Writes need "manageCombo" or
// "managePortfolio".
class ShowcaseListController : public Controller
{
    Q_OBJECT
public:
    enum class Kind { combo, portfolio };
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
    // The next page; nothing while one is in flight.
    virtual void loadMore() = 0;
    void changeCurrent(int index, std::function<void()> done = {});
    void changeCurrentTag(int index);
    // Reads the current category's tags again (they were managed
    // elsewhere): the chosen tag stays chosen while it exists; when it is
    // gone the filter returns to "全部" and the first page is read again.
    void refreshTags();
    // Moves the card at `from` to `to` (indices into the list) and, unless
    // `local`, tells the backend; a refusal puts back the order numbers of
    // every record by its id.
    virtual void reorder(int from, int to, bool local = false) = 0;
    void reorderToTop(qint64 id);
    // Deletes the record for good; its deletion event and "storageUpdated"
    // follow. While the delete runs the record is busy (its card shows it
    // and a second delete is not sent); after an unknown outcome the list
    // is read again and shows what the backend holds.
    void remove(qint64 id, Done<bool> done);
    bool isRemoving(qint64 id) const { return _removing.contains(id); }
    // The data address of the mini program's list page code at `tab` (0 for
    // the pseudo-category), or none.
    virtual void listMiniCode(int tab, std::function<void(std::optional<QString>)> done) = 0;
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
    virtual void _sendRemove(qint64 id, Done<bool> done) = 0;
    // A created record: the grid reloads its first page.
    void _created();
    // The trimmed title without the characters no name holds (those the
    // name boxes drop as typed), or none after the bar "请输入…名称" or
    // "抱歉：".
    std::optional<QString> _checkedTitle(const QString &title, bool warning);
    // An edit of a record answered (`answered`: the backend gave the
    // record): stored, refused, or of unknown outcome; for the last `look`
    // reads the record again and tells whether it holds what was sent;
    // `stored` announces a stored edit, `reread` the record to read again.
    void _settleEdit(bool answered, const CallStatus &status, std::function<void(WriteOutcome::Answer)> look,
                     std::function<void()> stored, std::function<void()> reread, Done<bool> done);
    // The ids held now (before a create, to tell the new one).
    QSet<qint64> _heldIds() const;
    // A create whose outcome stayed unknown (its fresh read failed too): the
    // next create of that title looks for it before it sends again.
    struct UnsettledCreate
    {
        QString title;
        QSet<qint64> before;
    };
    std::optional<UnsettledCreate> _unsettledCreate;
    // Runs `send` unless a create of `title` is unsettled; then looks first:
    // found, `found` gets its id; the read failing again, `stillUnknown`.
    void _createOnce(const QString &title, std::function<void()> send, std::function<void(qint64 id)> found,
                     std::function<void()> stillUnknown);
    // After a create of unknown outcome: the first page read again, and the
    // id of a record titled `title` that was not held before, if any.
    void _lookForCreated(const QString &title, const QSet<qint64> &before,
                         std::function<void(bool readOk, std::optional<qint64> id)> done);
    virtual QString _titleAt(int index) const = 0;

    EventName _updatedEvent() const;
    EventName _deletedEvent() const;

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
    void loadMore() override;
    void reorder(int from, int to, bool local = false) override;
    void onItemUpdate(qint64 id) override;
    void onItemDelete(qint64 id) override;

protected:
    using ShowcaseListController::ShowcaseListController;
    using Page = std::function<void(QList<T>, const CallStatus &status)>;

    virtual void _getPage(qint64 catId, qint64 tagId, qint64 offset, Page done) = 0;
    virtual void _getInfo(qint64 id, std::function<void(std::optional<T>)> done) = 0;
    virtual void _sendReorder(qint64 oldId, qint64 newId, Done<bool> done) = 0;
    QString _titleAt(int index) const override { return _records[index].title; }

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
    // "manageCombo" permission; the "抱歉：" bar is shown). After an unknown
    // outcome the list is read again: a new package of the title sent is
    // answered as created (its id), else none with the status.
    void createCombo(const QString &title, Done<std::optional<ComboSimple>> done);
    // The card's rename: the title as `_checkedTitle` gives it; a blank one
    // is refused with the bar "请输入套系名称" and nothing is sent.
    // "comboUpdated" follows a stored name; after an unknown outcome the
    // package is read again and the rename is done when it holds the name.
    void rename(qint64 id, const QString &title, Done<bool> done);
    void listMiniCode(int tab, std::function<void(std::optional<QString>)> done) override;

protected:
    void _getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done) override;
    void _getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done) override;
    void _sendRemove(qint64 id, Done<bool> done) override;
    void _getPage(qint64 catId, qint64 tagId, qint64 offset, Page done) override;
    void _getInfo(qint64 id, std::function<void(std::optional<Combo>)> done) override;
    void _sendReorder(qint64 oldId, qint64 newId, Done<bool> done) override;
};

// The portfolio pane's list. It keeps the pane it was made for: the
// failed creation's bar shows there while the pane is shown.
class PortfolioController : public ShowcaseList<Portfolio>
{
    Q_OBJECT
public:
    explicit PortfolioController(QWidget *context = nullptr);

    const QList<Portfolio> &portfolioList() const { return _records; }
    void loadPortfolioList(std::function<void(bool ok)> done = {}) { loadList(std::move(done)); }
    void setContext(QWidget *context) { _context = context; }
    // Creates a portfolio with the title and description in the current
    // category; nothing comes back without "managePortfolio" or when the
    // backend gives nothing ("系统繁忙，请稍后再试").
    void createPortfolio(const QString &title, const QString &desc, Done<std::optional<Portfolio>> done);
    // The card's "编辑": the title trimmed, a blank one refused with
    // "请输入作品名称"; the description as typed. "portfolioUpdated"
    // follows a stored one.
    void update(qint64 id, const QString &title, const QString &desc, Done<bool> done);
    void listMiniCode(int tab, std::function<void(std::optional<QString>)> done) override;

protected:
    void _getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done) override;
    void _getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done) override;
    void _sendRemove(qint64 id, Done<bool> done) override;
    void _getPage(qint64 catId, qint64 tagId, qint64 offset, Page done) override;
    void _getInfo(qint64 id, std::function<void(std::optional<Portfolio>)> done) override;
    void _sendReorder(qint64 oldId, qint64 newId, Done<bool> done) override;

private:
    QPointer<QWidget> _context;
};

} // namespace vantrel
