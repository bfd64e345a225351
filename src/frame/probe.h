// probe.h: the argument checks of the export frames. Each answers without faulting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32api.h"

namespace wx::frame {

bool CanRead(const void* address, size_t bytes);
bool CanWrite(void* address, size_t bytes);
// Readable and executable: a callback that would fault when called is refused.
bool CanCall(const void* function);

// A packed-DIB pointer: non-null with 44 (or 40) readable bytes.
inline bool ProbeDib(const void* dib) { return dib != nullptr && CanRead(dib, 44); }
inline bool ProbeDib40(const void* dib) { return dib != nullptr && CanRead(dib, 40); }
inline bool ProbeWritableDib(void* dib) { return dib != nullptr && CanWrite(dib, 44); }

inline bool ProbeRect(const RECT* rect) { return rect != nullptr && CanRead(rect, sizeof(RECT)); }
inline bool ProbeRectOrNull(const RECT* rect) { return rect == nullptr || CanRead(rect, sizeof(RECT)); }

// An optional output: null skips it, else it must take `bytes` written.
inline bool ProbeOutOrNull(void* out, size_t bytes) { return out == nullptr || CanWrite(out, bytes); }

template <class Callback>
inline bool ProbeCallbackOrNull(Callback callback)
{
    return callback == nullptr || CanCall(reinterpret_cast<const void*>(callback));
}

// Object handles of 0 and all ones are refused everywhere.
inline bool IsBadHandle(const void* handle)
{
    const auto bits = reinterpret_cast<uintptr_t>(handle);
    return bits == 0 || bits == ~uintptr_t(0);
}

}  // namespace wx::frame
