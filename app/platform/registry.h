#pragma once

#include "platform/controller.h"

#include <QString>

#include <memory>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel {

// Controllers by type, or by type and tag ("id-" followed by an id). The
// registry owns what it holds. Putting a controller whose type and tag are
// already registered keeps the registered one (the new one is discarded
// without its hooks) and answers it.
class Registry
{
public:
    Registry();
    ~Registry();
    Registry(const Registry &) = delete;
    Registry &operator=(const Registry &) = delete;

    static Registry &shared();

    // "id-" + id: the tag of a controller of one project, group or package.
    static QString tagFor(const QString &id) { return QStringLiteral("id-") + id; }

    // Registers the controller, calls onInit at once and onReady on the next
    // turn of the event loop (not at all when it is removed before).
    template <typename T>
    T *put(std::unique_ptr<T> controller, const QString &tag = {})
    {
        static_assert(std::is_base_of_v<Controller, T>, "only controllers are registered");
        return static_cast<T *>(_put(std::type_index(typeid(T)), tag, std::move(controller)));
    }

    // Builds a T from the arguments and puts it untagged.
    template <typename T, typename... Args>
    T *emplace(Args &&...args)
    {
        return put<T>(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Builds a T from the arguments and puts it under the tag.
    template <typename T, typename... Args>
    T *emplaceTagged(const QString &tag, Args &&...args)
    {
        return put<T>(std::make_unique<T>(std::forward<Args>(args)...), tag);
    }

    // nullptr when absent.
    template <typename T>
    T *find(const QString &tag = {}) const
    {
        return static_cast<T *>(_find(std::type_index(typeid(T)), tag));
    }

    template <typename T>
    bool contains(const QString &tag = {}) const
    {
        return find<T>(tag) != nullptr;
    }

    // Calls onClose, then deletes the controller. False when absent.
    template <typename T>
    bool remove(const QString &tag = {})
    {
        return _remove(std::type_index(typeid(T)), tag);
    }

    // Removes every controller, the most recently registered first (shutdown).
    void removeAll();
    int count() const { return int(_entries.size()); }

private:
    struct Entry
    {
        std::type_index type;
        QString tag;
        std::unique_ptr<Controller> controller;
    };

    Controller *_put(std::type_index type, const QString &tag, std::unique_ptr<Controller> controller);
    Controller *_find(std::type_index type, const QString &tag) const;
    bool _remove(std::type_index type, const QString &tag);

    std::vector<Entry> _entries;
};

} // namespace vantrel
