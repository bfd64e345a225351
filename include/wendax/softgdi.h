// wendax/softgdi.h: extras of the posix platform layer, for tests and example hosts.
//
// They exist only in the posix build (libwendax.so); WX_HAVE_SOFTGDI is 1 there and 0 on Windows.
#pragma once

#if defined(_WIN32)
#define WX_HAVE_SOFTGDI 0
#else
#define WX_HAVE_SOFTGDI 1
#include <wendax/platform.h>

namespace softgdi {

// Global-memory blocks allocated and not yet freed, process-wide.
WX_PLATFORM_API long LiveGlobalBlocks();

// Makes the nth allocation from now on fail (1 = the next one): GlobalAlloc and every heap
// allocation the library makes count alike. 0 turns fault injection off. The fault fires once.
WX_PLATFORM_API void FailNthAlloc(int n);

// The same for file reads and writes (ReadFile, WriteFile) through the platform layer.
WX_PLATFORM_API void FailNthFileIo(int n);

}  // namespace softgdi
#endif
