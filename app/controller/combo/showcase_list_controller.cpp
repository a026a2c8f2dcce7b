/*
 * Keeps the package and portfolio lists with their category and tag filters, and sends the
 * creating, renaming, reordering and removing of records to the services. The base class holds the
 * filter and the steps common to both kinds, the template holds the records, and the two
 * controllers at the end bind them to their own services. A chosen category leads to a read of its
 * tags, then to a first page of records under both ids; further pages are appended. Reads carry a
 * generation number taken when they start, so an answer overtaken by a newer request is dropped.
 * onInit starts the first reads and the event listeners; onClose ends both.
 */
#include "controller/combo/showcase_list_controller.h"

#include "constants/my_strings.h"

#include "controller/combo/showcase_access.h"
#include "controller/combo/showcase_order.h"
#include "platform/registry.h"
#include "service/combo_category_service.h"
#include "service/combo_service.h"
#include "service/combo_tag_service.h"
#include "service/portfolio_category_service.h"
#include "service/portfolio_service.h"
#include "service/portfolio_tag_service.h"
#include "widget/read_failed_view.h"
#include "widget/done_bar.h"
#include "widget/view_util.h"

#include <QWidget>

#include <memory>

namespace vantrel {

namespace {

// The entry that stands for no tag filter. _setTags puts it at index 0, which is why index 0 means
// "all" wherever a tag index is tested.
ShowcaseTag showcaseAllTag()
{
    ShowcaseTag tag;
    tag.title = QStringLiteral("全部");
    return tag;
}

// The id 0 is what the reads take as "no category". The noun completes the title, so packages get
// "全部套系" and portfolios "全部作品".
ShowcaseCategory showcaseAllCategory(const QString &noun)
{
    return ShowcaseCategory(0, 0, 0, QStringLiteral("全部") + noun);
}

// The kind's records as the shared lists hold them.
template <class From, class To> QList<To> showcaseSliced(const QList<From> &list)
{
    // Builds a new list by converting element by element from From to To; what To does not hold is
    // left behind, so the result serves the filter lists only.
    return QList<To>(list.cbegin(), list.cend());
}

} // namespace

// --- both kinds --------------------------------------------------------------

ShowcaseListController::ShowcaseListController(Kind kind) : _kind(kind)
{
    // The "all" entry is there before any read has answered, so index 0 is valid from the start.
    // loadCatList keeps this up by prepending it to whatever it receives, even to an empty list.
    _catList.append(showcaseAllCategory(noun()));
}

ShowcaseListController::~ShowcaseListController() = default;

// Goes into texts shown to the user: the "all" category's title and the bar for an empty name,
// such as "请输入套系名称".
QString ShowcaseListController::noun() const
{
    return _kind == Kind::combo ? QStringLiteral("套系") : QStringLiteral("作品");
}

PermissionKey ShowcaseListController::manageKey() const
{
    return _kind == Kind::combo ? PermissionKeys::manageCombo : PermissionKeys::managePortfolio;
}

// The three event names below follow the kind, so the package list does not react to changes of
// portfolios, nor the other way round.
EventName ShowcaseListController::_updatedEvent() const
{
    return _kind == Kind::combo ? Events::comboUpdated : Events::portfolioUpdated;
}

EventName ShowcaseListController::_deletedEvent() const
{
    return _kind == Kind::combo ? Events::comboDeleted : Events::portfolioDeleted;
}

EventName ShowcaseListController::_listEvent() const
{
    return _kind == Kind::combo ? Events::comboListChanged : Events::portfolioListChanged;
}

void ShowcaseListController::onInit()
{
    // Also brings the first records: loadCatList ends in loadList once the categories and the tags
    // have both answered.
    loadCatList();
    _listeners.push_back(bus().on(Events::catChanged, [this](const QVariant &) { loadCatList(); }, this));
    _listeners.push_back(bus().on(_updatedEvent(), [this](const QVariant &id) {
        // An event without an id names no record, so there is nothing to read again.
        if (id.isValid())
            onItemUpdate(id.toLongLong());
    }, this));
    _listeners.push_back(bus().on(_deletedEvent(), [this](const QVariant &id) {
        if (id.isValid())
            onItemDelete(id.toLongLong());
    }, this));
    _listeners.push_back(bus().on(_listEvent(), [this](const QVariant &) { reloadShown(); }, this));
    _listeners.push_back(bus().on(Events::showcaseTagChanged, [this](const QVariant &) { refreshTags(); }, this));
}

void ShowcaseListController::onClose()
{
    for (EventBus::ListenerId id : _listeners)
        bus().off(id);
    _listeners.clear();
    // Answers still on their way find nothing to change.
    ++_catGeneration;
    ++_tagGeneration;
    ++_listGeneration;
}

qint64 ShowcaseListController::currentCatId() const
{
    // The id 0, no category, also covers an index outside the list, so a caller can pass the
    // result straight to a read.
    return _catIndex >= 0 && _catIndex < _catList.size() ? _catList[_catIndex].id : 0;
}

qint64 ShowcaseListController::currentTagId() const
{
    if (_tagList.isEmpty() || _tagIndex < 0 || _tagIndex >= _tagList.size())
        return 0;
    return _tagList[_tagIndex].id;
}

void ShowcaseListController::_setTags(QList<ShowcaseTag> tags)
{
    // With no tags at all the list stays empty instead of holding a lone "all" entry. Two tags
    // give three entries, the first real one at index 1.
    if (!tags.isEmpty())
        tags.prepend(showcaseAllTag());
    _tagList = std::move(tags);
}

// Starts over: both indexes go to "all", then the categories and the full tag list are read, then
// the records. `done` gets true only if all three reads succeeded. A failed category or tag read
// does not stop the records from being read.
void ShowcaseListController::loadCatList(std::function<void(bool ok)> done)
{
    _catIndex = 0;
    _tagIndex = 0;
    const quint64 generation = ++_catGeneration;
    // Drops a tag read still running for the category chosen before; its answer would replace the
    // full tag list read here.
    ++_tagGeneration;
    // Both reads run at once; the list follows when both have answered.
    struct Pending
    {
        // Counts the answers still missing, 2 then 1 then 0. The state is shared because the two
        // callbacks outlive this call and may come in either order.
        int left = 2;
        bool ok = true;
    };
    auto pending = std::make_shared<Pending>();
    auto finish = [this, generation, pending, done] {
        if (--pending->left > 0)
            return;
        // Overtaken by a newer loadCatList or by onClose. This is tested after both answers are
        // in, so `done` is told once and not twice.
        if (generation != _catGeneration) {
            if (done)
                done(false);
            return;
        }
        emit filterChanged();
        loadList([pending, done](bool ok) {
            if (done)
                done(ok && pending->ok);
        });
    };
    _getCats([this, generation, pending, finish](QList<ShowcaseCategory> cats, bool ok) {
        // The answer is applied before finish() runs, so the filterChanged sent by the second
        // answer finds both lists already in place.
        if (generation == _catGeneration) {
            cats.prepend(showcaseAllCategory(noun()));
            _catList = std::move(cats);
        }
        pending->ok = pending->ok && ok;
        finish();
    });
    // Category 0 asks for the tags of the whole kind, matching the "all" category chosen above.
    _getTags(0, [this, generation, pending, finish](QList<ShowcaseTag> tags, bool ok) {
        if (generation == _catGeneration)
            _setTags(std::move(tags));
        pending->ok = pending->ok && ok;
        finish();
    });
}

// An index out of range falls back to "all". The records are read after the tags have answered,
// even if that read failed. `done` is also called when a newer choice has overtaken this one, so a
// waiting caller is released.
void ShowcaseListController::changeCurrent(int index, std::function<void()> done)
{
    if (index < 0 || index >= _catList.size())
        index = 0;
    _catIndex = index;
    _tagIndex = 0;
    // The old tags belong to the category just left. Clearing them at once, and telling the views,
    // keeps them from being chosen while the new ones are on their way; filterChanged is sent
    // again when those arrive.
    _tagList.clear();
    emit filterChanged();
    const quint64 generation = ++_tagGeneration;
    _getTags(index != 0 ? _catList[index].id : 0, [this, generation, done](QList<ShowcaseTag> tags, bool) {
        if (generation != _tagGeneration) {
            if (done)
                done();
            return;
        }
        _setTags(std::move(tags));
        emit filterChanged();
        loadList([done](bool) {
            if (done)
                done();
        });
    });
}

void ShowcaseListController::changeCurrentTag(int index)
{
    // Unlike a category index, a bad tag index is ignored and the present choice stays.
    if (index < 0 || index >= _tagList.size())
        return;
    _tagIndex = index;
    emit filterChanged();
    loadList();
}

// Reads the tags again without losing the user's choice, which is remembered by id because its
// position may change. With [all, 5, 9] and 9 chosen, a new [all, 9] moves the index from 2 to 1
// and the records stay; a new [all, 5] puts the index at 0 and the records are read again without
// a tag. A failed read leaves tags and choice as they were.
void ShowcaseListController::refreshTags()
{
    const qint64 chosen = currentTagId();
    const qint64 cat = currentCatId();
    const quint64 generation = ++_tagGeneration;
    _getTags(cat, [this, generation, chosen](QList<ShowcaseTag> tags, bool ok) {
        if (generation != _tagGeneration || !ok)
            return;
        _setTags(std::move(tags));
        _tagIndex = 0;
        // Begins at 1 because index 0 is the "all" entry.
        for (int i = 1; i < _tagList.size(); ++i) {
            if (_tagList[i].id == chosen)
                _tagIndex = i;
        }
        emit filterChanged();
        if (chosen != 0 && _tagIndex == 0)
            loadList();
    });
}

// Finds the row by id and hands it to reorder, so the permission test and the return to the old
// order apply here too. An unknown id, or one already at the top, does nothing.
void ShowcaseListController::reorderToTop(qint64 id)
{
    for (int i = 0; i < count(); ++i) {
        if (idAt(i) == id) {
            if (i != 0)
                reorder(i, 0);
            return;
        }
    }
}

// The record stays listed while the write runs, with its id in _removing; it leaves the list only
// once the write has ended well. `done` is called in every case, also after the controller is
// gone, and without a test, so it must hold a function.
void ShowcaseListController::remove(qint64 id, Ended done)
{
    if (!hasPermission(manageKey(), true)) {
        done(WriteEnding::Refused);
        return;
    }
    _removing.insert(id);
    // Lets the views draw the card anew now that its id is in _removing.
    emit listChanged();
    QPointer<ShowcaseListController> self = this;
    _sendRemove(id, [self, id, done](const Written<NoData> &written) {
        if (self) {
            // Taken out before either branch below, since both send listChanged and the views must
            // then no longer find the id as being removed.
            self->_removing.remove(id);
            // Otherwise the card is itself again; the list read after the
            // write shows whether it is still there.
            if (DoneBar::tell(written.ending, {}, QStringLiteral("已删除")))
                self->onItemDelete(id);
            else
                emit self->listChanged();
        }
        done(written.ending);
    });
}

// Gives the name to store, or none when the caller must stop. `warning` only sets the severity of
// the bar for an empty name. That test comes before the permission, so an empty name is reported
// first.
std::optional<QString> ShowcaseListController::_checkedTitle(const QString &title, bool warning)
{
    // One rule for every name of the list (create, rename): the characters
    // the name boxes drop are never stored.
    const QString trimmed = QString(title).remove(MyStrings::namePattern()).trimmed();
    if (trimmed.isEmpty()) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("请输入") + noun() + QStringLiteral("名称"), {},
                                    warning ? InfoBarSeverity::warning : InfoBarSeverity::error);
        return std::nullopt;
    }
    if (!hasPermission(manageKey(), true))
        return std::nullopt;
    return trimmed;
}

// The common end of rename and update: it shows the bar and passes the ending on. The records are
// not touched here; the row is read again on the kind's update event.
void ShowcaseListController::_edited(WriteEnding ending, const Ended &done)
{
    DoneBar::tell(ending, {}, QStringLiteral("修改成功"));
    done(ending);
}

bool ShowcaseListController::hasPermission(PermissionKey key, bool report) const
{
    return ShowcaseAccess::check(_permissionTest, key, report);
}

// Up to 1246 there are 3 columns; from 1247 there are 4, and one more for each full 247 beyond. So
// 1493 gives 4 + 246 / 247 = 4, 1494 gives 5, and from 2235 on the result stays at 8.
int ShowcaseListController::columnsFor(int width)
{
    if (width <= 1246)
        return 3;
    return std::min(8, 4 + (width - 1247) / 247);
}

ShowcaseListController *ShowcaseListController::registered(Kind kind)
{
    if (kind == Kind::combo)
        return Registry::shared().find<ComboController>();
    return Registry::shared().find<PortfolioController>();
}

// --- the record lists --------------------------------------------------------

template <class T> qint64 ShowcaseList<T>::idAt(int index) const
{
    // Gives 0 for an index outside the list, so callers need no bounds check of their own.
    return index >= 0 && index < _records.size() ? _records[index].id : 0;
}

template <class T> void ShowcaseList<T>::loadList(std::function<void(bool ok)> done)
{
    _readFirst(pageSize, std::move(done));
}

template <class T> void ShowcaseList<T>::reloadShown(std::function<void(bool ok)> done)
{
    // Asks in one read for as many records as are shown, so that a reload after a change does not
    // shrink a list the user has paged through. With fewer than a page shown, a full page is asked
    // for.
    _readFirst(std::max<qint64>(pageSize, _records.size()), std::move(done));
}

// Replaces the list from offset 0; loadList and reloadShown differ only in the limit. `done` gets
// false both for a failed read and for one overtaken by a newer read.
template <class T> void ShowcaseList<T>::_readFirst(qint64 limit, std::function<void(bool ok)> done)
{
    // The same counter guards loadMore, so this also drops a page still on its way, which would
    // otherwise be appended to the new list.
    const quint64 generation = ++_listGeneration;
    // A page in flight belongs to the old filter.
    _isLoadingMore = false;
    // Taken when the read is sent, since the chosen category or tag may have changed by the time
    // the answer comes.
    const std::pair<qint64, qint64> filter{currentCatId(), currentTagId()};
    _getPage(filter.first, filter.second, 0, limit, [this, generation, filter, done](QList<T> list,
                                                                                      const CallStatus &status) {
        if (generation != _listGeneration) {
            if (done)
                done(false);
            return;
        }
        _lastLoadStatus = status;
        _isLoading = false;
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        // A failed read keeps the records of the same filter.
        if (status.ok() || _shownFilter != filter) {
            // A failure under another filter empties the list instead, as the old records would
            // stand under a category or tag they were not read for.
            _records = status.ok() ? std::move(list) : QList<T>();
            _shownFilter = filter;
        }
        emit listChanged();
        if (done)
            done(status.ok());
    });
}

template <class T>
void ShowcaseList<T>::_findCreated(const QString &title, std::function<void(std::optional<T> made)> done)
{
    // A read of its own: the list itself is read again on the list event.
    _getPage(currentCatId(), 0, 0, pageSize, [title, done](QList<T> list, const CallStatus &) {
        for (T &record : list)
            if (record.title == title) {
                done(std::move(record));
                return;
            }
        done(std::nullopt);
    });
}

template <class T> void ShowcaseList<T>::loadMore()
{
    // One page at a time: a second call before the answer would ask for the same offset again.
    if (_isLoadingMore || _isLoading)
        return;
    _isLoadingMore = true;
    // Takes the current number without raising it: a further page adds to the list and replaces
    // nothing, so only a newer first read makes it stale.
    const quint64 generation = _listGeneration;
    _getPage(currentCatId(), currentTagId(), _records.size(), pageSize,
             [this, generation](QList<T> list, const CallStatus &status) {
        if (generation != _listGeneration)
            return;
        _isLoadingMore = false;
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        // A record already shown (moved meanwhile) is not shown twice.
        for (T &record : list) {
            // The offset is the number of records held. With 40 shown and one new record put at
            // the front meanwhile, the page from offset 40 begins with the record already shown
            // last; the test by id skips it.
            const bool known = std::any_of(_records.cbegin(), _records.cend(),
                                           [&](const T &r) { return r.id == record.id; });
            if (!known)
                _records.append(std::move(record));
        }
        emit listChanged();
    });
}

// Moves the row at once and sends the write afterwards. With `local` it only moves the row on
// screen, with no permission test and nothing sent, so the order lasts until the next read.
template <class T> void ShowcaseList<T>::reorder(int from, int to, bool local)
{
    if (from == to || from < 0 || to < 0 || from >= _records.size() || to >= _records.size())
        return;
    if (!local && !hasPermission(manageKey(), true))
        return;
    const auto before = ShowcaseOrder::snapshot(_records);
    // Both ids are taken before the move, because afterwards the same indexes point at other
    // records.
    const qint64 movedId = _records[from].id;
    const qint64 targetId = _records[to].id;
    ShowcaseOrder::move(_records, from, to);
    emit listChanged();
    if (local)
        return;
    QPointer<ShowcaseListController> self = this;
    _sendReorder(movedId, targetId, [this, self, before](const Written<NoData> &written) {
        // The controller may be gone when the answer comes; `this` and _records may be used only
        // after this test.
        if (!self)
            return;
        switch (written.ending) {
        // Not carried out: the numbers go back by id.
        case WriteEnding::Refused:
            ShowcaseOrder::restore(_records, before);
            emit listChanged();
            return;
        // The order the backend holds is read again (the list event).
        case WriteEnding::Done:
        case WriteEnding::Settled:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            return;
        }
    });
}

// Reads the one record and replaces its row, which is looked up when the answer comes because the
// list may have changed since. A record that could not be read, or is not listed, changes no row.
template <class T> void ShowcaseList<T>::onItemUpdate(qint64 id)
{
    _getInfo(id, [this, id](std::optional<T> record) {
        if (record) {
            for (int i = int(_records.size()) - 1; i >= 0; --i) {
                if (_records[i].id == id) {
                    _records[i] = std::move(*record);
                    break;
                }
            }
        }
        emit listChanged();
    });
}

// Called both by remove and on the deleted event. The second call for the same id finds no row and
// only sends listChanged.
template <class T> void ShowcaseList<T>::onItemDelete(qint64 id)
{
    for (int i = int(_records.size()) - 1; i >= 0; --i) {
        if (_records[i].id == id) {
            _records.removeAt(i);
            break;
        }
    }
    emit listChanged();
}

// The template's members are defined in this .cpp, so other units can link only against the kinds
// instantiated here. A further record type needs its own line.
template class ShowcaseList<Combo>;
template class ShowcaseList<Portfolio>;

// --- packages ----------------------------------------------------------------

ComboController::ComboController() : ShowcaseList<Combo>(Kind::combo) {}

void ComboController::_getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done)
{
    ComboCategoryService().getList(this, [done](QList<ComboCategory> cats, const CallStatus &status) {
        done(showcaseSliced<ComboCategory, ShowcaseCategory>(cats), status.ok());
    });
}

void ComboController::_getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done)
{
    auto apply = [done](QList<ComboTag> tags, const CallStatus &status) {
        done(showcaseSliced<ComboTag, ShowcaseTag>(tags), status.ok());
    };
    // The id 0 means no category and leads to the tags of all categories; the portfolio version
    // follows the same rule.
    if (catId != 0)
        ComboTagService().getListByCat(catId, this, apply);
    else
        ComboTagService().getList(this, apply);
}

void ComboController::_sendRemove(qint64 id, WriteDone<> done)
{
    ComboService().removeComboForever(id, this, std::move(done));
}

void ComboController::_getPage(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, Page done)
{
    ComboService().getList(catId, tagId, offset, limit, std::nullopt, this,
                           [done](QList<Combo> list, const CallStatus &status) { done(std::move(list), status); });
}

void ComboController::_getInfo(qint64 id, std::function<void(std::optional<Combo>)> done)
{
    ComboService().getInfo(id, this, [done](std::optional<Combo> combo, const CallStatus &) { done(std::move(combo)); });
}

void ComboController::_sendReorder(qint64 oldId, qint64 newId, WriteDone<> done)
{
    ComboService().reorder(oldId, newId, this, std::move(done));
}

// Creates the package in the category now chosen. `done` can get Settled without a record, when
// the package was made but could not be found again, so a caller must not take a missing record
// for a failure.
void ComboController::createCombo(const QString &title, Created done)
{
    if (!hasPermission(manageKey(), true)) {
        done(WriteEnding::Refused, std::nullopt);
        return;
    }
    // Cleaned as in _checkedTitle, and kept for the callback: the search after a lost answer
    // compares titles exactly and so needs the text that was sent, not the one typed.
    const QString sent = QString(title).remove(MyStrings::namePattern()).trimmed();
    QPointer<ComboController> self = this;
    ComboService().create(sent, currentCatId(), this, [self, sent, done](const Written<ComboSimple> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            done(written.ending, written.value);
            return;
        // Made, its answer lost: the newest package of the title sent is it.
        case WriteEnding::Settled:
            self->_findCreated(sent, [done](std::optional<Combo> combo) {
                std::optional<ComboSimple> made;
                if (combo) {
                    // The search gives a full Combo while `done` takes a ComboSimple, so only the
                    // id and the title are carried over.
                    made = ComboSimple();
                    made->id = combo->id;
                    made->title = combo->title;
                }
                done(WriteEnding::Settled, made);
            });
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            done(written.ending, std::nullopt);
            return;
        }
    });
}

void ComboController::rename(qint64 id, const QString &title, Ended done)
{
    const std::optional<QString> trimmed = _checkedTitle(title, false);
    if (!trimmed) {
        // The reason has already been shown by _checkedTitle, so the caller only learns that
        // nothing was sent.
        done(WriteEnding::Refused);
        return;
    }
    ComboService().update(id, *trimmed, this,
                          [done](const Written<Combo> &written) { _edited(written.ending, done); });
}

void ComboController::listMiniCode(int tab, Done<std::optional<QString>> done)
{
    ComboService().getListMiniCode(tab, this, std::move(done));
}

// --- portfolios --------------------------------------------------------------

PortfolioController::PortfolioController() : ShowcaseList<Portfolio>(Kind::portfolio) {}

void PortfolioController::_getCats(std::function<void(QList<ShowcaseCategory>, bool ok)> done)
{
    PortfolioCategoryService().getList(this, [done](QList<PortfolioCategory> cats, const CallStatus &status) {
        done(showcaseSliced<PortfolioCategory, ShowcaseCategory>(cats), status.ok());
    });
}

void PortfolioController::_getTags(qint64 catId, std::function<void(QList<ShowcaseTag>, bool ok)> done)
{
    auto apply = [done](QList<PortfolioTag> tags, const CallStatus &status) {
        done(showcaseSliced<PortfolioTag, ShowcaseTag>(tags), status.ok());
    };
    if (catId != 0)
        PortfolioTagService().getListByCat(catId, this, apply);
    else
        PortfolioTagService().getList(this, apply);
}

void PortfolioController::_sendRemove(qint64 id, WriteDone<> done)
{
    PortfolioService().removePortfolioForever(id, this, std::move(done));
}

void PortfolioController::_getPage(qint64 catId, qint64 tagId, qint64 offset, qint64 limit, Page done)
{
    PortfolioService().getList(catId, tagId, offset, limit, this,
                               [done](QList<Portfolio> list, const CallStatus &status) {
                                   done(std::move(list), status);
                               });
}

void PortfolioController::_getInfo(qint64 id, std::function<void(std::optional<Portfolio>)> done)
{
    PortfolioService().getInfo(id, this, [done](std::optional<Portfolio> record, const CallStatus &) {
        done(std::move(record));
    });
}

void PortfolioController::_sendReorder(qint64 oldId, qint64 newId, WriteDone<> done)
{
    PortfolioService().reorder(oldId, newId, this, std::move(done));
}

// Works like createCombo, but the service answers with a whole Portfolio, so a record found after
// a lost answer is passed on unconverted. Only the title is cleaned; the description goes out as
// given.
void PortfolioController::createPortfolio(const QString &title, const QString &desc, Created done)
{
    if (!hasPermission(manageKey(), true)) {
        done(WriteEnding::Refused, std::nullopt);
        return;
    }
    const QString sent = QString(title).remove(MyStrings::namePattern()).trimmed();
    QPointer<PortfolioController> self = this;
    PortfolioService().create(sent, desc, currentCatId(), this, [self, sent, done](const Written<Portfolio> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            done(written.ending, written.value);
            return;
        // Made, its answer lost: the newest portfolio of the title sent is it.
        case WriteEnding::Settled:
            self->_findCreated(sent, [done](std::optional<Portfolio> made) { done(WriteEnding::Settled, made); });
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            done(written.ending, std::nullopt);
            return;
        }
    });
}

// Title and description are written together, so a caller changing one must pass the present value
// of the other. An empty name shows a warning here, where a package's rename shows an error.
void PortfolioController::update(qint64 id, const QString &title, const QString &desc, Ended done)
{
    const std::optional<QString> trimmed = _checkedTitle(title, true);
    if (!trimmed) {
        done(WriteEnding::Refused);
        return;
    }
    PortfolioService().update(id, *trimmed, desc, this,
                              [done](const Written<Portfolio> &written) { _edited(written.ending, done); });
}

void PortfolioController::listMiniCode(int tab, Done<std::optional<QString>> done)
{
    PortfolioService().getListMiniCode(tab, this, std::move(done));
}

} // namespace vantrel
