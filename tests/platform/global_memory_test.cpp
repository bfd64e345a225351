// global_memory_test.cpp: GlobalAlloc, GlobalLock, GlobalUnlock, GlobalFree, GlobalFlags, GlobalSize.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32api.h"
#include "wendax_test.h"

#if !defined(_WIN32)
#include <atomic>
#include <thread>
#endif

namespace {

// Adds no state to WendaxTest, so the tests keep their handles in locals and free what they
// allocate.
class GlobalMemoryTest : public WendaxTest {};

// With a count of zero the loop never runs, so the answer is true and the pointer is not read.
bool AllZero(const void* data, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < bytes; ++i)
        if (p[i] != 0) return false;
    return true;
}

TEST_F(GlobalMemoryTest, FixedBlockIsItsOwnDataAndKeepsNoLockCount)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), block) << "a fixed block's handle is its data address";
    // Read while the block is still locked, so a zero here shows that the lock above was not
    // counted.
    EXPECT_EQ(GlobalFlags(block), 0u);
    EXPECT_NE(GlobalUnlock(block), 0) << "a fixed block answers TRUE, however often";
    EXPECT_NE(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalSize(block), SIZE_T(16));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemoryTest, MoveableBlockCountsLocksInTheLowByteOfItsFlags)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 10);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalFlags(block), 0u);
    // From here the count runs 0, 1, 2, then back to 1 and 0, and it stays at 0 through the third
    // unlock.
    void* first = GlobalLock(block);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalLock(block), first) << "every lock gives the same data";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    std::memset(first, 0x5A, 10);   // all ten bytes are ours

    // GlobalUnlock answers nonzero only while locks remain: 2 to 1 gives nonzero, 1 to 0 gives 0.
    // Unlocking a block that is not locked gives 0 too, so the return value cannot tell those two
    // apart, and the flags are read after each call.
    EXPECT_NE(GlobalUnlock(block), 0) << "still locked once";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u);
    EXPECT_EQ(GlobalUnlock(block), 0) << "unlocked now";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalUnlock(block), 0) << "not locked at all";
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u) << "no count below zero";
    EXPECT_EQ(GlobalSize(block), SIZE_T(10));
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemoryTest, LockCountStopsAt255AndALockedBlockCanBeFreed)
{
    HGLOBAL block = GlobalAlloc(GHND, 8);
    ASSERT_NE(block, nullptr);
    // 300 locks pass the limit by 45. A count that wrapped in its byte would read 300 - 256 = 44
    // instead of 255. Locks past the limit must still return the data.
    for (int i = 0; i < 300; ++i) ASSERT_NE(GlobalLock(block), nullptr);
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 255u);
    // No unlock has been made, so the count is still at its limit when the free has to succeed.
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemoryTest, ZeroInitClearsEveryByteOfBothKinds)
{
    // GMEM_FIXED is 0, so masking out GMEM_ZEROINIT below leaves 0 for the first kind, which is
    // still a valid request for a fixed block.
    const UINT kinds[] = {GMEM_FIXED | GMEM_ZEROINIT, GMEM_MOVEABLE | GMEM_ZEROINIT};
    for (UINT flags : kinds) {
        // Dirty the heap first so that a block that happens to come back clean proves nothing.
        HGLOBAL dirty = GlobalAlloc(flags & ~UINT(GMEM_ZEROINIT), 70000);
        ASSERT_NE(dirty, nullptr);
        std::memset(GlobalLock(dirty), 0xCD, 70000);
        GlobalUnlock(dirty);
        // Freed before the next allocation of the same size, so that the heap can hand the dirty
        // memory out again. Keeping it until later would rule that out.
        GlobalFree(dirty);

        HGLOBAL block = GlobalAlloc(flags, 70000);
        ASSERT_NE(block, nullptr) << "flags " << flags;
        void* data = GlobalLock(block);
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(AllZero(data, 70000)) << "flags " << flags;
        GlobalUnlock(block);
        EXPECT_EQ(GlobalFree(block), nullptr);
    }
}

TEST_F(GlobalMemoryTest, MoveableBlockOfZeroBytesIsDiscarded)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), nullptr) << "there is no data to lock";
    // The whole flags word is compared, not just one bit, so this also shows that the failed lock
    // above left the count at 0.
    EXPECT_EQ(GlobalFlags(block), UINT(GMEM_DISCARDED));
    EXPECT_EQ(GlobalSize(block), SIZE_T(0));
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemoryTest, FixedBlockOfZeroBytesStillHasAnAddress)
{
    HGLOBAL block = GlobalAlloc(GMEM_FIXED, 0);
    // A null handle means that the allocation failed, so a successful request for zero bytes needs
    // a real address.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), block);   // its size may read 0 or 1, depending on the heap
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemoryTest, NullHandleIsRefusedEverywhere)
{
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    EXPECT_EQ(GlobalUnlock(nullptr), 0);
    EXPECT_EQ(GlobalSize(nullptr), SIZE_T(0));
    // Null is also what a successful free returns. A handle that is refused comes back unchanged,
    // which for null looks the same.
    EXPECT_EQ(GlobalFree(nullptr), nullptr) << "freeing null is a no-op";
}

TEST_F(GlobalMemoryTest, ImpossibleSizeFails)
{
    // Both sizes lie close enough to the top of the range that extra bytes added for bookkeeping
    // can wrap. For the second, 17 more bytes give exactly 0, and an unchecked sum would then ask
    // the heap for a tiny block.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, ~SIZE_T(0)), nullptr);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, ~SIZE_T(0) - 16), nullptr);
}

TEST_F(GlobalMemoryTest, BlocksAreDistinctAndKeepTheirContents)
{
    std::vector<HGLOBAL> blocks;
    for (int i = 0; i < 64; ++i) {
        // Odd numbers are fixed and even ones moveable, with sizes from 1 to 64 bytes. Each block
        // is filled with its own number, so an overlap shows up as a neighbour's value.
        HGLOBAL block = GlobalAlloc(i % 2 ? GMEM_FIXED : GMEM_MOVEABLE, size_t(i) + 1);
        ASSERT_NE(block, nullptr);
        std::memset(GlobalLock(block), i, size_t(i) + 1);
        GlobalUnlock(block);
        blocks.push_back(block);
    }
    // Checked in a second pass, once all 64 blocks exist. A check right after each fill would miss
    // damage done by later allocations.
    for (int i = 0; i < 64; ++i) {
        const auto* data = static_cast<const uint8_t*>(GlobalLock(blocks[i]));
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(GlobalSize(blocks[i]), SIZE_T(i) + 1);
        for (int k = 0; k <= i; ++k) ASSERT_EQ(data[k], uint8_t(i)) << "block " << i << " byte " << k;
        GlobalUnlock(blocks[i]);
    }
    for (HGLOBAL block : blocks) EXPECT_EQ(GlobalFree(block), nullptr);
}

// Only the posix layer can be asked about a handle that is not live: Windows may follow one.
TEST_F(GlobalMemoryTest, StaleAndForeignHandlesAreAnsweredNotFollowed)
{
#if WX_HAVE_SOFTGDI
    // Counts are compared with this starting value, not with zero, because other code in the
    // process may hold live blocks.
    const long before = softgdi::LiveGlobalBlocks();
    HGLOBAL moveable = GlobalAlloc(GMEM_MOVEABLE, 32);
    HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 32);
    ASSERT_NE(moveable, nullptr);
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), before + 2);
    ASSERT_EQ(GlobalFree(moveable), nullptr);
    ASSERT_EQ(GlobalFree(fixed), nullptr);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), before);

    int onStack = 7;
    void* onHeap = std::malloc(64);
    ASSERT_NE(onHeap, nullptr);
    // Two freed handles, a local's address, a malloc pointer and a bare small number. No
    // GlobalAlloc may come between the frees above and the end of the loop, since a new block
    // could take over a freed handle's value and make it live again.
    const HGLOBAL notLive[] = {moveable, fixed, &onStack, onHeap, reinterpret_cast<HGLOBAL>(uintptr_t(0x10))};
    for (HGLOBAL handle : notLive) {
        EXPECT_EQ(GlobalFree(handle), handle) << "failure gives the handle back";
        EXPECT_EQ(GlobalLock(handle), nullptr);
        EXPECT_EQ(GlobalUnlock(handle), 0);
        EXPECT_EQ(GlobalFlags(handle), UINT(GMEM_INVALID_HANDLE));
        EXPECT_EQ(GlobalSize(handle), SIZE_T(0));
    }
    EXPECT_EQ(GlobalFlags(nullptr), UINT(GMEM_INVALID_HANDLE));
    // The local keeps its value and the malloc block can still be freed here, so the refused calls
    // neither wrote to nor released memory that was not theirs.
    EXPECT_EQ(onStack, 7);
    std::free(onHeap);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), before);
#else
    GTEST_SKIP() << "Windows may follow a handle that is not live";
#endif
}

TEST_F(GlobalMemoryTest, ConcurrentCallersKeepTheRegistryWhole)
{
#if WX_HAVE_SOFTGDI
    const long before = softgdi::LiveGlobalBlocks();
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 2000; ++i) {
                // Every third pass, starting with 0, takes a fixed block and the others a moveable
                // one. Both kinds are zero-filled, which the check of the first byte relies on.
                HGLOBAL block = GlobalAlloc(i % 3 ? GHND : GPTR, 24);
                auto* data = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
                if (data == nullptr) {
                    // Workers count failures in an atomic because an ASSERT inside the lambda
                    // would leave only the lambda, not the test.
                    ++failures;
                    continue;
                }
                // The last byte gets the thread's number, so a block handed to two threads at once
                // can show the other's value.
                data[23] = uint8_t(t);
                if (data[0] != 0 || data[23] != uint8_t(t)) ++failures;
                GlobalUnlock(block);
                if (GlobalFree(block) != nullptr) ++failures;
            }
        });
    }
    // The threads hold a reference to the failure counter, and both totals below are final only
    // after every join.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), before);
#else
    GTEST_SKIP() << "the cross build's tests run on one thread";
#endif
}

}  // namespace
