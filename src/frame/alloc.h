// alloc.h: the library's nothrow allocation helpers and owners of global-memory blocks.
//
// Every heap allocation of the library goes through NewArray or NewObject so that fault injection
// (posix) can make any one of them fail; a failure is a null result, which callers turn into -1.
// Both take the countdown and then the platform's nothrow allocation (platform/heap.h).
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "frame/handle_owner.h"
#include "platform/heap.h"
#include "platform/win32api.h"

namespace wx {

template <class T>
std::unique_ptr<T[]> NewArray(size_t count)
{
    if (wxplatform::TakeAllocFault()) return nullptr;
    return wxplatform::AllocArray<T>(count);
}

template <class T, class... Args>
std::unique_ptr<T> NewObject(Args&&... args)
{
    if (wxplatform::TakeAllocFault()) return nullptr;
    return wxplatform::AllocObject<T>(std::forward<Args>(args)...);
}

// Owns a global-memory block until Release(); frees it on every early return.
inline void FreeGlobalBlock(HGLOBAL block) { GlobalFree(block); }
using GlobalBlock = HandleOwner<HGLOBAL, FreeGlobalBlock>;

// Keeps a global-memory block locked for a scope.
class GlobalLockScope {
public:
    explicit GlobalLockScope(HGLOBAL handle) : handle_(handle), data_(handle ? GlobalLock(handle) : nullptr) {}
    GlobalLockScope(const GlobalLockScope&) = delete;
    GlobalLockScope& operator=(const GlobalLockScope&) = delete;
    ~GlobalLockScope()
    {
        if (data_) GlobalUnlock(handle_);
    }
    void* get() const { return data_; }

private:
    HGLOBAL handle_;
    void* data_;
};

}  // namespace wx
