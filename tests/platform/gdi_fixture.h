// gdi_fixture.h: what the GDI tests share (DIB sections come from tests/support/gdi_support.h).
//
// The same tests run against the software GDI (posix) and against Windows GDI under Wine.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32api.h"
#include "gdi_support.h"
#include "wendax_test.h"

// The GDI tests' fixture: WendaxTest already disarms named GDI faults and checks that as many GDI
// objects and DCs are alive at the end of a test as at its start (posix).
using GdiTest = WendaxTest;

inline std::string Hex(uint32_t v)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", unsigned(v));
    return text;
}
