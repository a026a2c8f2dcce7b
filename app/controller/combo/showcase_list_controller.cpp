#include "controller/combo/showcase_list_controller.h"

#include "constants/my_strings.h"
#include "service/error_bar.h"
#include "service/write_outcome.h"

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
#include "widget/view_util.h"

#include <QWidget>

#include <memory>

namespace vantrel {

namespace {

ShowcaseTag showcaseAllTag()
{
    ShowcaseTag tag;
    tag.title = QStringLiteral("全部");
    return tag;
}

ShowcaseCategory showcaseAllCategory(const QString &noun)
{
    return ShowcaseCategory(0, 0, 0, QStringLiteral("全部") + noun);
}

// The kind's records as the shared lists hold them.
template <class From, class To> QList<To> showcaseSliced(const QList<From> &list)
{
    return QList<To>(list.cbegin(), list.cend());
}

} // namespace

// --- both kinds --------------------------------------------------------------

ShowcaseListController::ShowcaseListController(Kind kind) : _kind(kind)
{
    _catList.append(showcaseAllCategory(noun()));
}

ShowcaseListController::~ShowcaseListController() = default;

QString ShowcaseListController::noun() const
{
    return _kind == Kind::combo ? QStringLiteral("套系") : QStringLiteral("作品");
}

PermissionKey ShowcaseListController::manageKey() const
{
    return _kind == Kind::combo ? PermissionKeys::manageCombo : PermissionKeys::managePortfolio;
}

EventName ShowcaseListController::_updatedEvent() const
{
    return _kind == Kind::combo ? Events::comboUpdated : Events::portfolioUpdated;
}

EventName ShowcaseListController::_deletedEvent() const
{
    return _kind == Kind::combo ? Events::comboDeleted : Events::portfolioDeleted;
}

void ShowcaseListController::onInit()
{
    loadCatList();
    _listeners.push_back(bus().on(Events::catChanged, [this](const QVariant &) { loadCatList(); }, this));
    _listeners.push_back(bus().on(_updatedEvent(), [this](const QVariant &id) {
        if (id.isValid())
            onItemUpdate(id.toLongLong());
    }, this));
    _listeners.push_back(bus().on(_deletedEvent(), [this](const QVariant &id) {
        if (id.isValid())
            onItemDelete(id.toLongLong());
    }, this));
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
    if (!tags.isEmpty())
        tags.prepend(showcaseAllTag());
    _tagList = std::move(tags);
}

void ShowcaseListController::loadCatList(std::function<void(bool ok)> done)
{
    _catIndex = 0;
    _tagIndex = 0;
    const quint64 generation = ++_catGeneration;
    ++_tagGeneration;
    // Both reads run at once; the list follows when both have answered.
    struct Pending
    {
        int left = 2;
        bool ok = true;
    };
    auto pending = std::make_shared<Pending>();
    auto finish = [this, generation, pending, done] {
        if (--pending->left > 0)
            return;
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
        if (generation == _catGeneration) {
            cats.prepend(showcaseAllCategory(noun()));
            _catList = std::move(cats);
        }
        pending->ok = pending->ok && ok;
        finish();
    });
    _getTags(0, [this, generation, pending, finish](QList<ShowcaseTag> tags, bool ok) {
        if (generation == _catGeneration)
            _setTags(std::move(tags));
        pending->ok = pending->ok && ok;
        finish();
    });
}

void ShowcaseListController::changeCurrent(int index, std::function<void()> done)
{
    if (index < 0 || index >= _catList.size())
        index = 0;
    _catIndex = index;
    _tagIndex = 0;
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
    if (index < 0 || index >= _tagList.size())
        return;
    _tagIndex = index;
    emit filterChanged();
    loadList();
}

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
        for (int i = 1; i < _tagList.size(); ++i) {
            if (_tagList[i].id == chosen)
                _tagIndex = i;
        }
        emit filterChanged();
        if (chosen != 0 && _tagIndex == 0)
            loadList();
    });
}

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

void ShowcaseListController::remove(qint64 id, Done<bool> done)
{
    if (!hasPermission(manageKey(), true)) {
        done(false, CallStatus::refused(QString(), QString()));
        return;
    }
    if (_removing.contains(id)) {
        done(false, CallStatus::refused(QString(), QString()));
        return;
    }
    _removing.insert(id);
    emit listChanged();
    QPointer<ShowcaseListController> self = this;
    _sendRemove(id, [this, self, id, done, event = _deletedEvent()](bool ok, const CallStatus &status) {
        if (!self) {
            done(ok, status);
            return;
        }
        if (ok) {
            _removing.remove(id);
            bus().emitEvent(event, id);
            bus().emitEvent(Events::storageUpdated);
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("已删除"), InfoBarSeverity::success);
            done(ok, status);
            return;
        }
        // Perhaps deleted ("不存在" says it was): the card stays busy until
        // the list read again shows whether it is still there.
        if (WriteOutcome::reread(status, this, [this, id] {
                loadList([this, id](bool) {
                    _removing.remove(id);
                    bus().emitEvent(Events::storageUpdated);
                    emit listChanged();
                });
            })) {
            done(false, status);
            return;
        }
        _removing.remove(id);
        emit listChanged();
        done(false, status);
    });
}

void ShowcaseListController::_created()
{
    emit listChanged();
    loadList();
}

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

void ShowcaseListController::_settleEdit(bool answered, const CallStatus &status,
                                         std::function<void(WriteOutcome::Answer)> look, std::function<void()> stored,
                                         std::function<void()> reread, Done<bool> done)
{
    if (answered) {
        stored();
        done(true, status);
        return;
    }
    if (!status.unknown()) {
        done(false, status);
        return;
    }
    // Perhaps stored: the record read again tells.
    WriteOutcome::settleCreate(status, this, std::move(look),
                               [stored, reread, status, done](WriteOutcome::Created created) {
                                   const bool saved = created == WriteOutcome::Created::Found;
                                   if (saved)
                                       stored();
                                   else
                                       reread();
                                   done(saved, saved ? CallStatus::done() : status);
                               });
}

namespace {

// The ending of a create still not known after a second look.
CallStatus stillUnknownStatus()
{
    CallStatus status;
    status.code = QStringLiteral("-1");
    status.message = WriteOutcome::stillUnknownMessage();
    status.outcome = CallOutcome::Unknown;
    return status;
}

} // namespace

void ShowcaseListController::_createOnce(const QString &title, std::function<void()> send,
                                         std::function<void(qint64 id)> found, std::function<void()> stillUnknown)
{
    if (!_unsettledCreate || _unsettledCreate->title != title) {
        _unsettledCreate.reset();
        send();
        return;
    }
    const QSet<qint64> before = _unsettledCreate->before;
    _lookForCreated(title, before, [this, send, found, stillUnknown](bool ok, std::optional<qint64> id) {
        if (!ok) {
            ErrorBar::showWarning(WriteOutcome::stillUnknownMessage());
            stillUnknown();
            return;
        }
        _unsettledCreate.reset();
        if (id)
            found(*id);
        else
            send();
    });
}

QSet<qint64> ShowcaseListController::_heldIds() const
{
    QSet<qint64> ids;
    for (int i = 0, n = count(); i < n; ++i)
        ids.insert(idAt(i));
    return ids;
}

void ShowcaseListController::_lookForCreated(const QString &title, const QSet<qint64> &before,
                                             std::function<void(bool readOk, std::optional<qint64> id)> done)
{
    loadList([this, title, before, done](bool ok) {
        if (!ok) {
            done(false, std::nullopt);
            return;
        }
        for (int i = 0, n = count(); i < n; ++i)
            if (!before.contains(idAt(i)) && _titleAt(i) == title) {
                done(true, idAt(i));
                return;
            }
        done(true, std::nullopt);
    });
}

bool ShowcaseListController::hasPermission(PermissionKey key, bool report) const
{
    return ShowcaseAccess::check(_permissionTest, key, report);
}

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
    return index >= 0 && index < _records.size() ? _records[index].id : 0;
}

template <class T> void ShowcaseList<T>::loadList(std::function<void(bool ok)> done)
{
    const quint64 generation = ++_listGeneration;
    // A page in flight belongs to the old filter.
    _isLoadingMore = false;
    const std::pair<qint64, qint64> filter{currentCatId(), currentTagId()};
    _getPage(filter.first, filter.second, 0, [this, generation, filter, done](QList<T> list, const CallStatus &status) {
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
            _records = status.ok() ? std::move(list) : QList<T>();
            _shownFilter = filter;
        }
        emit listChanged();
        if (done)
            done(status.ok());
    });
}

template <class T> void ShowcaseList<T>::loadMore()
{
    if (_isLoadingMore || _isLoading)
        return;
    _isLoadingMore = true;
    const quint64 generation = _listGeneration;
    _getPage(currentCatId(), currentTagId(), _records.size(), [this, generation](QList<T> list, const CallStatus &status) {
        if (generation != _listGeneration)
            return;
        _isLoadingMore = false;
        if (!status.ok())
            ReadFailedView::showErrorBar(status);
        // A record already shown (moved meanwhile) is not shown twice.
        for (T &record : list) {
            const bool known = std::any_of(_records.cbegin(), _records.cend(),
                                           [&](const T &r) { return r.id == record.id; });
            if (!known)
                _records.append(std::move(record));
        }
        emit listChanged();
    });
}

template <class T> void ShowcaseList<T>::reorder(int from, int to, bool local)
{
    if (from == to || from < 0 || to < 0 || from >= _records.size() || to >= _records.size())
        return;
    if (!local && !hasPermission(manageKey(), true))
        return;
    const auto before = ShowcaseOrder::snapshot(_records);
    const qint64 movedId = _records[from].id;
    const qint64 targetId = _records[to].id;
    ShowcaseOrder::move(_records, from, to);
    emit listChanged();
    if (local)
        return;
    const quint64 generation = _listGeneration;
    QPointer<ShowcaseListController> self = this;
    _sendReorder(movedId, targetId, [this, self, before, generation](bool ok, const CallStatus &status) {
        if (!self || ok || generation != _listGeneration)
            return;
        // Perhaps moved: the order the backend holds is read again.
        if (WriteOutcome::reread(status, this, [this] { loadList(); }))
            return;
        ShowcaseOrder::restore(_records, before);
        emit listChanged();
    });
}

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
    if (catId != 0)
        ComboTagService().getListByCat(catId, this, apply);
    else
        ComboTagService().getList(this, apply);
}

void ComboController::_sendRemove(qint64 id, Done<bool> done)
{
    ComboService().removeComboForever(id, this, std::move(done));
}

void ComboController::_getPage(qint64 catId, qint64 tagId, qint64 offset, Page done)
{
    ComboService().getList(catId, tagId, offset, pageSize, std::nullopt, this,
                           [done](QList<Combo> list, const CallStatus &status) { done(std::move(list), status); });
}

void ComboController::_getInfo(qint64 id, std::function<void(std::optional<Combo>)> done)
{
    ComboService().getInfo(id, this, [done](std::optional<Combo> combo, const CallStatus &) { done(std::move(combo)); });
}

void ComboController::_sendReorder(qint64 oldId, qint64 newId, Done<bool> done)
{
    ComboService().reorder(oldId, newId, this, std::move(done));
}

void ComboController::createCombo(const QString &title, Done<std::optional<ComboSimple>> done)
{
    if (!hasPermission(manageKey(), true)) {
        done(std::nullopt, CallStatus::refused(QString(), QString()));
        return;
    }
    const QString sent = QString(title).remove(MyStrings::namePattern()).trimmed();
    const auto made = [sent](qint64 id) {
        ComboSimple simple;
        simple.id = id;
        simple.title = sent;
        return simple;
    };
    const auto send = [this, sent, made, done] {
        const QSet<qint64> before = _heldIds();
        ComboService().create(
            sent, currentCatId(), this,
            [this, sent, before, made, done](std::optional<ComboSimple> simple, const CallStatus &status) {
                if (simple) {
                    _created();
                    done(std::move(simple), status);
                    return;
                }
                if (!status.needsReread()) {
                    done(std::nullopt, status);
                    return;
                }
                // Perhaps made: a new package of the title sent is the one.
                auto readOk = std::make_shared<bool>(true);
                WriteOutcome::settleFound<ComboSimple>(
                    status, this,
                    [this, sent, before, made, readOk](auto answer) {
                        _lookForCreated(sent, before, [made, answer, readOk](bool ok, std::optional<qint64> id) {
                            *readOk = ok;
                            answer(ok, id ? std::optional<ComboSimple>(made(*id)) : std::nullopt);
                        });
                    },
                    [this, sent, before, readOk, done](std::optional<ComboSimple> hit, const CallStatus &ending) {
                        if (!hit && !*readOk)
                            _unsettledCreate = UnsettledCreate{sent, before};
                        done(std::move(hit), ending);
                    });
            });
    };
    _createOnce(
        sent, send,
        [this, made, done](qint64 id) {
            _created();
            done(made(id), CallStatus::done());
        },
        [done] { done(std::nullopt, stillUnknownStatus()); });
}

void ComboController::rename(qint64 id, const QString &title, Done<bool> done)
{
    const std::optional<QString> trimmed = _checkedTitle(title, false);
    if (!trimmed) {
        done(false, CallStatus::refused(QString(), QString()));
        return;
    }
    const auto stored = [id] {
        bus().emitEvent(Events::comboUpdated, id);
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("修改成功"), InfoBarSeverity::success);
    };
    ComboService().update(id, *trimmed, this,
                          [this, id, name = *trimmed, stored, done](std::optional<Combo> combo, const CallStatus &status) {
                              _settleEdit(combo.has_value(), status,
                                          [this, id, name](WriteOutcome::Answer answer) {
                                              ComboService().getInfo(id, this, [answer, name](std::optional<Combo> read,
                                                                                              const CallStatus &) {
                                                  answer(read.has_value(), read && read->title == name);
                                              });
                                          },
                                          stored, [id] { bus().emitEvent(Events::comboUpdated, id); }, done);
                          });
}

void ComboController::listMiniCode(int tab, std::function<void(std::optional<QString>)> done)
{
    ComboService().getListMiniCode(tab, this, [done](std::optional<QString> code, const CallStatus &) {
        done(std::move(code));
    });
}

// --- portfolios --------------------------------------------------------------

PortfolioController::PortfolioController(QWidget *context)
    : ShowcaseList<Portfolio>(Kind::portfolio), _context(context)
{
}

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

void PortfolioController::_sendRemove(qint64 id, Done<bool> done)
{
    PortfolioService().removePortfolioForever(id, this, std::move(done));
}

void PortfolioController::_getPage(qint64 catId, qint64 tagId, qint64 offset, Page done)
{
    PortfolioService().getList(catId, tagId, offset, pageSize, this,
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

void PortfolioController::_sendReorder(qint64 oldId, qint64 newId, Done<bool> done)
{
    PortfolioService().reorder(oldId, newId, this, std::move(done));
}

void PortfolioController::createPortfolio(const QString &title, const QString &desc,
                                          Done<std::optional<Portfolio>> done)
{
    if (!hasPermission(manageKey(), true)) {
        done(std::nullopt, CallStatus::refused(QString(), QString()));
        return;
    }
    const QString sent = QString(title).remove(MyStrings::namePattern()).trimmed();
    const auto held = [this](qint64 id) {
        std::optional<Portfolio> hit;
        for (const Portfolio &p : _records)
            if (p.id == id)
                hit = p;
        return hit;
    };
    const auto send = [this, sent, desc, held, done] {
        const QSet<qint64> before = _heldIds();
        PortfolioService().create(
            sent, desc, currentCatId(), this,
            [this, sent, before, held, done](std::optional<Portfolio> created, const CallStatus &status) {
                if (created) {
                    _created();
                    done(std::move(created), status);
                    return;
                }
                if (!status.needsReread()) {
                    if (_context && _context->isVisible())
                        ViewUtil::showInfoBar(_context, QStringLiteral("系统繁忙，请稍后再试"));
                    done(std::nullopt, status);
                    return;
                }
                auto readOk = std::make_shared<bool>(true);
                WriteOutcome::settleFound<Portfolio>(
                    status, this,
                    [this, sent, before, held, readOk](auto answer) {
                        _lookForCreated(sent, before, [held, answer, readOk](bool ok, std::optional<qint64> id) {
                            *readOk = ok;
                            answer(ok, id ? held(*id) : std::nullopt);
                        });
                    },
                    [this, sent, before, readOk, done](std::optional<Portfolio> hit, const CallStatus &ending) {
                        if (!hit && !*readOk)
                            _unsettledCreate = UnsettledCreate{sent, before};
                        done(std::move(hit), ending);
                    });
            });
    };
    _createOnce(
        sent, send,
        [this, held, done](qint64 id) {
            _created();
            done(held(id), CallStatus::done());
        },
        [done] { done(std::nullopt, stillUnknownStatus()); });
}

void PortfolioController::update(qint64 id, const QString &title, const QString &desc, Done<bool> done)
{
    const std::optional<QString> trimmed = _checkedTitle(title, true);
    if (!trimmed) {
        done(false, CallStatus::refused(QString(), QString()));
        return;
    }
    const auto stored = [id] {
        bus().emitEvent(Events::portfolioUpdated, id);
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("修改成功"), InfoBarSeverity::success);
    };
    PortfolioService().update(
        id, *trimmed, desc, this,
        [this, id, name = *trimmed, desc, stored, done](std::optional<Portfolio> record, const CallStatus &status) {
            _settleEdit(record.has_value(), status,
                        [this, id, name, desc](WriteOutcome::Answer answer) {
                            PortfolioService().getInfo(id, this, [answer, name, desc](std::optional<Portfolio> read,
                                                                                     const CallStatus &) {
                                answer(read.has_value(),
                                       read && read->title == name
                                           && read->desc.value_or(QString()).trimmed() == desc.trimmed());
                            });
                        },
                        stored, [id] { bus().emitEvent(Events::portfolioUpdated, id); }, done);
        });
}

void PortfolioController::listMiniCode(int tab, std::function<void(std::optional<QString>)> done)
{
    PortfolioService().getListMiniCode(tab, this, [done](std::optional<QString> code, const CallStatus &) {
        done(std::move(code));
    });
}

} // namespace vantrel
