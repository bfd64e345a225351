// dll_main.cpp: the DLL entry routine. The library needs no per-process or per-thread set-up.
#if defined(_WIN32)
#include "platform/win32api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
#endif
