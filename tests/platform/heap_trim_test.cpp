// Handing the free heap back once the pages have settled.
#include "platform/heap_trim.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace vantrel {
namespace {

// A burst of page changes ends in one trim, a while after the last of them;
// a later change brings one more.
TEST(HeapTrim, TrimsOnceAfterTheLastOfABurstOfChanges)
{
    int trims = 0;
    HeapTrim trim(nullptr, [&trims] { ++trims; });
    trim.setRestMs(50);
    QSignalSpy trimmed(&trim, &HeapTrim::trimmed);

    trim.settled();
    trim.settled();
    trim.settled();
    EXPECT_EQ(trims, 0) << "trimmed while the pages still change";
    ASSERT_TRUE(trimmed.wait(5000));
    EXPECT_EQ(trims, 1);

    trim.settled();
    ASSERT_TRUE(trimmed.wait(5000));
    EXPECT_EQ(trims, 2) << "each change of the burst trimmed on its own";
}

} // namespace
} // namespace vantrel
