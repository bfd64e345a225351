// probe_test.cpp: the argument checks of the export frames.
#include <cstdint>
#include <vector>

#include "protected_pages.h"
#include "frame/probe.h"
#include "wendax_test.h"

namespace {

using namespace wx::frame;

// Checks the argument probes by putting blocks of an exact size against the end of accessible
// memory, or on pages made read-only, and asking for sizes on both sides of the limit. The
// GuardPage cases catch a probe that looks at too few bytes, the ProtectedPages cases one that
// tests reading where it must test writing. Null, callbacks and handle values have their own
// cases, because there the pointer's value or kind decides.
class ProbeTest : public WendaxTest {};

BOOL WXAPI KeepGoing(int, int)
{
    return TRUE;
}

int PlainFunction(int x)
{
    return x - 1;
}

TEST_F(ProbeTest, DibNeeds44ReadableBytesAndTheShortForm40)
{
    GuardPage guard;
    EXPECT_TRUE(ProbeDib(guard.Edge(44)));
    EXPECT_FALSE(ProbeDib(guard.Edge(43)));
    // Bytes 41 to 44 unreadable: refused by the 44-byte form, accepted by the 40-byte one.
    EXPECT_FALSE(ProbeDib(guard.Edge(40)));
    EXPECT_TRUE(ProbeDib40(guard.Edge(40)));
    EXPECT_FALSE(ProbeDib40(guard.Edge(39)));
    EXPECT_FALSE(ProbeDib(nullptr));
    EXPECT_FALSE(ProbeDib40(nullptr));
}

TEST_F(ProbeTest, WritableDibRefusesReadOnlyMemory)
{
    // Page 0 stays writable and page 1 turns read-only, so a header can be laid across the
    // boundary between them.
    ProtectedPages pages(2);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(1, ProtectedPages::Mode::ReadOnly));
    EXPECT_TRUE(ProbeWritableDib(pages.Page(0)));
    EXPECT_FALSE(ProbeWritableDib(pages.Page(1))) << "readable is not enough";
    // 43 bytes lie on page 0 and the last one on page 1, so a probe that tested only the first
    // byte would wrongly accept this.
    EXPECT_FALSE(ProbeWritableDib(pages.Page(1) - 43)) << "the 44th byte is read-only";
    EXPECT_TRUE(ProbeWritableDib(pages.Page(1) - 44));
    // The same address passes for reading, so the refusals above come from the write check alone.
    EXPECT_TRUE(ProbeDib(pages.Page(1)));
    EXPECT_FALSE(ProbeWritableDib(nullptr));
}

TEST_F(ProbeTest, RectanglesNeedSixteenBytesAndOnlyTheOptionalFormTakesNull)
{
    GuardPage guard;
    const auto* whole = reinterpret_cast<const RECT*>(guard.Edge(16));
    // A RECT is four 4-byte LONGs; with 12 bytes the first three can be read and `bottom` cannot.
    const auto* cut = reinterpret_cast<const RECT*>(guard.Edge(12));
    EXPECT_TRUE(ProbeRect(whole));
    EXPECT_FALSE(ProbeRect(cut));
    EXPECT_FALSE(ProbeRect(nullptr));
    EXPECT_TRUE(ProbeRectOrNull(whole));
    // Being optional excuses null only: a pointer that is given must still cover all 16 bytes.
    EXPECT_FALSE(ProbeRectOrNull(cut));
    EXPECT_TRUE(ProbeRectOrNull(nullptr));
}

TEST_F(ProbeTest, OptionalOutputIsSkippedWhenNullElseMustTakeItsBytes)
{
    GuardPage guard;
    ProtectedPages pages(1);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(0, ProtectedPages::Mode::ReadOnly));
    EXPECT_TRUE(ProbeOutOrNull(nullptr, 8));
    EXPECT_TRUE(ProbeOutOrNull(guard.Edge(8), 8));
    EXPECT_FALSE(ProbeOutOrNull(guard.Edge(4), 8));
    EXPECT_FALSE(ProbeOutOrNull(pages.base(), 4)) << "a read-only output";
}

TEST_F(ProbeTest, CanReadAndCanWriteFollowThePageProtection)
{
    GuardPage guard;
    ProtectedPages pages(1);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(0, ProtectedPages::Mode::ReadOnly));
    EXPECT_TRUE(CanRead(guard.Edge(100), 100));
    EXPECT_FALSE(CanRead(guard.Edge(100), 101));
    EXPECT_TRUE(CanWrite(guard.Edge(100), 100));
    EXPECT_FALSE(CanWrite(guard.Edge(100), 101));
    // The full page can be read to its last byte, while writing even one byte is refused.
    EXPECT_TRUE(CanRead(pages.base(), pages.pageBytes()));
    EXPECT_FALSE(CanWrite(pages.base(), 1));
    EXPECT_FALSE(CanRead(nullptr, 1));
}

// Data is refused as a callback on both targets, although Windows' IsBadCodePtr alone would
// accept any readable byte.
TEST_F(ProbeTest, CanCallTakesCodeAndRefusesData)
{
    EXPECT_TRUE(CanCall(reinterpret_cast<const void*>(&PlainFunction)));
    EXPECT_EQ(PlainFunction(1), 0);
    std::vector<uint8_t> heap(64, 0xC3);
    uint8_t stack[64] = {};
    GuardPage guard;
    EXPECT_FALSE(CanCall(heap.data())) << "heap";
    EXPECT_FALSE(CanCall(stack)) << "stack";
    EXPECT_FALSE(CanCall(guard.Unreadable())) << "unreadable page";
    EXPECT_FALSE(CanCall(nullptr));
}

TEST_F(ProbeTest, OptionalCallbackMayBeNullButNotData)
{
    EXPECT_TRUE(ProbeCallbackOrNull(static_cast<ProgressCallback>(nullptr)));
    EXPECT_TRUE(ProbeCallbackOrNull(&KeepGoing));
    EXPECT_EQ(KeepGoing(1, 2), TRUE);
    std::vector<uint8_t> heap(64, 0xC3);
    // The cast goes through void* because the vector yields a data pointer and the probe takes a
    // function pointer.
    EXPECT_FALSE(ProbeCallbackOrNull(reinterpret_cast<ProgressCallback>(reinterpret_cast<void*>(heap.data()))));
}

TEST_F(ProbeTest, HandlesOfZeroAndAllOnesAreBad)
{
    int object = 0;
    EXPECT_TRUE(IsBadHandle(nullptr));
    EXPECT_TRUE(IsBadHandle(reinterpret_cast<const void*>(~uintptr_t(0))));
    EXPECT_FALSE(IsBadHandle(&object));
    // The neighbours of the two bad values, 1 and all ones less 1, pass: the match is exact, not a
    // range.
    EXPECT_FALSE(IsBadHandle(reinterpret_cast<const void*>(uintptr_t(1))));
    EXPECT_FALSE(IsBadHandle(reinterpret_cast<const void*>(~uintptr_t(0) - 1)));
}

}  // namespace
