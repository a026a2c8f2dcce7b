#include "platform/registry.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <gtest/gtest.h>

using vantrel::Controller;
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
    QStringList *_journal;
    QString _name;
};

class OtherController : public JournalController
{
    using JournalController::JournalController;
};

void nextTurn() { QCoreApplication::processEvents(); }

class RegistryTest : public ::testing::Test
{
protected:
    QStringList journal;
    Registry registry;
};

TEST_F(RegistryTest, InitAtOnceReadyOnTheNextTurn)
{
    auto *c = registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    EXPECT_EQ(journal, QStringList{QStringLiteral("a:init")});
    EXPECT_EQ(registry.find<JournalController>(), c);
    nextTurn();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("a:init"), QStringLiteral("a:ready")}));
}

TEST_F(RegistryTest, TypesAndTagsAreSeparateEntries)
{
    auto *plain = registry.emplace<JournalController>(&journal, QStringLiteral("plain"));
    auto *p1 = registry.emplaceTagged<JournalController>(Registry::tagFor(QStringLiteral("1")), &journal,
                                                         QStringLiteral("p1"));
    auto *other = registry.emplaceTagged<OtherController>(Registry::tagFor(QStringLiteral("1")), &journal,
                                                          QStringLiteral("o1"));
    EXPECT_EQ(registry.find<JournalController>(), plain);
    EXPECT_EQ(registry.find<JournalController>(QStringLiteral("id-1")), p1);
    EXPECT_EQ(registry.find<OtherController>(QStringLiteral("id-1")), other);
    EXPECT_EQ(registry.find<OtherController>(), nullptr);
    EXPECT_EQ(registry.find<JournalController>(QStringLiteral("id-2")), nullptr);
    EXPECT_EQ(registry.count(), 3);
}

TEST_F(RegistryTest, PuttingATakenPlaceKeepsTheRegisteredOne)
{
    auto *first = registry.emplace<JournalController>(&journal, QStringLiteral("first"));
    auto second = std::make_unique<JournalController>(&journal, QStringLiteral("second"));
    QPointer<JournalController> secondWatch(second.get());
    EXPECT_EQ(registry.put(std::move(second)), first);
    EXPECT_TRUE(secondWatch.isNull());
    nextTurn();
    EXPECT_EQ(journal, (QStringList{QStringLiteral("first:init"), QStringLiteral("first:ready")}));
}

TEST_F(RegistryTest, RemoveClosesThenDeletes)
{
    QPointer<JournalController> c = registry.emplace<JournalController>(&journal, QStringLiteral("a"));
    nextTurn();
    EXPECT_TRUE(registry.remove<JournalController>());
    EXPECT_TRUE(c.isNull());
    EXPECT_EQ(journal.last(), QStringLiteral("a:close"));
    EXPECT_EQ(registry.find<JournalController>(), nullptr);
    EXPECT_FALSE(registry.remove<JournalController>());
}

TEST_F(RegistryTest, RemovedBeforeTheNextTurnIsNeverReady)
{
    registry.emplace<JournalController>(&journal, QStringLiteral("a"));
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
    EXPECT_EQ(journal, (QStringList{QStringLiteral("c:close"), QStringLiteral("b:close"),
                                    QStringLiteral("a:close")}));
    EXPECT_EQ(registry.count(), 0);
}

// A controller that, on closing, removes another: the registry stays sound.
class ClosingNeighbour : public Controller
{
public:
    explicit ClosingNeighbour(Registry *registry) : _registry(registry) {}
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

} // namespace
