// The page-by-page reads the plan and reservation lists share: which
// answers a list takes, which it drops, and what it keeps when a read fails.

#include "page/schedule/plan_list_dialogs.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

const CallStatus kOk = CallStatus::done();
const CallStatus kFailed = CallStatus::refused(QStringLiteral("5000"), QStringLiteral("服务繁忙"));

// The first pages a list is given, in the order they are asked for and
// answered, and what it shows afterwards.
TEST(PagedReadsTest, FirstPagesTakenDroppedOrKept)
{
    struct Case
    {
        const char *name;
        QList<int> shown;           // taken before, for filter "a"
        QString filter;             // of the new read
        bool answeredLate;          // a newer first read began before the answer
        CallStatus answer;
        QList<int> page;
        QList<int> expected;
        bool taken;
    };
    const Case cases[] = {
        {"a page replaces the items", {1, 2}, QStringLiteral("a"), false, kOk, {3}, {3}, true},
        {"an empty page empties the list", {1, 2}, QStringLiteral("b"), false, kOk, {}, {}, true},
        {"a failed reload of the same filter keeps the items", {1, 2}, QStringLiteral("a"), false, kFailed, {}, {1, 2}, true},
        {"a failed read of another filter shows none", {1, 2}, QStringLiteral("b"), false, kFailed, {}, {}, true},
        {"the answer of an older read is dropped", {1, 2}, QStringLiteral("b"), true, kOk, {9}, {1, 2}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PagedReads<int> reads;
        ASSERT_TRUE(reads.takeFirst(reads.startFirst(), QStringLiteral("a"), c.shown, kOk));
        const int asked = reads.startFirst();
        EXPECT_TRUE(reads.loading);
        if (c.answeredLate)
            reads.startFirst();
        EXPECT_EQ(reads.takeFirst(asked, c.filter, c.page, c.answer), c.taken);
        EXPECT_EQ(reads.items, c.expected);
        EXPECT_EQ(reads.loading, c.answeredLate);
        if (c.taken) {
            EXPECT_EQ(reads.status.ok(), c.answer.ok());
        }
    }
}

// Further pages: one at a time, appended, and dropped once the list was
// read again from its first page.
TEST(PagedReadsTest, FurtherPagesOneAtATime)
{
    PagedReads<int> reads;
    const int first = reads.startFirst();
    EXPECT_FALSE(reads.startMore()) << "a next page is asked for while the first is read";
    ASSERT_TRUE(reads.takeFirst(first, {}, {1, 2}, kOk));

    ASSERT_TRUE(reads.startMore());
    EXPECT_FALSE(reads.startMore()) << "two next pages are read at once";
    EXPECT_TRUE(reads.takeMore(reads.generation, {3, 4}, kOk));
    EXPECT_EQ(reads.items, (QList<int>{1, 2, 3, 4}));
    EXPECT_FALSE(reads.loadingMore);

    ASSERT_TRUE(reads.startMore());
    EXPECT_FALSE(reads.takeMore(reads.generation, {}, kFailed)) << "a failed next page changes the list";
    EXPECT_FALSE(reads.loadingMore) << "a failed next page keeps the list from reading on";
    EXPECT_EQ(reads.items.size(), 4);

    ASSERT_TRUE(reads.startMore());
    const int before = reads.generation;
    reads.clear(QStringLiteral("b"));
    EXPECT_FALSE(reads.takeMore(before, {5}, kOk)) << "a page asked before the list was cleared is taken";
    EXPECT_TRUE(reads.items.isEmpty());
    EXPECT_EQ(reads.shownFilter, QStringLiteral("b"));
}

} // namespace
} // namespace vantrel
