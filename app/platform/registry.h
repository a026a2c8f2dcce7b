#pragma once

#include "platform/controller.h"

#include <QString>

#include <memory>
#include <typeindex>
#include <type_traits>
#include <utility>
#include <vector>

namespace vantrel {

class Registry;

// A screen's hold on a controller it registered. When the lease goes (or is
// released) the controller is removed from its registry, which runs its
// onClose, but only while the registry still holds that very controller: a
// controller already removed, or replaced by a later screen's, is left alone.
// Leases move, never copy; a lease must not outlive its registry.
class ControllerLease
{
public:
    ControllerLease() = default;
    ~ControllerLease() { release(); }
    ControllerLease(ControllerLease &&other) noexcept;
    ControllerLease &operator=(ControllerLease &&other) noexcept;
    ControllerLease(const ControllerLease &) = delete;
    ControllerLease &operator=(const ControllerLease &) = delete;

    // Removes the controller now; afterwards the lease holds nothing.
    void release();
    // The leased controller while its registry holds it, else nullptr.
    Controller *controller() const;
    bool isHeld() const { return controller() != nullptr; }

private:
    friend class Registry;
    ControllerLease(Registry *registry, quint64 serial) : _registry(registry), _serial(serial) {}

    Registry *_registry = nullptr;
    quint64 _serial = 0;
};

// A lease that answers its controller by type.
template <typename T>
class Lease : public ControllerLease
{
public:
    Lease() = default;
    T *get() const { return static_cast<T *>(controller()); }
    T *operator->() const { return get(); }

private:
    friend class Registry;
    explicit Lease(ControllerLease &&lease) : ControllerLease(std::move(lease)) {}
};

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

    // Registers the controller for a screen that owns it (see
    // ControllerLease). A controller registered before under the same type
    // and tag is removed first: the screen asking now takes the place over.
    template <typename T>
    [[nodiscard]] Lease<T> lease(std::unique_ptr<T> controller, const QString &tag = {})
    {
        static_assert(std::is_base_of_v<Controller, T>, "only controllers are registered");
        return Lease<T>(_lease(std::type_index(typeid(T)), tag, std::move(controller)));
    }

    // Builds a T from the arguments and leases it untagged.
    template <typename T, typename... Args>
    [[nodiscard]] Lease<T> leaseNew(Args &&...args)
    {
        return lease<T>(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Builds a T from the arguments and leases it under the tag.
    template <typename T, typename... Args>
    [[nodiscard]] Lease<T> leaseTagged(const QString &tag, Args &&...args)
    {
        return lease<T>(std::make_unique<T>(std::forward<Args>(args)...), tag);
    }

    // The registered T of the tag; when there is none, a T built from the
    // arguments is leased into `holder`. A screen that may be shown inside an
    // owner (who leased the controller already) or alone uses this.
    template <typename T, typename... Args>
    T *findOrLease(Lease<T> &holder, const QString &tag, Args &&...args)
    {
        if (T *registered = find<T>(tag))
            return registered;
        holder = lease<T>(std::make_unique<T>(std::forward<Args>(args)...), tag);
        return holder.get();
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
    friend class ControllerLease;

    struct Entry
    {
        std::type_index type;
        QString tag;
        std::unique_ptr<Controller> controller;
        // Tells registrations apart when one controller follows another at
        // the same address.
        quint64 serial = 0;
    };

    Controller *_put(std::type_index type, const QString &tag, std::unique_ptr<Controller> controller);
    quint64 _insert(std::type_index type, const QString &tag, std::unique_ptr<Controller> controller);
    ControllerLease _lease(std::type_index type, const QString &tag, std::unique_ptr<Controller> controller);
    Controller *_find(std::type_index type, const QString &tag) const;
    bool _remove(std::type_index type, const QString &tag);
    Controller *_held(quint64 serial) const;
    void _release(quint64 serial);
    void _close(std::vector<Entry>::iterator it);

    std::vector<Entry> _entries;
    quint64 _nextSerial = 1;
};

} // namespace vantrel
