#include "protocol/HeapTuning.h"

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// An answer-sized block comes from the heap, and once freed it stays with the process for the next
// answer instead of being mapped and unmapped each time (the allocator's default).
TEST(HeapTuning, AFreedAnswerSizedBlockIsKeptForTheNext)
{
#if !defined(__GLIBC__)
    GTEST_SKIP() << "the settings are glibc's";
#else
    ASSERT_TRUE(tp::heap::tune());
    const size_t answer = size_t(24) << 20;
    const size_t mappedBefore = mallinfo2().hblkhd, freeBefore = mallinfo2().fordblks;
    void* p = std::malloc(answer);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "the block was mapped on its own";
    std::free(p);
    EXPECT_GE(mallinfo2().fordblks, freeBefore + answer) << "the freed block went back to the system";
#endif
}

} // namespace
