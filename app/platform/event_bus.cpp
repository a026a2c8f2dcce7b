#include "platform/event_bus.h"

#include <QDebug>
#include <QObject>

#include <exception>

namespace vantrel {

size_t qHash(const EventKey &key, size_t seed)
{
    return ::qHash(key.text(), seed) ^ size_t(key.isEnum());
}

EventBus::ListenerId EventBus::on(const EventKey &key, Listener listener, QObject *context)
{
    const ListenerId id = _nextId++;
    _lists[key].push_back(Entry{id, std::make_shared<Listener>(std::move(listener)), true});
    _keyOfId.insert(id, key);
    if (context) {
        _contextConnections.insert(
            id, QObject::connect(context, &QObject::destroyed, [this, id] { off(id); }));
    }
    return id;
}

EventBus::~EventBus()
{
    for (const QMetaObject::Connection &connection : std::as_const(_contextConnections))
        QObject::disconnect(connection);
}

void EventBus::off(ListenerId id)
{
    if (const auto connection = _contextConnections.constFind(id);
        connection != _contextConnections.constEnd()) {
        QObject::disconnect(*connection);
        _contextConnections.erase(connection);
    }
    const auto keyIt = _keyOfId.constFind(id);
    if (keyIt == _keyOfId.constEnd())
        return;
    auto listIt = _lists.find(keyIt.value());
    _keyOfId.erase(keyIt);
    if (listIt == _lists.end())
        return;
    auto &entries = listIt.value();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->id != id)
            continue;
        if (_emitDepth > 0) {
            // An emission may be walking this list: keep the positions stable.
            it->alive = false;
            it->listener.reset();
            _hasDead = true;
        } else {
            entries.erase(it);
        }
        return;
    }
}

void EventBus::emitEvent(const EventKey &key, const QVariant &argument)
{
    const auto listIt = _lists.constFind(key);
    if (listIt == _lists.constEnd())
        return;
    const size_t n = listIt->size();
    ++_emitDepth;
    for (size_t i = n; i-- > 0;) {
        // Look the list up again: a listener may have added keys and moved it.
        const auto &entries = _lists[key];
        if (i >= entries.size() || !entries[i].alive)
            continue;
        // Hold the listener, so that removing it while it runs keeps it alive.
        const std::shared_ptr<Listener> listener = entries[i].listener;
        try {
            (*listener)(argument);
        } catch (const std::exception &e) {
            qWarning() << "event listener failed:" << key.text() << e.what();
        } catch (...) {
            qWarning() << "event listener failed:" << key.text();
        }
    }
    if (--_emitDepth == 0 && _hasDead)
        _compact();
}

int EventBus::listenerCount(const EventKey &key) const
{
    int count = 0;
    for (const Entry &entry : _lists.value(key))
        count += entry.alive ? 1 : 0;
    return count;
}

void EventBus::_compact()
{
    for (auto &entries : _lists) {
        std::erase_if(entries, [](const Entry &entry) { return !entry.alive; });
    }
    _hasDead = false;
}

EventBus &bus()
{
    // Never destroyed: the shared registry may come into use before the bus, and when the
    // process leaves through exit() it closes what it still holds while statics are
    // destroyed; those close hooks take their listeners off the bus.
    static EventBus *const instance = new EventBus;
    return *instance;
}

} // namespace vantrel
