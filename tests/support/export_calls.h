// export_calls.h: one table of calls of the library's exports over seeded inputs, as a host makes
// them. The failure sweep runs every call under every injected failure; the corpus program runs
// every call on both targets and compares what they produced byte for byte.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "wendax.h"

// What one call produced. `bytes` is what a host would keep: a new DIB's whole block, a device's
// pixels, the values written through out-pointers. Where they are a picture, `pixelOffset`,
// `stride`, `bitCount` and `height` say where its rows lie (0 otherwise), so that a difference
// can be named by pixel.
struct CallResult {
    bool succeeded = false;
    std::vector<uint8_t> bytes;
    size_t pixelOffset = 0;
    int stride = 0;
    int bitCount = 0;
    int height = 0;
};

// Brackets the export call of an entry: a sweep arms its failure in Open and reads the code in
// Close, so that preparing inputs and reading results are never failed themselves.
class CallWindow {
public:
    virtual ~CallWindow() = default;
    virtual void Open() {}
    virtual void Close() {}
};

struct ExportCall {
    std::string name;                                 // the export first, then what sets the case apart
    std::function<CallResult(CallWindow&)> run;       // frees everything it made
    bool successMayCarryCode = false;                 // a documented success with a code (see the README)
    bool posixOnly = false;                           // needs a device only the posix layer makes
    // A sweep fails each of the first this many steps of a kind, then a sample growing by a
    // quarter each time: for calls of thousands of allocations.
    int exhaustiveFailures = 1 << 30;
};

// Every call of the table. The inputs are made once and shared by all the calls.
const std::vector<ExportCall>& ExportCalls();
