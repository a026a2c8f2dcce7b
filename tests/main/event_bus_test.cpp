/*
 * Checks in which order an event bus calls its listeners and what happens when the list changes
 * during an emission. The fixture cases use a bus of their own and a call log, so each expected
 * list reads in the order of the calls: the newest registration comes first. Listeners that
 * remove, add, emit again, throw or lose their context are each tried against that order. The last
 * cases turn to lifetimes: a context that outlives its bus, and controllers that still use the
 * shared bus while the process exits.
 */
#include "platform/event_bus.h"
#include "platform/registry.h"

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

using namespace vantrel;

namespace {

// created and first have the same underlying value, 0, so only their types can keep the two keys
// apart.
enum class TagEvent { created, updated };
enum class OtherEvent { first, second };

// A bus with a call log: each listener appends its name when called.
struct BusFixture : ::testing::Test
{
    EventBus bus;
    std::vector<QString> calls;

    // The listener holds a pointer to the fixture, which owns both the bus and the log, and its
    // own copy of the name. The id is returned for cases that want to remove the listener later.
    EventBus::ListenerId add(const EventKey &key, const QString &name)
    {
        return bus.on(key, [this, name](const QVariant &) { calls.push_back(name); });
    }
};

TEST_F(BusFixture, CallsLastRegisteredFirstWithTheArgument)
{
    std::vector<QVariant> seen;
    add(Events::projectUpdated, "A");
    add(Events::projectUpdated, "B");
    bus.on(Events::projectUpdated, [&](const QVariant &arg) { seen.push_back(arg); calls.push_back("C"); });
    bus.emitEvent(Events::projectUpdated, QVariantMap{{"value", 7}});
    EXPECT_EQ(calls, (std::vector<QString>{"C", "B", "A"}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].toMap().value("value").toInt(), 7);

    bus.emitEvent(Events::projectUpdated);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_FALSE(seen[1].isValid()) << "an emission without argument passes an absent value";
}

TEST_F(BusFixture, UnknownKeysAndIdsDoNothing)
{
    add(Events::photogUpdated, "A");
    bus.emitEvent(Events::authUpdated);
    bus.off(12345);
    bus.emitEvent(Events::photogUpdated);
    EXPECT_EQ(calls, (std::vector<QString>{"A"}));
}

TEST_F(BusFixture, EachRegistrationIsOneOccurrence)
{
    int count = 0;
    const auto listener = [&](const QVariant &) { ++count; };
    const auto first = bus.on(Events::storageUpdated, listener);
    bus.on(Events::storageUpdated, listener);
    bus.emitEvent(Events::storageUpdated);
    EXPECT_EQ(count, 2);
    bus.off(first);
    bus.emitEvent(Events::storageUpdated);
    // Two registrations gave 2. With one of them removed, the next emission adds 1 and makes 3.
    // Registering the same callable twice therefore gives two ids that are removed separately.
    EXPECT_EQ(count, 3);
    bus.off(first); // a second off of the same id removes nothing more
    bus.emitEvent(Events::storageUpdated);
    EXPECT_EQ(count, 4);
}

TEST_F(BusFixture, EnumerationKeysAreTheirOwn)
{
    add(TagEvent::created, "tag created");
    add(OtherEvent::first, "other first");
    add(Events::projectCreated, "a named event");
    bus.emitEvent(TagEvent::created);
    bus.emitEvent(TagEvent::updated);
    // One call out of two emissions: updated has no listener, and the listeners under the other
    // enumeration and the named event stay silent.
    EXPECT_EQ(calls, (std::vector<QString>{"tag created"}));
}

// Changes to the list while it is being walked: who is called.
struct RemovalCase
{
    const char *name;
    // Which listener (0 = A, 1 = B, 2 = C) acts, and on whom, during the emission.
    int actor;
    int removed;
    // The calls of the first emission only; those of the second are worked out in the test body.
    std::vector<QString> expected;
};

class RemovalDuringEmit : public BusFixture, public ::testing::WithParamInterface<RemovalCase>
{
};

TEST_P(RemovalDuringEmit, RemovedListenersAreSkippedOthersRunOnce)
{
    const RemovalCase &c = GetParam();
    const QString names[] = {"A", "B", "C"};
    EventBus::ListenerId ids[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The ids are captured by reference because each one is known only after on() has
        // returned. By the time of the emission, all three are filled in.
        ids[i] = bus.on(Events::planUpdated, [this, i, &c, &ids, &names](const QVariant &) {
            calls.push_back(names[i]);
            if (i == c.actor)
                bus.off(ids[c.removed]);
        });
    }
    bus.emitEvent(Events::planUpdated);
    EXPECT_EQ(calls, c.expected);

    calls.clear();
    bus.emitEvent(Events::planUpdated);
    std::vector<QString> after;
    // Builds the expected order from the newest listener to the oldest, leaving out the removed
    // one. With B removed, this gives C, then A.
    for (int i = 2; i >= 0; --i)
        if (i != c.removed)
            after.push_back(names[i]);
    EXPECT_EQ(calls, after) << "the removal holds for the next emission";
}

// The walk runs C, B, A, so what matters is whether the removed listener has had its turn. When C
// removes A, A is still to come and is skipped, giving C, B. When A removes C, C has already run
// and all three are logged.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemovalDuringEmit,
    ::testing::Values(RemovalCase{"CRemovesItself", 2, 2, {"C", "B", "A"}},
                      RemovalCase{"BRemovesItself", 1, 1, {"C", "B", "A"}},
                      RemovalCase{"CRemovesA", 2, 0, {"C", "B"}},
                      RemovalCase{"CRemovesB", 2, 1, {"C", "A"}},
                      RemovalCase{"ARemovesC", 0, 2, {"C", "B", "A"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BusFixture, ListenerAddedDuringEmitWaitsForTheNextEmission)
{
    // Keeps the second emission from registering the listeners again. "late" then runs before A
    // because it is the newer registration.
    bool added = false;
    bus.on(Events::planUpdated, [&](const QVariant &) {
        calls.push_back("A");
        if (!added) {
            added = true;
            add(Events::planUpdated, "late");
            add(Events::storageUpdated, "x"); // may move the table under the walk
        }
    });
    bus.emitEvent(Events::planUpdated);
    EXPECT_EQ(calls, (std::vector<QString>{"A"}));
    calls.clear();
    bus.emitEvent(Events::planUpdated);
    EXPECT_EQ(calls, (std::vector<QString>{"late", "A"}));
}

TEST_F(BusFixture, NestedEmissionWithRemovalKeepsTheOuterWalk)
{
    // Declared ahead of the registration so that the listener can refer to its own id, which is
    // assigned only when on() returns.
    EventBus::ListenerId inner = 0;
    add(Events::planUpdated, "A");
    inner = bus.on(Events::planUpdated, [&](const QVariant &arg) {
        calls.push_back("B" + arg.toString());
        if (arg.toString() == "1") {
            // The removal comes before the nested emission; otherwise B would be called again and
            // log "B2".
            bus.off(inner);
            bus.emitEvent(Events::planUpdated, "2");
        }
    });
    bus.emitEvent(Events::planUpdated, "1");
    // Outer: B1 (removes itself, emits inner: A), then A.
    EXPECT_EQ(calls, (std::vector<QString>{"B1", "A", "A"}));
    EXPECT_EQ(bus.listenerCount(Events::planUpdated), 1);
}

TEST_F(BusFixture, ListenerGoesWithItsContext)
{
    auto context = std::make_unique<QObject>();
    bus.on(Events::planUpdated, [this](const QVariant &) { calls.push_back("guarded"); }, context.get());
    add(Events::planUpdated, "plain");
    // Destroying the context is all it takes to remove the listener; off() is never called for it.
    context.reset();
    bus.emitEvent(Events::planUpdated);
    EXPECT_EQ(calls, (std::vector<QString>{"plain"}));
}

TEST_F(BusFixture, FailingListenerDoesNotStopTheOthers)
{
    add(Events::planUpdated, "A");
    // Registered last, so it throws before A has its turn. A being called shows that the walk went
    // on, and the exception does not leave emitEvent() either.
    bus.on(Events::planUpdated, [](const QVariant &) { throw std::runtime_error("broken view"); });
    bus.emitEvent(Events::planUpdated);
    EXPECT_EQ(calls, (std::vector<QString>{"A"}));
}

TEST(GlobalBus, IsOneInstance)
{
    EXPECT_EQ(&bus(), &bus());
}

TEST(EventBusLifetime, ContextMayOutliveABus)
{
    // Declared outside the inner scope, so it is destroyed last, after the test body has ended. A
    // bus that left a dangling link behind would fail at that point, after the message below.
    QObject context;
    {
        EventBus local;
        local.on(Events::planUpdated, [](const QVariant &) {}, &context);
    }
    SUCCEED() << "destroying the context after its bus touches nothing";
}

// Listens on the shared bus from its registration and stops in its close hook, as the
// application's controllers do.
class BusListeningController : public Controller
{
public:
    void onInit() override { _id = bus().on(Events::projectUpdated, [](const QVariant &) {}, this); }
    void onClose() override
    {
        // Removing the listener first keeps the emission that follows from reaching this
        // controller while it closes. That emission makes the hook use the bus once more, so the
        // bus has to be alive still.
        bus().off(_id);
        bus().emitEvent(Events::projectUpdated);
    }

private:
    EventBus::ListenerId _id = 0;
};

// Leaving through exit() (the display went away) skips the application's own teardown: the
// shared registry closes what it still holds while statics are destroyed, and those close
// hooks still reach the shared bus, even when the registry came into use before the bus.
TEST(EventBusLifetime, SharedRegistryClosesItsControllersBeforeTheBusGoes)
{
    // The threadsafe style runs the test binary again for the child process, so its statics start
    // fresh and the registry can come into use there before the bus.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Registry &registry = Registry::shared();
            registry.emplace<BusListeningController>();
            registry.emplaceTagged<BusListeningController>(Registry::tagFor(QStringLiteral("7")));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
