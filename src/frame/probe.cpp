// probe.cpp: pointer probes over the platform's IsBad*Ptr calls.
#include "frame/probe.h"

namespace wx::frame {

bool CanRead(const void* address, size_t bytes)
{
    return !IsBadReadPtr(address, bytes);
}

bool CanWrite(void* address, size_t bytes)
{
    return !IsBadWritePtr(address, bytes);
}

bool CanCall(const void* function)
{
    if (function == nullptr) return false;
#if defined(_WIN32)
    // IsBadCodePtr only asks whether the address can be read; under DEP a call into a readable
    // page that cannot execute still faults, so ask for execute access as well.
    if (IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(function)))) return false;
    MEMORY_BASIC_INFORMATION info{};
    if (VirtualQuery(function, &info, sizeof info) != sizeof info) return false;
    if (info.State != MEM_COMMIT || (info.Protect & (PAGE_GUARD | PAGE_NOACCESS))) return false;
    constexpr DWORD kExecutable = PAGE_EXECUTE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE |
                                  PAGE_EXECUTE_WRITECOPY;
    return (info.Protect & kExecutable) != 0;
#else
    // The posix probe already asks for a readable, executable mapping.
    return !IsBadCodePtr(reinterpret_cast<FARPROC>(const_cast<void*>(function)));
#endif
}

}  // namespace wx::frame
