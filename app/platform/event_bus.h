#pragma once

#include "platform/events.h"

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

class QObject;

namespace vantrel {

// The key of an event: a declared event name (Events::projectUpdated) or a
// value of an enumeration (the project tag events). Two enumerations never
// share keys, even when their values are equal.
class EventKey
{
public:
    EventKey(EventName name) : _name(name.toString()) {}
    template <typename E>
        requires std::is_enum_v<E>
    EventKey(E value)
        : _isEnum(true),
          _name(QString::fromLatin1(typeid(E).name()) + QLatin1Char(':')
                + QString::number(static_cast<qint64>(value)))
    {
    }

    bool operator==(const EventKey &other) const = default;
    const QString &text() const { return _name; }
    bool isEnum() const { return _isEnum; }

private:
    bool _isEnum = false;
    QString _name;
};

size_t qHash(const EventKey &key, size_t seed = 0);

// The application-wide bus of change notices. Listeners run synchronously
// inside emit, the most recently registered first. A listener removed while
// an emission runs is marked dead and skipped; one added during an emission
// is not called by it.
class EventBus
{
public:
    using ListenerId = quint64;
    using Listener = std::function<void(const QVariant &)>;

    EventBus() = default;
    ~EventBus();
    EventBus(const EventBus &) = delete;
    EventBus &operator=(const EventBus &) = delete;

    // Registers a listener and answers the id that off takes. With a context,
    // the listener is also removed when the context is destroyed.
    ListenerId on(const EventKey &key, Listener listener, QObject *context = nullptr);
    // Removes the listener registered under this id; an unknown id does nothing.
    void off(ListenerId id);
    // Calls the key's listeners with the argument (an invalid QVariant when absent).
    // (Not named emit: Qt reserves that word as a macro.)
    void emitEvent(const EventKey &key, const QVariant &argument = QVariant());

    // Live listeners of a key (for diagnostics and tests).
    int listenerCount(const EventKey &key) const;

private:
    struct Entry
    {
        ListenerId id = 0;
        std::shared_ptr<Listener> listener;
        bool alive = true;
    };

    void _compact();

    QHash<EventKey, std::vector<Entry>> _lists;
    QHash<ListenerId, EventKey> _keyOfId;
    QHash<ListenerId, QMetaObject::Connection> _contextConnections;
    ListenerId _nextId = 1;
    int _emitDepth = 0;
    bool _hasDead = false;
};

// The single bus of the application, created at its first use.
EventBus &bus();

} // namespace vantrel
