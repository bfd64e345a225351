// fuzz_driver.h: what every fuzz target shares: the decoder that turns an input into one export's
// arguments, the packed DIBs a caller could pass, and the checks made around each call.
//
// An input is a row selector (two bytes, the FNV hash of the row's name, so that a checked-in
// input keeps its export when rows are added) followed by the argument stream that the row reads
// in order: packed DIBs (a raw 40-byte header, a fill byte and a 4-byte seed), integers (a tag byte
// picks a small value, an extreme or 4 raw bytes), rectangles, sizes, callbacks, handles. A stream
// that runs out reads as zeros.
//
// Checks per input: no crash and no sanitizer report; a failure result with a nonzero code, a
// success with code 0 from the exports that reset the code (unless the row documents a success
// that carries one); every input buffer unchanged but those the export works on in place; a new
// DIB in a block as large as its header describes; and no global block, file handle, temporary
// file, GDI object or device context left once the input is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "wendax.h"
#include "wendax/softgdi.h"

namespace fuzz {

// The largest block a decoded DIB or buffer takes: a few MiB keeps every input quick.
constexpr size_t kMaxBlockBytes = size_t(4) << 20;

// What the export's result said.
enum class Result {
    Success,
    Failure,
    Unknown,   // void exports and those whose result is a value: only the code is read
};

struct Row;

// One decoded input: the argument stream and everything made for the call, freed at the end.
// A row decodes its arguments, calls Go() right before the export and one of the Take or Done
// functions right after it (they read the code before anything else runs).
class Args {
public:
    Args(const uint8_t* data, size_t size, const Row& row) : data_(data), size_(size), row_(row) {}
    ~Args();
    Args(const Args&) = delete;
    Args& operator=(const Args&) = delete;

    // ---- values
    uint8_t Byte();
    uint32_t Raw32();
    // A small value (-16..111), one of the extremes (0, +-1, powers of two and their neighbours,
    // angles, 16383, 32767, INT_MIN, INT_MAX, ...) or 32 raw bits.
    int32_t Int();
    // Int() folded into lo..hi, for what the caller must keep in range (a count of the points it
    // passes, the size of a device the harness makes).
    int32_t Between(int32_t lo, int32_t hi);
    bool Bool() { return Byte() & 1; }
    double Double();   // small values, extremes, NaN, infinities, 64 raw bits

    // ---- memory an export reads; checked unchanged after the call unless `inPlace`
    // A packed DIB with an arbitrary header in a block as large as the header describes, capped
    // at kMaxBlockBytes (see Described()); bit 2 of its fill byte writes a table of greys. Null
    // when the input cannot make it: the row then rejects the input.
    void* Dib(bool inPlace = false);
    // `bytes` bytes (exactly: one more is an overflow) filled from the stream's seed.
    void* Buffer(size_t bytes, bool inPlace = false);
    template <class T>
    T* Array(size_t count, bool inPlace = false)
    {
        return static_cast<T*>(Buffer(count * sizeof(T), inPlace));
    }
    const RECT* Rect();            // null or four Int()s
    const RECT* RequiredRect();    // four Int()s
    const SIZE* Size();            // null or two Int()s
    const SIZE* RequiredSize();
    ProgressCallback Progress();   // null, one that goes on, or one that cancels at its nth call

    // ---- handles (the harness's own, made before the call and freed after it)
    HDC Device();                  // 0, all ones, a stale handle, a memory DC, a screen or a printer
    HQENGINE Engine();             // 0, all ones, the built-in, grey or a device engine
    // A container of a decoded small size and mode, maybe written; `width`, `height`, `bytesPerPixel`
    // describe it (0 for a handle of 0 or all ones).
    HIMAGECONTAINER Container(int* width = nullptr, int* height = nullptr, int* bytesPerPixel = nullptr);
    HCOORDCONVERTER Converter();   // always a live one: the conversions take it unchecked
    HGLOBAL Mask();                // 0, a stale handle, or a mask block with or without an image
    HPRINTCONTEXT PrintContext();  // 0, all ones, or a context on a printer, small page
    // 0, all ones, a stale handle, or a file of ours read from its start: a raw 40-byte header and
    // the rows it describes (at most kMaxBlockBytes), maybe cut short.
    HANDLE File();
    // The harness no longer frees `handle`: the export under test has taken it.
    void Forget(const void* handle);

    // ---- the call and its results
    // Keeps a copy of every input block and sets the code the export starts from.
    void Go();
    // Reads the code; the result says whether the export reported success.
    Result Done(bool succeeded);
    Result DoneUnknown();   // a void export or one that returns a value
    // A new DIB (null: failure): its block must hold what its header describes. Frees it.
    Result TakeDib(HGLOBAL dib);
    // A new block (null: failure) of at least `bytes` bytes, freed.
    Result TakeBlock(HGLOBAL block, size_t bytes);
    // A new DIB on the library's heap (null: failure), freed by `free`: every byte its header
    // describes is read, so that the sanitizer reports a block smaller than that.
    Result TakeHeapDib(void* dib, void(WXAPI* free)(void*));

    bool rejected = false;   // the input describes no call a caller could make

    // Used by the driver.
    bool went() const { return went_; }
    int code() const { return code_; }
    void CheckUnchanged();
    void FreeAll();

private:
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size;
        bool inPlace;
        std::vector<uint8_t> copy;   // what it held before the call
    };
    // A raw 40-byte header as the stream gives it, then the fill byte and seed of what follows.
    struct RawHeader {
        uint8_t bytes[sizeof(BITMAPINFOHEADER)];
        BITMAPINFOHEADER fields;
        uint8_t mode;
        uint32_t seed;
    };
    RawHeader Header();
    uint8_t* NewBlock(size_t bytes, bool inPlace);
    void Fill(uint8_t* bytes, size_t count, uint8_t mode, uint32_t seed);

    const uint8_t* data_;
    size_t size_;
    const Row& row_;
    size_t at_ = 0;
    bool went_ = false, done_ = false;
    int code_ = 0;
    Result result_ = Result::Unknown;
    std::vector<Block> blocks_;
    std::vector<RECT> rects_;
    std::vector<SIZE> sizes_;
    std::vector<HDC> devices_;
    std::vector<HBITMAP> bitmaps_;
    std::vector<HIMAGECONTAINER> containers_;
    std::vector<HCOORDCONVERTER> converters_;
    std::vector<HGLOBAL> masks_;
    std::vector<HPRINTCONTEXT> contexts_;
    std::vector<HQENGINE> engines_;
    std::vector<HANDLE> files_;
    std::vector<std::string> paths_;
};

// The bytes a packed DIB's header describes: at least the header itself (40 bytes, also for a
// biSize below 40, which describes nothing more), biSize, the colour table (biClrUsed entries, else
// 2^bitCount up to 8 bits) and stride x |height| pixel bytes for a width above 0 (of any bit count,
// as AllocPackedDib counts them), in 64 bits. `asStored` adds what a caller's block holds beyond the library's model: three
// masks for BI_BITFIELDS, and biSizeImage pixel bytes where a compressed DIB says more.
uint64_t Described(const BITMAPINFOHEADER& header, bool asStored = true);

// A row of a target's table: one export and how to call it.
struct Row {
    const char* name;
    bool resets;                      // the export resets the code first (else the driver clears it)
    Result (*call)(Args& args);       // decodes its arguments, calls the export, takes what it made
    bool successMayCarryCode = false; // a documented success that keeps a failed step's code
    bool quietFailure = false;        // a documented failure that sets no code
};

// Runs one input against a table: the whole of a target's LLVMFuzzerTestOneInput. Returns -1 for an
// input that describes no call (libFuzzer then keeps it out of the corpus), else 0.
int RunInput(const std::vector<Row>& rows, const uint8_t* data, size_t size);

// Where a failed check goes: by default to stderr and abort (libFuzzer keeps the input); the
// replay test collects them instead.
using Reporter = void (*)(const std::string& message);
void SetReporter(Reporter reporter);
void Report(const std::string& message);

// The selector of a row: the first two bytes of an input that calls it.
uint16_t Selector(const char* name);

// The tables, one per export family (each in its own <family>_target.cpp).
const std::vector<Row>& DibRows();
const std::vector<Row>& EffectRows();
const std::vector<Row>& OutputRows();
const std::vector<Row>& ContainerRows();

}  // namespace fuzz

// A target's LLVMFuzzerTestOneInput when built for libFuzzer; nothing in the replay build, which
// reaches the tables directly.
#if defined(WX_LIBFUZZER)
#define WX_FUZZ_TARGET(rowsFunction)                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) \
    {                                                                         \
        return fuzz::RunInput(rowsFunction(), data, size);                    \
    }
#else
#define WX_FUZZ_TARGET(rowsFunction)
#endif
