/*
 * Exercises a registry that owns controllers under a type plus an optional tag, and the leases
 * that tie a controller's stay to a scope. Most controllers here write their hooks into a journal
 * held by the fixture, so a test checks behaviour by comparing the order of its entries. Init is
 * heard inside the registering call, ready once the event loop has turned, and close before
 * deletion. Tests that expect ready must therefore call nextTurn() first, while the others leave
 * it out and see no ready entry.
 */
#include "platform/registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

using vantrel::Controller;
using vantrel::ControllerLease;
using vantrel::Lease;
using vantrel::Registry;

namespace {

// Writes every hook it hears, with its name, into a shared journal.
class JournalController : public Controller
{
public:
    JournalController(QStringList *journal, QString name) : _journal(journal), _name(std::move(name)) {}
    void onInit() override { *_journal << _name + QStringLiteral(":init"); }
    void onReady() override { *_journal << _name + QStringLiteral(":ready"); }
    void onClose() override { *_journal << _name + QStringLiteral(":close"); }

private:
    // Borrowed, not owned: the list must outlive the controller, because onClose still writes to
    // it just before deletion.
    QStringList *_journal;
    QString _name;
};

// Behaves like its base but is a distinct type, which lets tests show that lookups go by the type
// asked for and not by inheritance.
class OtherController : public JournalController
{
    using JournalController::JournalController;
};

// Handles the events already pending and returns, which is enough to deliver a waiting onReady.
void nextTurn() { QCoreApplication::processEvents(); }

class RegistryTest : public ::testing::Test
{
protected:
    // Declared before the registry and so destroyed after it: a close hook run while the registry
    // goes down would still find the list alive.
    QStringList journal;
    Registry registry;
};

TEST_F(RegistryTest, InitAtOnceReadyOnTheNextTurn)
{
    auto *c = registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    // No event has been processed yet, so init must have run inside emplace, and ready is still
    // outstanding.
    EXPECT_EQ(journal, QStringList{QStringLiteral("a:init")});
    EXPECT_EQ(registry.find<JournalController>(), c);
    nextTurn();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("a:init"), QStringLiteral("a:ready")}));
}

TEST_F(RegistryTest, TypesAndTagsAreSeparateEntries)
{
    auto *plain = registry.emplace<JournalController>(&journal, QStringLiteral("plain"));
    // tagFor turns "1" into "id-1", the literal used by the lookups below.
    auto *p1 = registry.emplaceTagged<JournalController>(Registry::tagFor(QStringLiteral("1")), &journal,
                                                         QStringLiteral("p1"));
    auto *other = registry.emplaceTagged<OtherController>(Registry::tagFor(QStringLiteral("1")), &journal,
                                                          QStringLiteral("o1"));
    EXPECT_EQ(registry.find<JournalController>(), plain);
    EXPECT_EQ(registry.find<JournalController>(QStringLiteral("id-1")), p1);
    EXPECT_EQ(registry.find<OtherController>(QStringLiteral("id-1")), other);
    // An OtherController exists under "id-1", but a lookup without a tag does not fall back to a
    // tagged entry.
    EXPECT_EQ(registry.find<OtherController>(), nullptr);
    EXPECT_EQ(registry.find<JournalController>(QStringLiteral("id-2")), nullptr);
    EXPECT_EQ(registry.count(), 3);
}

TEST_F(RegistryTest, PuttingATakenPlaceKeepsTheRegisteredOne)
{
    auto *first = registry.emplace<JournalController>(&journal, QStringLiteral("first"));
    auto second = std::make_unique<JournalController>(&journal, QStringLiteral("second"));
    // The unique_ptr is moved away by put, so a QPointer is needed to see whether the refused
    // controller was deleted.
    QPointer<JournalController> secondWatch(second.get());
    EXPECT_EQ(registry.put(std::move(second)), first);
    EXPECT_TRUE(secondWatch.isNull());
    nextTurn();
    // The refused controller left no entry at all: it was dropped without init, and so without
    // close.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("first:init"), QStringLiteral("first:ready")}));
}

TEST_F(RegistryTest, RemoveClosesThenDeletes)
{
    QPointer<JournalController> c = registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    nextTurn();
    EXPECT_TRUE(registry.remove<JournalController>());
    // Null with no event loop turn in between, so remove deletes at once instead of deferring it.
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(journal.last(), QStringLiteral("a:close"));
    EXPECT_EQ(registry.find<JournalController>(), nullptr);
    EXPECT_FALSE(registry.remove<JournalController>());
}

TEST_F(RegistryTest, RemovedBeforeTheNextTurnIsNeverReady)
{
    registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    // Ready is still pending here; the turn that follows must not deliver it to the deleted
    // controller.
    registry.remove<JournalController>();
    nextTurn();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("a:init"), QStringLiteral("a:close")}));
}

TEST_F(RegistryTest, RemoveAllClosesTheLatestFirst)
{
    registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    registry.emplaceTagged<JournalController>(QStringLiteral("id-7"), &journal, QStringLiteral("b"));
    registry.emplace<OtherController>(&journal, QStringLiteral("c"));
    journal.clear();
    registry.removeAll();
    // Reverse order of registration, across types and tags alike: a, b, c went in, so c, b, a come
    // out.
    EXPECT_EQ(journal, (QStringList{QStringLiteral("c:close"), QStringLiteral("b:close"),
                                    QStringLiteral("a:close")}));
    EXPECT_EQ(registry.count(), 0);
}

// A controller that, on closing, removes another: the registry stays sound.
class ClosingNeighbour : public Controller
{
public:
    explicit ClosingNeighbour(Registry *registry) : _registry(registry) {}
    // Re-enters the registry while this controller's own removal is still running, so remove must
    // not rely on a position in its entries that it found before calling the hook.
    void onClose() override { _registry->remove<OtherController>(); }

private:
    Registry *_registry;
};

TEST_F(RegistryTest, CloseHookMayRemoveOthers)
{
    registry.emplace<OtherController>(&journal, QStringLiteral("o"));
    registry.emplace<ClosingNeighbour>(&registry);
    EXPECT_TRUE(registry.remove<ClosingNeighbour>());
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(journal.last(), QStringLiteral("o:close"));
}

// Leases: a screen's controller goes with the screen, and only its own.

TEST_F(RegistryTest, LeaseRemovesItsControllerWhenItGoes)
{
    QPointer<JournalController> watch;
    {
        Lease<JournalController> lease = registry.leaseNew<JournalController>(&journal, QStringLiteral("a"));
        watch = lease.get();
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(registry.find<JournalController>(), watch);
        EXPECT_TRUE(lease.isHeld());
    }
    // The inner scope has ended and with it the lease, which removed and deleted its controller
    // without an explicit call.
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(registry.count(), 0);
    EXPECT_EQ(journal, (QStringList{QStringLiteral("a:init"), QStringLiteral("a:close")}));
}

TEST_F(RegistryTest, LeaseLeavesAControllerThatIsNotItsOwn)
{
    struct Row
    {
        const char *name;
        // What happens to the leased controller before its lease goes.
        std::function<void(Registry &, QStringList *)> meanwhile;
    };
    // Kept outside the rows so that the lease taken in the first one outlives the lambda; a local
    // lease would remove its controller on return, and the find below would get null.
    Lease<JournalController> later;
    const QList<Row> rows = {
        {"a later screen leased the place",
         [&later](Registry &r, QStringList *j) { later = r.leaseNew<JournalController>(j, QStringLiteral("later")); }},
        {"removed, then another registered in the same place",
         [](Registry &r, QStringList *j) {
             r.remove<JournalController>();
             r.emplace<JournalController>(j, QStringLiteral("later"));
         }},
        {"everything removed, then another registered",
         [](Registry &r, QStringList *j) {
             r.removeAll();
             r.emplace<JournalController>(j, QStringLiteral("later"));
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        journal.clear();
        {
            // Taking a lease on an occupied place displaces the controller there, unlike put,
            // which keeps the first. The first row depends on this.
            Lease<JournalController> lease = registry.leaseNew<JournalController>(&journal, QStringLiteral("own"));
            row.meanwhile(registry, &journal);
            // The place is occupied again under the same type and tag, so the lease has to
            // recognise its own controller, not merely a filled place.
            EXPECT_FALSE(lease.isHeld());
            EXPECT_EQ(lease.get(), nullptr);
        }
        // The own one closed once (when it was displaced), the later one stays.
        EXPECT_EQ(journal.count(QStringLiteral("own:close")), 1);
        // Checked after the old lease is destroyed: had it removed by type and tag alone, the
        // later controller would have been closed here.
        EXPECT_FALSE(journal.contains(QStringLiteral("later:close")));
        ASSERT_NE(registry.find<JournalController>(), nullptr);
        // Empties the place for the next row. In the first row it also takes the controller from
        // under the lease in later, which is why that one ends up not held.
        registry.removeAll();
    }
    EXPECT_FALSE(later.isHeld());
}

TEST_F(RegistryTest, TaggedLeasesGoWithTheirOwnPageOnly)
{
    const QString one = Registry::tagFor(QStringLiteral("1"));
    const QString two = Registry::tagFor(QStringLiteral("2"));
    // Held by pointer so that this page can end in mid-test while the other two leases live on.
    auto pageOne = std::make_unique<Lease<JournalController>>(
        registry.leaseTagged<JournalController>(one, &journal, QStringLiteral("p1")));
    Lease<JournalController> pageTwo = registry.leaseTagged<JournalController>(two, &journal, QStringLiteral("p2"));
    Lease<OtherController> sameTagOtherType =
        registry.leaseTagged<OtherController>(one, &journal, QStringLiteral("o1"));
    EXPECT_EQ(registry.count(), 3);
    pageOne.reset();
    EXPECT_EQ(registry.find<JournalController>(one), nullptr);
    EXPECT_EQ(registry.find<JournalController>(two), pageTwo.get());
    EXPECT_EQ(registry.find<OtherController>(one), sameTagOtherType.get());
    // Exactly one close was written, so neither the other tag nor the other type under the same
    // tag was touched.
    EXPECT_EQ(journal.filter(QStringLiteral(":close")), QStringList{QStringLiteral("p1:close")});
}

TEST_F(RegistryTest, MovedLeaseKeepsTheControllerAndAReplacedOneGoes)
{
    Lease<JournalController> first = registry.leaseNew<JournalController>(&journal, QStringLiteral("a"));
    JournalController *a = first.get();
    Lease<JournalController> moved = std::move(first);
    EXPECT_FALSE(first.isHeld());
    first.release(); // holds nothing: removes nothing
    EXPECT_EQ(moved.get(), a);
    EXPECT_EQ(registry.find<JournalController>(), a);

    // A lease given another one lets its old controller go.
    Lease<OtherController> other = registry.leaseNew<OtherController>(&journal, QStringLiteral("o"));
    // Leases on different controller types can be moved into the untyped ControllerLease and so
    // share one container.
    std::vector<ControllerLease> held;
    held.push_back(std::move(moved));
    // The slot still holds the JournalController's lease; assigning over it removes that
    // controller before the slot stands for the other one.
    held.front() = std::move(other);
    EXPECT_EQ(registry.find<JournalController>(), nullptr);
    EXPECT_NE(registry.find<OtherController>(), nullptr);
    held.clear();
    EXPECT_EQ(registry.count(), 0);
}

TEST_F(RegistryTest, FindOrLeaseLeasesOnlyWhatNobodyRegistered)
{
    Lease<JournalController> alone;
    JournalController *own = registry.findOrLease(alone, {}, &journal, QStringLiteral("alone"));
    EXPECT_TRUE(alone.isHeld());
    EXPECT_EQ(own, alone.get());

    Lease<JournalController> inside;
    // The place is taken, so the registered controller comes back and the lease stays empty. The
    // end of inside therefore cannot remove what alone holds.
    EXPECT_EQ(registry.findOrLease(inside, {}, &journal, QStringLiteral("inside")), own);
    EXPECT_FALSE(inside.isHeld());
    EXPECT_FALSE(journal.contains(QStringLiteral("inside:init")));
}

// A controller whose onClose ends the screen that leased it.
class ClosingOwner : public Controller
{
public:
    // Takes the address of the owning pointer, not the lease itself, so that the hook can destroy
    // the lease through it.
    explicit ClosingOwner(std::unique_ptr<ControllerLease> *owner) : _owner(owner) {}
    void onClose() override { _owner->reset(); }

private:
    std::unique_ptr<ControllerLease> *_owner;
};

TEST_F(RegistryTest, CloseHookMayEndTheLeaseHolder)
{
    // Created empty first, because the controller needs the address of holder when it is
    // constructed.
    auto holder = std::make_unique<ControllerLease>();
    *holder = registry.leaseNew<ClosingOwner>(&holder);
    // The hook deletes the lease while its release() is still on the stack, so release() must not
    // touch its own members once the controller has been closed.
    holder->release();
    EXPECT_EQ(holder, nullptr);
    EXPECT_EQ(registry.count(), 0);
}

} // namespace
