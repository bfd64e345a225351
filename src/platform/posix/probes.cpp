// probes.cpp: IsBadReadPtr, IsBadWritePtr and IsBadCodePtr without touching signal handlers.
//
// Reads and writes go through process_vm_readv / process_vm_writev on our own process: the
// kernel reports EFAULT for an unmapped or protected page instead of raising SIGSEGV. One byte
// per page is enough, because protection is per page, so a large block costs one step per page.
// The code probe reads /proc/self/maps, the only place that says whether a page executes.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/win32api.h"

namespace {

constexpr size_t kBatch = 512;   // pages per system call

uintptr_t PageSize()
{
    static const uintptr_t size = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    return size;
}

enum class Access { Read, Write, Execute };

// Looks the range up in /proc/self/maps: true when every byte lies in mappings allowing `access`.
bool MapsAllow(uintptr_t first, uintptr_t last, Access access)
{
    const int fd = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[8192];
    size_t held = 0;
    uintptr_t covered = first;   // every byte below this is known to be allowed
    bool done = false;
    for (;;) {
        const ssize_t got = read(fd, buffer + held, sizeof buffer - held);
        if (got <= 0) break;
        held += static_cast<size_t>(got);
        size_t start = 0;
        for (size_t i = 0; i < held && !done; ++i) {
            if (buffer[i] != '\n') continue;
            buffer[i] = '\0';
            const char* line = buffer + start;
            start = i + 1;
            char* rest = nullptr;
            const uintptr_t low = std::strtoull(line, &rest, 16);
            if (rest == nullptr || *rest != '-') continue;
            const uintptr_t high = std::strtoull(rest + 1, &rest, 16);   // exclusive
            if (rest == nullptr || *rest != ' ') continue;
            const char* perms = rest + 1;
            // perms reads "rwxp": one letter or '-' per right
            const bool allowed = access == Access::Read ? perms[0] == 'r'
                                 : access == Access::Write ? perms[1] == 'w'
                                                           : perms[2] == 'x';
            if (low <= covered && covered < high) {
                if (!allowed) { done = true; covered = first; break; }
                if (high - 1 >= last) { close(fd); return true; }
                covered = high;
            } else if (low > covered) {
                done = true;   // a gap: maps are sorted, so the range is not all mapped
                break;
            }
        }
        if (done) break;
        std::memmove(buffer, buffer + start, held - start);
        held -= start;
        if (held == sizeof buffer) break;   // a line longer than the buffer: give up
    }
    close(fd);
    return false;
}

// Reads (and with `writeBack` rewrites) one byte of every page of [first, last].
// Returns 1 when all pages answered, 0 when one faulted, -1 when the calls are unavailable.
int TouchPages(uintptr_t first, uintptr_t last, bool writeBack)
{
    const uintptr_t page = PageSize();
    const pid_t self = getpid();
    unsigned char scratch[kBatch];
    iovec remote[kBatch];
    uintptr_t address = first;
    for (;;) {
        size_t count = 0;
        while (count < kBatch) {
            remote[count].iov_base = reinterpret_cast<void*>(address);
            remote[count].iov_len = 1;
            ++count;
            const uintptr_t next = (address | (page - 1)) + 1;   // start of the next page
            if (next == 0 || next > last) { address = 0; break; }
            address = next;
        }
        iovec local{scratch, count};
        const ssize_t read = process_vm_readv(self, &local, 1, remote, count, 0);
        if (read < 0) return (errno == EFAULT) ? 0 : -1;
        if (static_cast<size_t>(read) != count) return 0;
        if (writeBack) {
            const ssize_t written = process_vm_writev(self, &local, 1, remote, count, 0);
            if (written < 0) return (errno == EFAULT) ? 0 : -1;
            if (static_cast<size_t>(written) != count) return 0;
        }
        if (address == 0) return 1;
    }
}

BOOL Probe(const void* address, UINT_PTR bytes, Access access)
{
    if (bytes == 0) return FALSE;
    if (address == nullptr) return TRUE;
    const uintptr_t first = reinterpret_cast<uintptr_t>(address);
    if (bytes - 1 > UINTPTR_MAX - first) return TRUE;   // the range wraps the address space
    const uintptr_t last = first + (bytes - 1);
    const int touched = TouchPages(first, last, access == Access::Write);
    if (touched >= 0) return touched == 0;
    return !MapsAllow(first, last, access);
}

}  // namespace

extern "C" {

BOOL IsBadReadPtr(const void* address, UINT_PTR bytes)
{
    return Probe(address, bytes, Access::Read);
}

BOOL IsBadWritePtr(void* address, UINT_PTR bytes)
{
    return Probe(address, bytes, Access::Write);
}

BOOL IsBadCodePtr(FARPROC address)
{
    if (address == nullptr) return TRUE;
    const auto first = reinterpret_cast<uintptr_t>(address);
    return !MapsAllow(first, first, Access::Execute);
}

}  // extern "C"
