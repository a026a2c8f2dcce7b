/*
 * Keeps controllers in a vector in the order they were registered, each under a type, a tag and a
 * serial number. Putting and leasing both end in _insert, which stores the controller, runs onInit
 * and queues onReady. Removal, release and shutdown take the entry out of the vector before
 * onClose runs and the controller is deleted. A lease refers to its controller by serial, so it
 * finds nothing once that registration has gone.
 */
#include "platform/registry.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <utility>

namespace vantrel {

Registry::Registry() = default;

Registry::~Registry() { removeAll(); }

Registry &Registry::shared()
{
    static Registry registry;
    return registry;
}

ControllerLease::ControllerLease(ControllerLease &&other) noexcept
    : _registry(std::exchange(other._registry, nullptr)), _serial(std::exchange(other._serial, 0))
{
}

ControllerLease &ControllerLease::operator=(ControllerLease &&other) noexcept
{
    if (this != &other) {
        // Gives up the present hold first, or its controller would stay registered with no lease
        // to remove it. The self-check keeps a lease moved onto itself from losing its controller.
        release();
        _registry = std::exchange(other._registry, nullptr);
        _serial = std::exchange(other._serial, 0);
    }
    return *this;
}

void ControllerLease::release()
{
    // Cleared first: onClose may end the screen that holds this lease.
    Registry *registry = std::exchange(_registry, nullptr);
    const quint64 serial = std::exchange(_serial, 0);
    if (registry)
        registry->_release(serial);
}

Controller *ControllerLease::controller() const
{
    return _registry ? _registry->_held(_serial) : nullptr;
}

Controller *Registry::_put(std::type_index type, const QString &tag,
                           std::unique_ptr<Controller> controller)
{
    if (Controller *existing = _find(type, tag))
        return existing;
    Controller *raw = controller.get();
    _insert(type, tag, std::move(controller));
    return raw;
}

quint64 Registry::_insert(std::type_index type, const QString &tag, std::unique_ptr<Controller> controller)
{
    Controller *raw = controller.get();
    // Serials count up from 1, so the 0 of an empty lease matches no entry.
    const quint64 serial = _nextSerial++;
    // Stored before onInit runs, so that onInit can already find its own controller in the
    // registry.
    _entries.push_back(Entry{type, tag, std::move(controller), serial});
    raw->onInit();
    // The timer dies with the controller, so a controller removed before the
    // next turn never hears onReady (nor one that onInit removed at once).
    if (_held(serial))
        QTimer::singleShot(0, raw, [raw] { raw->onReady(); });
    return serial;
}

ControllerLease Registry::_lease(std::type_index type, const QString &tag,
                                 std::unique_ptr<Controller> controller)
{
    _remove(type, tag);
    // The old one's onClose may have registered another in its place.
    if (_find(type, tag))
        return {};
    return ControllerLease(this, _insert(type, tag, std::move(controller)));
}

Controller *Registry::_held(quint64 serial) const
{
    for (const Entry &entry : _entries) {
        if (entry.serial == serial)
            return entry.controller.get();
    }
    return nullptr;
}

void Registry::_release(quint64 serial)
{
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->serial == serial) {
            // Erasing invalidates the iterator, and onClose may change the vector further, so the
            // loop must end here.
            _close(it);
            return;
        }
    }
}

void Registry::_close(std::vector<Entry>::iterator it)
{
    // Out of the list first: onClose may look controllers up or remove
    // others.
    std::unique_ptr<Controller> controller = std::move(it->controller);
    _entries.erase(it);
    controller->onClose();
}

Controller *Registry::_find(std::type_index type, const QString &tag) const
{
    for (const Entry &entry : _entries) {
        if (entry.type == type && entry.tag == tag)
            return entry.controller.get();
    }
    return nullptr;
}

bool Registry::_remove(std::type_index type, const QString &tag)
{
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->type == type && it->tag == tag) {
            _close(it);
            return true;
        }
    }
    return false;
}

void Registry::removeAll()
{
    // Emptiness is checked anew each round because onClose may remove or register others; those it
    // registers are removed by this loop too.
    while (!_entries.empty()) {
        std::unique_ptr<Controller> controller = std::move(_entries.back().controller);
        _entries.pop_back();
        controller->onClose();
    }
}

} // namespace vantrel
