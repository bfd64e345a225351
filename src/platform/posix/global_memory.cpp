// global_memory.cpp: GlobalAlloc and friends over the C heap.
//
// A moveable block's handle is the address of its bookkeeping record, distinct from the data
// address that GlobalLock returns; a fixed block's handle is its data address, as on Windows.
// Live handles are kept in a map so that a stale or foreign handle is answered, not followed.
// The record and the data are separate allocations, so that a write before the data cannot
// corrupt the bookkeeping unseen (the sanitizer build reports it instead).
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win32api.h"
#include "wendax/softgdi.h"

namespace {

struct Block {
    size_t bytes;
    unsigned lockCount;   // moveable blocks only; saturates at GMEM_LOCKCOUNT
    bool moveable;
    void* data;           // null for a moveable block of 0 bytes, which Windows makes "discarded"
};

// The largest block a 32-bit process could hold at all. Refusing more also keeps the sanitizer
// allocator, which aborts rather than fail on absurd sizes, out of the way of a size check.
constexpr SIZE_T kMaxBlockBytes = UINT32_MAX;

std::mutex registryLock;
std::unordered_map<const void*, Block*>& Registry()
{
    static auto* registry = new std::unordered_map<const void*, Block*>();   // never destroyed: hosts may free late
    return *registry;
}

// The record of a live handle, or null. Caller holds registryLock.
Block* Find(HGLOBAL handle)
{
    if (handle == nullptr) return nullptr;
    auto found = Registry().find(handle);
    return found == Registry().end() ? nullptr : found->second;
}

void Destroy(Block* block)
{
    std::free(block->data);
    delete block;
}

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (wxplatform::TakeAllocFault()) return nullptr;
    if (bytes > kMaxBlockBytes) return nullptr;
    const bool moveable = (flags & GMEM_MOVEABLE) != 0;
    auto* block = new (std::nothrow) Block{bytes, 0, moveable, nullptr};
    if (block == nullptr) return nullptr;
    // calloc leaves fresh pages untouched, so a large zeroed block costs no memory until used.
    if (bytes != 0 || !moveable) {
        const size_t size = bytes ? bytes : 1;
        block->data = (flags & GMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
        if (block->data == nullptr) {
            delete block;
            return nullptr;
        }
    }
    HGLOBAL handle = moveable ? static_cast<HGLOBAL>(block) : block->data;
    try {
        std::lock_guard<std::mutex> guard(registryLock);
        Registry().emplace(handle, block);
    } catch (...) {
        Destroy(block);
        return nullptr;
    }
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr || block->data == nullptr) return nullptr;
    if (block->moveable && block->lockCount < GMEM_LOCKCOUNT) ++block->lockCount;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr) return FALSE;
    // A fixed block has no lock count; Windows answers TRUE for it every time.
    if (!block->moveable) return TRUE;
    if (block->lockCount == 0) return FALSE;
    --block->lockCount;
    return block->lockCount != 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (handle == nullptr) return nullptr;
    Block* block = nullptr;
    {
        std::lock_guard<std::mutex> guard(registryLock);
        block = Find(handle);
        if (block == nullptr) return handle;   // failure: the handle comes back
        Registry().erase(handle);
    }
    Destroy(block);   // a locked block is freed too, as on Windows
    return nullptr;
}

UINT GlobalFlags(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr) return GMEM_INVALID_HANDLE;
    if (block->data == nullptr) return GMEM_DISCARDED;
    return block->lockCount & GMEM_LOCKCOUNT;
}

SIZE_T GlobalSize(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    return block ? block->bytes : 0;
}

}  // extern "C"

namespace softgdi {
long LiveGlobalBlocks()
{
    std::lock_guard<std::mutex> guard(registryLock);
    return static_cast<long>(Registry().size());
}
}  // namespace softgdi
