// protected_pages.h: a run of pages whose protection a probe test sets page by page.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// `count` read-write pages from the system's page allocator (not the heap, so neighbours of the
// run are unmapped or belong to nobody the test knows).
class ProtectedPages {
public:
    enum class Mode { ReadWrite, ReadOnly, None };

    explicit ProtectedPages(size_t count) : count_(count)
    {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        page_ = info.dwPageSize;
        base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, count * page_, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
#else
        page_ = size_t(sysconf(_SC_PAGESIZE));
        void* base = mmap(nullptr, count * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        base_ = base == MAP_FAILED ? nullptr : static_cast<uint8_t*>(base);
#endif
    }
    ~ProtectedPages()
    {
        if (base_ == nullptr) return;
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, count_ * page_);
#endif
    }
    ProtectedPages(const ProtectedPages&) = delete;
    ProtectedPages& operator=(const ProtectedPages&) = delete;

    explicit operator bool() const { return base_ != nullptr; }
    uint8_t* base() const { return base_; }
    uint8_t* Page(size_t index) const { return base_ + index * page_; }
    size_t pageBytes() const { return page_; }
    size_t bytes() const { return count_ * page_; }

    bool Protect(size_t index, Mode mode)
    {
#if defined(_WIN32)
        const DWORD protect = mode == Mode::ReadWrite ? PAGE_READWRITE
                              : mode == Mode::ReadOnly ? PAGE_READONLY
                                                       : PAGE_NOACCESS;
        DWORD old = 0;
        return VirtualProtect(Page(index), page_, protect, &old) != 0;
#else
        const int protect = mode == Mode::ReadWrite ? PROT_READ | PROT_WRITE
                            : mode == Mode::ReadOnly ? PROT_READ
                                                     : PROT_NONE;
        return mprotect(Page(index), page_, protect) == 0;
#endif
    }

    // Leaves a hole in the run: unmapped on posix, decommitted (reserved, no access) on Windows.
    bool Unmap(size_t index)
    {
#if defined(_WIN32)
        return VirtualFree(Page(index), page_, MEM_DECOMMIT) != 0;
#else
        return munmap(Page(index), page_) == 0;
#endif
    }

private:
    size_t count_;
    size_t page_ = 0;
    uint8_t* base_ = nullptr;
};
