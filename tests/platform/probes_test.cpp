// probes_test.cpp: IsBadReadPtr, IsBadWritePtr and IsBadCodePtr.
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/posix/probe_limits.h"
#include "platform/win32api.h"
#include "protected_pages.h"
#include "wendax_test.h"

#if !defined(_WIN32)
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__linux__)
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <cerrno>
#include <cstddef>
#endif
#endif

namespace {

// Each test lays out memory whose protection is known, through GuardPage, ProtectedPages or a
// plain heap block, asks the IsBad* probes about ranges that end on or just past a protection
// edge, and compares the answers. The parameterized tests repeat this for several block sizes
// around kProbeTouchPages. Two further groups look at side effects: signal dispositions must be
// unchanged after bad probes, and the answers must hold in a forked child where the process_vm
// calls are refused. Protection has to be set after the bytes are filled, since a read-only page
// can no longer be written.
class ProbesTest : public WendaxTest {};

// Serves as the address of real machine code for the code probe. It is also called once, so the
// probed address is known to belong to a working function.
int CodeTarget(int x)
{
    return x * 3 + 1;
}

// IsBadCodePtr takes a function pointer, so data addresses are converted here. The const_cast
// comes first because reinterpret_cast may not drop const. The result is only handed to the probe
// and must not be called.
FARPROC AsCode(const void* data)
{
    return reinterpret_cast<FARPROC>(const_cast<void*>(data));
}

// The length is decided before the address: zero bytes are fine even at null or on a page without
// access, while a null address with one byte or more is bad. The code probe has no length, so null
// is bad for it outright.
TEST_F(ProbesTest, ZeroBytesAreNeverBadAndNullWithBytesAlwaysIs)
{
    GuardPage guard;
    EXPECT_FALSE(IsBadReadPtr(nullptr, 0));
    EXPECT_FALSE(IsBadWritePtr(nullptr, 0));
    EXPECT_FALSE(IsBadReadPtr(guard.Unreadable(), 0)) << "zero bytes ask nothing of the page";
    EXPECT_FALSE(IsBadWritePtr(guard.Unreadable(), 0));
    EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
    EXPECT_TRUE(IsBadWritePtr(nullptr, 1));
    EXPECT_TRUE(IsBadReadPtr(nullptr, 44));
    EXPECT_TRUE(IsBadCodePtr(nullptr));
}

// n bytes in front of a PROT_NONE page: n are fine, n + 1 reach into the page.
TEST_F(ProbesTest, GuardPageEdgeIsExactToTheByte)
{
    GuardPage guard;
    // Mixes odd, aligned and larger lengths, so a probe that rounds to words or to whole pages
    // gives a wrong answer for at least one of them. For n = 44 the range of 44 bytes stops at the
    // last open byte, and 45 bytes include the first byte of the closed page.
    const size_t edges[] = {1, 3, 16, 40, 44, 1000};
    for (size_t n : edges) {
        EXPECT_FALSE(IsBadReadPtr(guard.Edge(n), n)) << n;
        EXPECT_TRUE(IsBadReadPtr(guard.Edge(n), n + 1)) << n;
        EXPECT_FALSE(IsBadWritePtr(guard.Edge(n), n)) << n;
        EXPECT_TRUE(IsBadWritePtr(guard.Edge(n), n + 1)) << n;
    }
    EXPECT_TRUE(IsBadReadPtr(guard.Unreadable(), 1));
    EXPECT_TRUE(IsBadWritePtr(guard.Unreadable(), 1));
    EXPECT_TRUE(IsBadCodePtr(AsCode(guard.Unreadable())));
}

// Page 1 is read-only between two writable neighbours, so the write probe must say no at its first
// and last byte and yes for the whole of page 0 and of page 2.
TEST_F(ProbesTest, ReadOnlyPageIsReadableButNotWritable)
{
    ProtectedPages pages(3);
    ASSERT_TRUE(pages);
    // The fill has to come before Protect, as writing to the page afterwards would fault. The same
    // value is looked for at both ends of the page once the write probes have run.
    std::memset(pages.Page(1), 0xA7, pages.pageBytes());
    ASSERT_TRUE(pages.Protect(1, ProtectedPages::Mode::ReadOnly));
    EXPECT_FALSE(IsBadReadPtr(pages.Page(1), pages.pageBytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.Page(1), 1));
    EXPECT_TRUE(IsBadWritePtr(pages.Page(1) + pages.pageBytes() - 1, 1));
    // A writable range that ends one byte into the read-only page is not writable.
    EXPECT_FALSE(IsBadWritePtr(pages.Page(0), pages.pageBytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.Page(0), pages.pageBytes() + 1));
    EXPECT_FALSE(IsBadWritePtr(pages.Page(2), pages.pageBytes()));
    EXPECT_EQ(pages.Page(1)[0], 0xA7);
    EXPECT_EQ(pages.Page(1)[pages.pageBytes() - 1], 0xA7);
}

// A write probe may have to touch the memory it asks about, so this test checks that the contents
// survive, first over whole mapped pages and then in a small heap block.
TEST_F(ProbesTest, WriteProbeLeavesTheBytesAsTheyWere)
{
    ProtectedPages pages(4);
    ASSERT_TRUE(pages);
    // The pattern runs 3, 10, 17 and so on modulo 256 and repeats only after 256 bytes, so a byte
    // that was zeroed, or swapped with its neighbour, shows up.
    for (size_t i = 0; i < pages.bytes(); ++i) pages.base()[i] = uint8_t(i * 7 + 3);
    // Starting 5 bytes in makes the range unaligned, while the shortened length still ends it
    // exactly at the end of the last page.
    EXPECT_FALSE(IsBadWritePtr(pages.base() + 5, pages.bytes() - 5));
    for (size_t i = 0; i < pages.bytes(); ++i) ASSERT_EQ(pages.base()[i], uint8_t(i * 7 + 3)) << i;

    std::vector<uint8_t> heap(100, 0x3C);
    EXPECT_FALSE(IsBadWritePtr(heap.data(), heap.size()));
    EXPECT_EQ(heap, std::vector<uint8_t>(100, 0x3C));
}

// A big range must be judged in full: one closed page at the very end, or one read-only page in
// the middle, has to change the answer.
TEST_F(ProbesTest, LargeBlockIsJudgedByItsLastPage)
{
    constexpr size_t kBytes = size_t(64) << 20;   // 64 MiB
    ProtectedPages pages(kBytes / 4096);
    ASSERT_TRUE(pages);
    // The count is taken from the real page size. The number asked for above assumes 4096-byte
    // pages, which gives 16384 of them; with larger pages the block is simply larger.
    const size_t count = pages.bytes() / pages.pageBytes();
    ASSERT_TRUE(pages.Protect(count - 1, ProtectedPages::Mode::None));
    const size_t open = pages.bytes() - pages.pageBytes();
    EXPECT_FALSE(IsBadReadPtr(pages.base(), open));
    EXPECT_TRUE(IsBadReadPtr(pages.base(), open + 1));
    EXPECT_FALSE(IsBadWritePtr(pages.base(), open));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes()));
    // Starts 17 bytes into the middle page with a length that would reach the closed page exactly
    // from that page's start, so the range ends 17 bytes inside the closed page.
    EXPECT_TRUE(IsBadReadPtr(pages.Page(count / 2) + 17, open - pages.pageBytes() * (count / 2)));

    ASSERT_TRUE(pages.Protect(count / 2, ProtectedPages::Mode::ReadOnly));
    EXPECT_FALSE(IsBadReadPtr(pages.base(), open)) << "a read-only page in the middle still reads";
    EXPECT_TRUE(IsBadWritePtr(pages.base(), open)) << "but it does not write";
}

// Blocks of pages on both sides of the posix layer's edge between touching every page and reading
// the maps (Windows has no such edge; the same answers hold there). A block of `pages` pages is
// probed whole and in parts; the page in the middle is the one a case changes.
class BlockProbeTest : public WendaxTest, public testing::WithParamInterface<size_t> {
protected:
    // Rounds down: 3 pages give index 1. With at least 3 pages there is always a page before and a
    // page after it, which the tests need when they probe both sides.
    size_t Middle() const { return GetParam() / 2; }
};

TEST_P(BlockProbeTest, ReadableBlockEndingInANoAccessPage)
{
    const size_t count = GetParam();
    // One page more than the parameter, so that the readable part is exactly the block size under
    // test and the extra page can be closed.
    ProtectedPages pages(count + 1);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(count, ProtectedPages::Mode::None));
    const size_t open = count * pages.pageBytes();
    EXPECT_FALSE(IsBadReadPtr(pages.base(), open));
    EXPECT_FALSE(IsBadWritePtr(pages.base(), open));
    // With both the start and the length shifted by 17 the range still ends at the edge. The next
    // probe's length, open - 16, ends one byte later and so touches the closed page.
    EXPECT_FALSE(IsBadReadPtr(pages.base() + 17, open - 17)) << "the same pages from inside the first";
    EXPECT_TRUE(IsBadReadPtr(pages.base() + 17, open - 16)) << "one byte into the last page";
    EXPECT_TRUE(IsBadWritePtr(pages.base() + 17, open - 16));
    EXPECT_TRUE(IsBadReadPtr(pages.base(), pages.bytes()));
}

// Unlike a page without access, an unmapped page has no mapping at all, so the probe must notice
// the gap between two otherwise good mappings.
TEST_P(BlockProbeTest, HoleInTheMiddleIsBad)
{
    const size_t count = GetParam();
    ProtectedPages pages(count);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Unmap(Middle()));
    EXPECT_TRUE(IsBadReadPtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadReadPtr(pages.Page(Middle()) - 1, 2)) << "the last byte before the hole and the first in it";
    EXPECT_FALSE(IsBadReadPtr(pages.base(), Middle() * pages.pageBytes())) << "all before the hole";
    EXPECT_FALSE(IsBadWritePtr(pages.base(), Middle() * pages.pageBytes()));
    // Pages behind the hole: for a block of 3 the middle is 1, which leaves 3 - 1 - 1 = 1.
    const size_t after = count - Middle() - 1;
    EXPECT_FALSE(IsBadReadPtr(pages.Page(Middle() + 1), after * pages.pageBytes())) << "all after it";
}

// Here the page stays mapped but allows nothing, so it is not enough for a probe to find that the
// range is covered by mappings.
TEST_P(BlockProbeTest, NoAccessPageInTheMiddleIsBad)
{
    ProtectedPages pages(GetParam());
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(Middle(), ProtectedPages::Mode::None));
    EXPECT_TRUE(IsBadReadPtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes()));
    EXPECT_FALSE(IsBadReadPtr(pages.base(), Middle() * pages.pageBytes()));
}

// Goes from one read-only page to a block that is read-only throughout. Reading must pass in both
// states and writing must fail in both, while the pages before the middle stay writable in the
// first.
TEST_P(BlockProbeTest, ReadOnlyPagesReadButDoNotWrite)
{
    ProtectedPages pages(GetParam());
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(Middle(), ProtectedPages::Mode::ReadOnly));
    EXPECT_FALSE(IsBadReadPtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes())) << "one read-only page in the middle";
    EXPECT_FALSE(IsBadWritePtr(pages.base(), Middle() * pages.pageBytes()));
    for (size_t i = 0; i < GetParam(); ++i) ASSERT_TRUE(pages.Protect(i, ProtectedPages::Mode::ReadOnly)) << i;
    EXPECT_FALSE(IsBadReadPtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes())) << "a wholly read-only mapping";
    EXPECT_TRUE(IsBadWritePtr(pages.Page(GetParam() - 1), pages.pageBytes()));
}

#if defined(__linux__)
constexpr int kGuardInstall = 102;   // madvise: make pages fault whatever their mapping's protection

// A guard region keeps its mapping's permissions in /proc/self/maps, yet every access faults.
TEST_P(BlockProbeTest, GuardRegionInTheMiddleIsBad)
{
    ProtectedPages pages(GetParam());
    ASSERT_TRUE(pages);
    // A kernel that does not know this advice value refuses the call. That is a reason to skip,
    // not to fail, because the condition under test cannot be set up there.
    if (madvise(pages.Page(Middle()), pages.pageBytes(), kGuardInstall) != 0)
        GTEST_SKIP() << "this kernel has no guard regions";
    EXPECT_TRUE(IsBadReadPtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), pages.bytes()));
    EXPECT_TRUE(IsBadReadPtr(pages.Page(Middle()), 1));
    EXPECT_FALSE(IsBadReadPtr(pages.base(), Middle() * pages.pageBytes()));
    EXPECT_FALSE(IsBadWritePtr(pages.Page(Middle() + 1), (GetParam() - Middle() - 1) * pages.pageBytes()));
}

// Pages of a shared file mapping past the file's end, after the file shrank, are listed as
// readable and writable but fault (SIGBUS).
TEST_P(BlockProbeTest, FilePagesPastTheEndOfTheFileAreBad)
{
    // The mapping is built by hand instead of with ProtectedPages because the case needs a file
    // behind the pages that can be made shorter while it is mapped.
    const size_t count = GetParam();
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const int fd = memfd_create("probe", MFD_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, off_t(count * page)), 0);
    void* mapped = mmap(nullptr, count * page, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* base = static_cast<uint8_t*>(mapped);
    std::memset(base, 0x6B, count * page);
    // Checked while the file still has its full length, so the bad answers further down can only
    // come from the shrinking.
    EXPECT_FALSE(IsBadReadPtr(base, count * page));
    EXPECT_FALSE(IsBadWritePtr(base, count * page));
    // The cut falls on a page boundary. Inside a page, the rest of that page would still be
    // accessible, and the edge would no longer be where the probes expect it. For 3 pages, one
    // page stays in the file and two lie past its end.
    ASSERT_EQ(ftruncate(fd, off_t(Middle() * page)), 0);
    EXPECT_TRUE(IsBadReadPtr(base, count * page));
    EXPECT_TRUE(IsBadWritePtr(base, count * page));
    EXPECT_TRUE(IsBadReadPtr(base + Middle() * page, 1)) << "the first page past the end";
    EXPECT_FALSE(IsBadReadPtr(base, Middle() * page)) << "the pages still in the file";
    EXPECT_FALSE(IsBadWritePtr(base, Middle() * page));
    EXPECT_EQ(base[Middle() * page - 1], 0x6B);
    munmap(mapped, count * page);
    close(fd);
}
#endif

// Three pages; the posix layer's edge and one page past it; a block well past it.
INSTANTIATE_TEST_SUITE_P(Pages, BlockProbeTest,
                         testing::Values(size_t(3), wxplatform::kProbeTouchPages, wxplatform::kProbeTouchPages + 1,
                                         4 * wxplatform::kProbeTouchPages));

// The end of these ranges, computed as start plus length, overflows. A check that only compared
// the sum with a limit would see a small number and accept the range.
TEST_F(ProbesTest, RangeThatWrapsTheAddressSpaceIsBad)
{
    std::vector<uint8_t> heap(16);
    // This is 15 below the highest address, so 16 bytes are left up to the top. Adding 32 wraps
    // around to address 16.
    void* top = reinterpret_cast<void*>(~uintptr_t(0) - 15);
    EXPECT_TRUE(IsBadReadPtr(top, 32));
    EXPECT_TRUE(IsBadWritePtr(top, 32));
    EXPECT_TRUE(IsBadReadPtr(heap.data(), ~UINT_PTR(0))) << "runs off the top";
}

// Windows' IsBadCodePtr only asks whether the byte reads; the posix layer asks for execute
// access too, which is why frame::CanCall adds VirtualQuery on Windows.
TEST_F(ProbesTest, CodeProbeAcceptsAFunction)
{
    EXPECT_FALSE(IsBadCodePtr(AsCode(reinterpret_cast<const void*>(&CodeTarget))));
    EXPECT_EQ(CodeTarget(2), 7);

    // Heap and stack are readable data, which is where the two platforms' answers part: without an
    // execute check they pass, with one they fail.
    std::vector<uint8_t> heap(64, 0xC3);
    uint8_t stack[64] = {};
#if defined(_WIN32)
    EXPECT_FALSE(IsBadCodePtr(AsCode(heap.data()))) << "Windows asks only for reading";
    EXPECT_FALSE(IsBadCodePtr(AsCode(stack)));
#else
    EXPECT_TRUE(IsBadCodePtr(AsCode(heap.data()))) << "heap data does not execute";
    EXPECT_TRUE(IsBadCodePtr(AsCode(stack))) << "nor does the stack";
#endif
}

#if !defined(_WIN32)
// What a probe could disturb if it caught faults with signals: the actions for SIGSEGV and SIGBUS,
// and the calling thread's mask of blocked signals.
struct SignalState {
    struct sigaction segv, bus;
    sigset_t blocked;
};

// Only reads. With a null new action or a null new set, the calls report the current state and
// change nothing, so taking a snapshot cannot affect the comparison.
SignalState ReadSignalState()
{
    SignalState state;
    sigaction(SIGSEGV, nullptr, &state.segv);
    sigaction(SIGBUS, nullptr, &state.bus);
    pthread_sigmask(SIG_BLOCK, nullptr, &state.blocked);
    return state;
}

// Compares handler, flags and mask one by one. The mask is walked signal by signal with
// sigismember because sigset_t is opaque and has no comparison of its own.
void ExpectSameAction(const struct sigaction& before, const struct sigaction& after, const char* name)
{
    EXPECT_EQ(reinterpret_cast<void*>(before.sa_handler), reinterpret_cast<void*>(after.sa_handler)) << name;
    EXPECT_EQ(before.sa_flags, after.sa_flags) << name;
    for (int s = 1; s < NSIG; ++s)
        EXPECT_EQ(sigismember(&before.sa_mask, s), sigismember(&after.sa_mask, s)) << name << " mask " << s;
}
#endif

TEST_F(ProbesTest, ProbingBadMemoryLeavesSignalHandlingAlone)
{
#if !defined(_WIN32)
    // Taken before any bad address is probed. The probes in between cover a closed page, a
    // read-only page, the code probe and a low address that is expected to be unmapped.
    const SignalState before = ReadSignalState();
    GuardPage guard;
    ProtectedPages pages(1);
    ASSERT_TRUE(pages);
    ASSERT_TRUE(pages.Protect(0, ProtectedPages::Mode::ReadOnly));
    EXPECT_TRUE(IsBadReadPtr(guard.Unreadable(), 8));
    EXPECT_TRUE(IsBadWritePtr(guard.Unreadable(), 8));
    EXPECT_TRUE(IsBadWritePtr(pages.base(), 8));
    EXPECT_TRUE(IsBadCodePtr(AsCode(guard.Unreadable())));
    EXPECT_TRUE(IsBadReadPtr(reinterpret_cast<void*>(uintptr_t(0x1000)), 4));
    const SignalState after = ReadSignalState();
    ExpectSameAction(before.segv, after.segv, "SIGSEGV");
    ExpectSameAction(before.bus, after.bus, "SIGBUS");
    for (int s = 1; s < NSIG; ++s)
        EXPECT_EQ(sigismember(&before.blocked, s), sigismember(&after.blocked, s)) << "blocked " << s;
#else
    GTEST_SKIP() << "Windows probes by structured exceptions, not signals";
#endif
}

#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
// Runs in a child whose seccomp filter answers process_vm_readv / process_vm_writev with EPERM,
// as some sandboxes do; the probes must then answer from /proc/self/maps. Returns the number of
// the first check that failed (from 1), 0 when all held.
int ProbeWithoutVmCalls()
{
#if defined(__x86_64__)
    constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#else
    constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#endif
    // Jump offsets count from the next instruction. A foreign architecture falls through to the
    // first ALLOW, because call numbers mean something else there. A match on readv skips 2
    // instructions and a match on writev skips 1, and both land on the final ERRNO return; every
    // other call reaches the second ALLOW.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_readv, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_process_vm_writev, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    // Without this flag, an unprivileged process may not install a filter. The codes 100 and 101
    // lie above the 19 check numbers, so a setup failure cannot be mistaken for a failed check.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return 100;
    if (prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return 101;

    int failed = 0;
    int number = 0;
    // Counts every check but keeps only the first failure. Test macros would not help here, since
    // a failure recorded in the child's memory never reaches the parent.
    auto check = [&](bool ok) {
        ++number;
        if (!ok && failed == 0) failed = number;
    };
    char byte = 0;
    iovec local{&byte, 1}, remote{&byte, 1};
    // Copies a byte of this process onto itself, which would normally succeed, so EPERM shows that
    // the filter is active and that the checks below really run without the call.
    check(process_vm_readv(getpid(), &local, 1, &remote, 1, 0) < 0 && errno == EPERM);   // the filter works

    GuardPage guard;
    ProtectedPages pages(3);
    check(bool(pages) && pages.Protect(1, ProtectedPages::Mode::ReadOnly));
    std::vector<uint8_t> heap(256);
    check(!IsBadReadPtr(guard.Edge(44), 44));
    check(IsBadReadPtr(guard.Edge(44), 45));
    check(!IsBadWritePtr(guard.Edge(44), 44));
    check(IsBadWritePtr(guard.Edge(44), 45));
    check(!IsBadReadPtr(pages.base(), pages.bytes()));
    check(IsBadWritePtr(pages.base(), pages.bytes()));
    check(!IsBadWritePtr(pages.Page(2), pages.pageBytes()));
    check(!IsBadReadPtr(heap.data(), heap.size()));
    check(!IsBadWritePtr(heap.data(), heap.size()));
    check(IsBadReadPtr(reinterpret_cast<void*>(uintptr_t(0x1000)), 4));
    check(!IsBadCodePtr(AsCode(reinterpret_cast<const void*>(&CodeTarget))));
    check(IsBadCodePtr(AsCode(heap.data())));

    // Past the edge the maps answer too; nothing of the range can be touched here.
    const size_t count = 2 * wxplatform::kProbeTouchPages;
    // The last page is closed and page count / 2 is read-only. So the first count pages read but
    // do not write, and only the first half passes the write probe.
    ProtectedPages block(count + 1);
    check(bool(block) && block.Protect(count, ProtectedPages::Mode::None)
          && block.Protect(count / 2, ProtectedPages::Mode::ReadOnly));
    check(!IsBadReadPtr(block.base(), count * block.pageBytes()));
    check(IsBadReadPtr(block.base(), block.bytes()));
    check(IsBadWritePtr(block.base(), count * block.pageBytes()));
    check(!IsBadWritePtr(block.base(), count / 2 * block.pageBytes()));
    return failed;
}
#endif

TEST_F(ProbesTest, WithoutProcessVmCallsTheMapsAnswer)
{
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__))
    // A seccomp filter cannot be removed once installed, so it goes into a child process and the
    // remaining tests keep their system calls.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit ends the child at once, without exit handlers and without flushing output buffers
    // copied from the parent, and it keeps the child from running the rest of the test program.
    if (child == 0) _exit(ProbeWithoutVmCalls());
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // False when a signal killed the child, for example because a probe faulted; there is no check
    // number to read in that case. A status of 5 would mean that the 44 writable bytes before the
    // guard page were called bad.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "check number " << WEXITSTATUS(status) << " failed in the child";
#else
    GTEST_SKIP() << "needs Linux seccomp to refuse process_vm_readv";
#endif
}

}  // namespace
