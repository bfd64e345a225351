// heap.h: nothrow heap allocation, the one way the library and the software GDI take memory
// from the heap; a failure is a null result, never an exception.
//
// No fault injection is taken here. frame/alloc.h adds it for the library's own allocations, so
// that FailNthAlloc reaches each of them; the software GDI allocates here directly and so stays
// outside that countdown, as wendax/softgdi.h documents (its calls fail through FailNthGdiCall).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

namespace wxplatform {

// `count` value-initialised (zeroed) elements.
template <class T>
std::unique_ptr<T[]> AllocArray(size_t count)
{
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

template <class T, class... Args>
std::unique_ptr<T> AllocObject(Args&&... args)
{
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

struct FreeBytes {
    void operator()(void* bytes) const { std::free(bytes); }
};
using ZeroedBytes = std::unique_ptr<uint8_t[], FreeBytes>;

// `bytes` zero bytes from calloc, which leaves fresh pages untouched: a large buffer costs memory
// only where it is written. Freed with std::free (FreeBytes).
inline ZeroedBytes AllocZeroedBytes(size_t bytes)
{
    return ZeroedBytes(static_cast<uint8_t*>(std::calloc(1, bytes)));
}

}  // namespace wxplatform
