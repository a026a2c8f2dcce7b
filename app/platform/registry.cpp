#include "platform/registry.h"

#include <QPointer>
#include <QTimer>

namespace vantrel {

Registry::Registry() = default;

Registry::~Registry() { removeAll(); }

Registry &Registry::shared()
{
    static Registry registry;
    return registry;
}

Controller *Registry::_put(std::type_index type, const QString &tag,
                           std::unique_ptr<Controller> controller)
{
    if (Controller *existing = _find(type, tag))
        return existing;
    Controller *raw = controller.get();
    _entries.push_back(Entry{type, tag, std::move(controller)});
    raw->onInit();
    // The timer dies with the controller, so a controller removed before the
    // next turn never hears onReady.
    QTimer::singleShot(0, raw, [raw] { raw->onReady(); });
    return raw;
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
            // Out of the list first: onClose may look controllers up or
            // remove others.
            std::unique_ptr<Controller> controller = std::move(it->controller);
            _entries.erase(it);
            controller->onClose();
            return true;
        }
    }
    return false;
}

void Registry::removeAll()
{
    while (!_entries.empty()) {
        std::unique_ptr<Controller> controller = std::move(_entries.back().controller);
        _entries.pop_back();
        controller->onClose();
    }
}

} // namespace vantrel
