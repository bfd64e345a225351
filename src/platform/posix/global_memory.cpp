// global_memory.cpp: GlobalAlloc and friends over the C heap.
//
// A moveable block's handle is the address of its bookkeeping record, distinct from the data
// address that GlobalLock returns; a fixed block's handle is its data address, as on Windows.
// Live handles are kept in a set so that a stale or foreign handle is answered, not followed.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32api.h"
#include "wendax/softgdi.h"

namespace {

struct Block {
    size_t bytes;
    unsigned lockCount;
    bool moveable;
    unsigned char* data;
};

// The record sits in front of the data, 16-byte aligned like malloc's blocks.
constexpr size_t kRecordBytes = (sizeof(Block) + 15) & ~size_t(15);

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

}  // namespace

extern "C" {

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    if (wxplatform::TakeAllocFault()) return nullptr;
    if (bytes > SIZE_MAX - kRecordBytes) return nullptr;
    auto* raw = static_cast<unsigned char*>(std::malloc(kRecordBytes + (bytes ? bytes : 1)));
    if (raw == nullptr) return nullptr;
    auto* block = reinterpret_cast<Block*>(raw);
    block->bytes = bytes;
    block->lockCount = 0;
    block->moveable = (flags & GMEM_MOVEABLE) != 0;
    block->data = raw + kRecordBytes;
    if (flags & GMEM_ZEROINIT) std::memset(block->data, 0, bytes);
    HGLOBAL handle = block->moveable ? static_cast<HGLOBAL>(block) : static_cast<HGLOBAL>(block->data);
    try {
        std::lock_guard<std::mutex> guard(registryLock);
        Registry().emplace(handle, block);
    } catch (...) {
        std::free(raw);
        return nullptr;
    }
    return handle;
}

LPVOID GlobalLock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr) return nullptr;
    if (block->moveable && block->lockCount < GMEM_LOCKCOUNT) ++block->lockCount;
    return block->data;
}

BOOL GlobalUnlock(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr || !block->moveable || block->lockCount == 0) return FALSE;
    --block->lockCount;
    return block->lockCount != 0;
}

HGLOBAL GlobalFree(HGLOBAL handle)
{
    if (handle == nullptr) return nullptr;
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr) return handle;   // failure: the handle comes back
    Registry().erase(handle);
    std::free(block);
    return nullptr;
}

UINT GlobalFlags(HGLOBAL handle)
{
    std::lock_guard<std::mutex> guard(registryLock);
    Block* block = Find(handle);
    if (block == nullptr) return GMEM_INVALID_HANDLE;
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
