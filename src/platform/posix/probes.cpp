// probes.cpp: IsBadReadPtr, IsBadWritePtr and IsBadCodePtr without touching signal handlers.
//
// Reads and writes go through process_vm_readv / process_vm_writev on our own process: the
// kernel reports EFAULT for an unmapped or protected page instead of raising SIGSEGV, and no
// handler of the host is swapped out, not even for a moment. Protection is per page, so one byte
// per page answers for the whole page and a large block costs one step per page, batched.
// /proc/self/maps is the only place that says whether a page executes; it also answers reads and
// writes where a sandbox refuses the process_vm_* calls.
//
// A range of more than kProbeTouchPages pages is answered from the maps in one pass instead, since
// the kernel pins each page it touches (about a third of a microsecond a page): the maps give gaps
// and permissions, one page-map scan finds guard regions in anonymous memory, and only mappings of
// other kinds (files above all) still have their pages touched.
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/posix/probe_limits.h"
#include "platform/win32api.h"

namespace {

constexpr size_t kBatch = 512;   // pages per system call; well under the kernel's IOV_MAX of 1024

uintptr_t PageSize()
{
    static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

enum class Access { Read, Write, Execute };
enum class Answer { Yes, No, Unknown };

// Cleared once the kernel refuses process_vm_* (EPERM under a sandbox, ENOSYS), so later probes
// go straight to the maps.
std::atomic<bool> vmCallsWork{true};

bool Allows(const char* perms, Access access)
{
    switch (access) {
    case Access::Read: return perms[0] == 'r';
    case Access::Write: return perms[1] == 'w';
    case Access::Execute: return perms[0] == 'r' && perms[2] == 'x';   // called, and read as Windows does
    }
    return false;
}

// One line of /proc/self/maps that meets the range looked up, with the part of the range it holds.
struct Mapping {
    const char* perms;    // "rwxp"-style, at least four characters
    bool plainAnonymous;  // private anonymous memory: no file (inode 0), no path but [heap], [stack], [anon:...]
    uintptr_t first, last;   // the bytes of the range inside this mapping
};

// "low-high perms offset dev inode path": whether the fields after `perms` name no file.
bool IsPlainAnonymous(const char* perms)
{
    char* rest = nullptr;
    std::strtoull(perms + 4, &rest, 16);                       // offset
    while (*rest == ' ') ++rest;
    while (*rest != '\0' && *rest != ' ') ++rest;             // device
    const unsigned long long inode = std::strtoull(rest, &rest, 10);
    if (inode != 0) return false;
    while (*rest == ' ') ++rest;
    return *rest == '\0' || std::strcmp(rest, "[heap]") == 0 || std::strcmp(rest, "[stack]") == 0
           || std::strncmp(rest, "[anon:", 6) == 0;
}

// Walks [first, last] through /proc/self/maps (sorted by address, one line a mapping): No at a
// gap or past the last mapping, or as soon as `visit(const Mapping&)` returns false; Yes when
// every byte lies in mappings it accepted; Unknown without a maps file we can read.
template <class Visit>
Answer WalkMaps(uintptr_t first, uintptr_t last, Visit visit)
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Answer::Unknown;
    char buffer[8192];   // a line is at most a path (4096) and some 80 characters
    size_t held = 0;
    uintptr_t covered = first;   // every byte in [first, covered) is known to be allowed
    Answer answer = Answer::Unknown;
    while (answer == Answer::Unknown) {
        const ssize_t got = read(fd, buffer + held, sizeof buffer - held);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got == 0) answer = Answer::No;   // the range runs past the last mapping
            break;
        }
        held += static_cast<size_t>(got);
        size_t start = 0;
        for (size_t i = 0; i < held && answer == Answer::Unknown; ++i) {
            if (buffer[i] != '\n') continue;
            buffer[i] = '\0';
            const char* line = buffer + start;
            start = i + 1;
            char* rest = nullptr;
            const uintptr_t low = std::strtoull(line, &rest, 16);
            if (*rest != '-') continue;
            const uintptr_t high = std::strtoull(rest + 1, &rest, 16);   // exclusive
            if (*rest != ' ' || std::strlen(rest) < 5) continue;
            if (high <= covered) continue;                       // wholly below the range
            if (low > covered) {
                answer = Answer::No;                             // a gap in the range
                continue;
            }
            const Mapping mapping{rest + 1, IsPlainAnonymous(rest + 1), covered, high - 1 < last ? high - 1 : last};
            if (!visit(mapping)) answer = Answer::No;
            else if (high - 1 >= last) answer = Answer::Yes;
            else covered = high;
        }
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
        if (held == sizeof buffer) break;   // no line end in a full buffer: not a maps file we know
    }
    close(fd);
    return answer;
}

// Looks [first, last] up in the maps: Yes when every byte lies in mappings allowing `access`.
Answer MapsAllow(uintptr_t first, uintptr_t last, Access access)
{
    return WalkMaps(first, last, [access](const Mapping& mapping) { return Allows(mapping.perms, access); });
}

// The page-map scan (an ioctl on /proc/self/pagemap) as far as it is used here: the pages of one
// category in a range, as runs.
struct PageRun {
    uint64_t start, end, categories;
};
struct PageScan {
    uint64_t size, flags, start, end, walkEnd, runs, runCount, maxPages;
    uint64_t categoryInverted, categoryMask, categoryAnyOf, returnMask;
};
constexpr unsigned long kPageScanRequest = _IOWR('f', 16, PageScan);
constexpr uint64_t kGuardCategory = uint64_t(1) << 8;   // a guard region (madvise MADV_GUARD_INSTALL)

// Guard regions are pages of a mapping that fault however the mapping is protected, and the maps
// do not show them. Yes when no page of [first, last] is one; Unknown where the kernel cannot
// say (no /proc, or a scan without the category: EINVAL).
Answer NoGuardRegion(uintptr_t first, uintptr_t last)
{
    const uintptr_t page = PageSize();
    const uintptr_t end = (last | (page - 1)) + 1;
    if (end == 0) return Answer::Unknown;
    const int fd = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Answer::Unknown;
    PageRun run{};
    PageScan scan{};
    scan.size = sizeof scan;
    scan.start = first & ~(page - 1);
    scan.end = end;
    scan.runs = reinterpret_cast<uintptr_t>(&run);
    scan.runCount = 1;   // one guard page is enough to say no
    scan.categoryMask = kGuardCategory;
    scan.returnMask = kGuardCategory;
    long found;
    do found = ioctl(fd, kPageScanRequest, &scan);
    while (found < 0 && errno == EINTR);
    close(fd);
    if (found < 0) return Answer::Unknown;
    return found == 0 ? Answer::Yes : Answer::No;
}

// Reads (and with `writeBack` rewrites) one byte of every page of [first, last].
// The write-back stores the byte just read, so the memory keeps its contents unless another
// thread writes that very byte in between, the same window a Windows write probe has.
Answer TouchPages(uintptr_t first, uintptr_t last, bool writeBack)
{
    const uintptr_t page = PageSize();
    const pid_t self = getpid();
    unsigned char scratch[kBatch];
    iovec remote[kBatch];
    uintptr_t address = first;
    bool more = true;
    while (more) {
        size_t count = 0;
        while (more && count < kBatch) {
            remote[count].iov_base = reinterpret_cast<void*>(address);
            remote[count].iov_len = 1;
            ++count;
            const uintptr_t next = (address | (page - 1)) + 1;   // start of the next page; 0 past the top
            more = next != 0 && next <= last;
            address = next;
        }
        iovec local{scratch, count};
        // A fault ends the transfer: the count falls short, or the call fails with EFAULT.
        const ssize_t read = process_vm_readv(self, &local, 1, remote, count, 0);
        if (read < 0) return errno == EFAULT ? Answer::No : Answer::Unknown;
        if (static_cast<size_t>(read) != count) return Answer::No;
        if (writeBack) {
            const ssize_t written = process_vm_writev(self, &local, 1, remote, count, 0);
            if (written < 0) return errno == EFAULT ? Answer::No : Answer::Unknown;
            if (static_cast<size_t>(written) != count) return Answer::No;
        }
    }
    return Answer::Yes;
}

Answer TouchPagesIfAvailable(uintptr_t first, uintptr_t last, bool writeBack)
{
    if (!vmCallsWork.load(std::memory_order_relaxed)) return Answer::Unknown;
    const Answer answer = TouchPages(first, last, writeBack);
    // Other errors (ENOMEM, say) send only this probe to the maps.
    if (answer == Answer::Unknown && (errno == EPERM || errno == ENOSYS))
        vmCallsWork.store(false, std::memory_order_relaxed);
    return answer;
}

// The range [address, address + bytes), or false when it is empty, null or wraps around.
bool Range(const void* address, UINT_PTR bytes, uintptr_t* first, uintptr_t* last)
{
    *first = reinterpret_cast<uintptr_t>(address);
    if (bytes - 1 > UINTPTR_MAX - *first) return false;
    *last = *first + (bytes - 1);
    return true;
}

// [first, last] answered from the maps in one pass. Anonymous memory is as its mapping says once
// no guard region lies in it. Any other mapping may list a page as readable that faults: a file's
// pages past its end (the file shrank after it was mapped) raise SIGBUS, and special mappings
// ([vvar] and the like) hold pages that fault or that the kernel will not pin. Their part of the
// range is touched as a small range is, so it gets the same answer as before.
Answer ProbeLarge(uintptr_t first, uintptr_t last, Access access)
{
    const bool writeBack = access == Access::Write;
    return WalkMaps(first, last, [access, writeBack](const Mapping& mapping) {
        if (!Allows(mapping.perms, access)) return false;
        Answer answer = mapping.plainAnonymous ? NoGuardRegion(mapping.first, mapping.last) : Answer::Unknown;
        if (answer == Answer::Unknown) answer = TouchPagesIfAvailable(mapping.first, mapping.last, writeBack);
        return answer != Answer::No;   // still Unknown where nothing can be touched: the maps answer, as below
    });
}

BOOL ProbeData(const void* address, UINT_PTR bytes, Access access)
{
    if (bytes == 0) return FALSE;
    if (address == nullptr) return TRUE;
    uintptr_t first, last;
    if (!Range(address, bytes, &first, &last)) return TRUE;
    const uintptr_t pages = last / PageSize() - first / PageSize() + 1;
    Answer answer = pages > wxplatform::kProbeTouchPages ? ProbeLarge(first, last, access) : Answer::Unknown;
    if (answer == Answer::Unknown) answer = TouchPagesIfAvailable(first, last, access == Access::Write);
    if (answer == Answer::Unknown) answer = MapsAllow(first, last, access);
    return answer != Answer::Yes;
}

}  // namespace

extern "C" {

BOOL IsBadReadPtr(const void* address, UINT_PTR bytes)
{
    return ProbeData(address, bytes, Access::Read);
}

BOOL IsBadWritePtr(void* address, UINT_PTR bytes)
{
    return ProbeData(address, bytes, Access::Write);
}

// Unlike Windows, which only asks whether the byte can be read, this asks for execute access.
// Without the maps (no /proc) it falls back to the Windows question.
BOOL IsBadCodePtr(FARPROC address)
{
    if (address == nullptr) return TRUE;
    const auto first = reinterpret_cast<uintptr_t>(address);
    Answer answer = MapsAllow(first, first, Access::Execute);
    if (answer == Answer::Unknown) answer = TouchPagesIfAvailable(first, first, false);
    return answer != Answer::Yes;
}

}  // extern "C"
