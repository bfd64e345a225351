// export_calls.cpp: the table of export calls and its seeded inputs.
#include "export_calls.h"

#include <array>
#include <cstring>
#include <memory>

#include "gdi_support.h"
#include "wendax_test.h"

namespace {

// Builds one table of named export calls. An entry prepares its inputs, opens the CallWindow,
// makes the calls under test, closes the window and turns what came back into a CallResult of a
// success flag and bytes. Set-up and clean-up stay outside the window, so that failures injected
// there hit the export and not the preparation. The Add functions append the entries and share one
// Inputs object, which has to be filled before they run, because entries keep plain pointers into
// it. The Take functions copy a result out and release what the call allocated.
constexpr int kBitCounts[] = {1, 4, 8, 16, 24, 32, 48, 64};
constexpr int kWidth = 13, kHeight = 7;   // odd sizes: sub-byte row ends and row padding are hit

// A small linear congruential generator: the same bytes on every target.
class Seeded {
public:
    explicit Seeded(uint32_t seed) : state_(seed) {}
    uint32_t Next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which is the generator's modulus. The low eight
        // bits of such a generator repeat after short periods, so they are dropped and the caller
        // gets 24 bits.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }

private:
    // Exactly 32 bits wide: a wider type would not wrap at the same point and would give another
    // sequence.
    uint32_t state_;
};

// A DIB of `bitCount` bits with seeded pixels (14-bit words for 48 and 64 bits) and, up to 8 bits, a
// seeded colour table.
TestDib SeededDib(int bitCount, uint32_t seed, int width = kWidth, int height = kHeight)
{
    TestDib dib(bitCount, width, height);
    // One generator serves the whole DIB, first the colour table and then the rows. Changing the
    // order or the number of draws changes the pixels that follow.
    Seeded random(seed);
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i)
            dib.SetColour(i, uint8_t(random.Next()), uint8_t(random.Next()), uint8_t(random.Next()));
    for (int y = 0; y < height; ++y) {
        uint8_t* row = dib.row(y);
        if (bitCount >= 48) {
            // Counts 16-bit words: 13 pixels of 48 bits are 39 words, of 64 bits 52. The remainder
            // by 16384 keeps a word within 0 to 16383, the range of a 14-bit channel.
            for (int i = 0; i < width * bitCount / 16; ++i) {
                const uint16_t word = uint16_t(random.Next() % 16384);
                std::memcpy(row + 2 * i, &word, 2);
            }
        } else {
            // Rounds up to whole bytes, so 13 pixels of 1 bit take 2 bytes and of 4 bits take 7.
            // The unused bits of the last byte get random values too, while the padding after it
            // is left as TestDib made it.
            for (int i = 0; i < (bitCount * width + 7) / 8; ++i) row[i] = uint8_t(random.Next());
        }
    }
    return dib;
}

// An 8-bit DIB whose colour table is the grey ramp.
TestDib GreyDib()
{
    TestDib dib = SeededDib(8, 99);
    // Replaces the seeded colours but keeps the seeded pixels, so that a pixel's index is also its
    // grey value.
    for (int i = 0; i < 256; ++i) dib.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    return dib;
}

// A 32-bit DIB whose left third is opaque, middle third half clear and right third clear.
TestDib MixedAlphaDib()
{
    TestDib dib = SeededDib(32, 7);
    // The fourth byte of a pixel counts transparency here: 0 is opaque and 255 clear. Columns 0 to
    // 3 get 0, columns 4 to 8 get 128 and columns 9 to 12 get 255.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) dib.row(y)[4 * x + 3] = x < 4 ? 0 : x < 9 ? 128 : 255;
    return dib;
}

// The DIBs and engines that the table's entries share. Entries point at the members and at
// elements of dibs, so the object must stay where it is, and dibs must not grow once the first
// pointer has been taken. The entries treat these DIBs as read-only; a call that changes pixels
// works on a copy.
struct Inputs {
    std::vector<TestDib> dibs;   // one per kBitCounts entry
    TestDib grey = GreyDib();
    TestDib mixed = MixedAlphaDib();
    TestDib maskImage = GreyDib();
    // Made once and kept for the process's life, as the table that holds these inputs is.
    HQENGINE builtinEngine = CreateQuantizeEngine(nullptr);
    HQENGINE greyEngine = CreateGrayscaleQEngine();
    const TestDib& Dib(int bitCount) const
    {
        // The position in kBitCounts is the position in dibs, so the two must be filled in the
        // same order. A bit count that is not listed falls back to the first DIB, which has 1 bit.
        for (size_t i = 0; i < std::size(kBitCounts); ++i)
            if (kBitCounts[i] == bitCount) return dibs[i];
        return dibs.front();
    }
};

std::string Bits(int bitCount) { return std::to_string(bitCount) + "-bit"; }

// The whole block of a new DIB, freed; failure for a null handle.
CallResult TakeDib(HGLOBAL handle)
{
    CallResult result;
    // The default result counts as a failure and has no bytes.
    if (handle == nullptr) return result;
    result.succeeded = true;
    const auto* dib = static_cast<const uint8_t*>(GlobalLock(handle));
    if (dib != nullptr) {
        // Copied out of the block, so the fields are read from a properly typed and aligned
        // object.
        BITMAPINFOHEADER h;
        std::memcpy(&h, dib, sizeof h);
        // A nonzero biClrUsed gives the number of colours. With 0, up to 8 bits means a full
        // table: a 4-bit DIB has 16 entries of 4 bytes, so after a 40-byte header its pixels start
        // at 104. Above 8 bits there is no table and they start at 40.
        const size_t table = h.biClrUsed != 0 ? h.biClrUsed : h.biBitCount <= 8 ? (size_t(1) << h.biBitCount) : 0;
        result.pixelOffset = h.biSize + 4 * table;
        // Rounds a row up to a multiple of 4 bytes: 13 pixels of 24 bits give (312 + 31) >> 3 =
        // 42, and clearing the low two bits leaves 40 for the 39 bytes of pixels.
        result.stride = ((h.biBitCount * h.biWidth + 31) >> 3) & ~3;
        result.bitCount = h.biBitCount;
        result.height = h.biHeight;
        // The length comes from the header and not from GlobalSize, which may be larger than what
        // was asked for; such slack would otherwise get into the bytes.
        result.bytes.assign(dib, dib + result.pixelOffset + size_t(result.stride) * size_t(h.biHeight));
        GlobalUnlock(handle);
    }
    GlobalFree(handle);
    return result;
}

// A call that makes a new DIB from `src`: make(dib) is the export call.
template <class Make>
ExportCall DibCall(std::string name, const TestDib* src, Make make)
{
    // Keeps the pointer to the shared DIB and a copy of the callable. The export gets the shared
    // DIB itself, so this wrapper suits calls that leave their source alone; InPlaceCall is for
    // the others.
    return {std::move(name), [src, make](CallWindow& w) {
                w.Open();
                HGLOBAL h = make(src->dib());
                w.Close();
                return TakeDib(h);
            }};
}

// A call that changes a copy of `src` in place: change(dib) is the export call, which succeeds
// with a nonzero result; the bytes are the changed copy's.
template <class Change>
ExportCall InPlaceCall(std::string name, const TestDib* src, Change change)
{
    return {std::move(name), [src, change](CallWindow& w) {
                // Copied before the window opens, so the copy's own allocation is not part of the
                // call, and each run starts from the same pixels.
                TestDib copy = *src;
                w.Open();
                const bool changed = change(copy.dib());
                w.Close();
                CallResult result;
                result.succeeded = changed;
                // Taken whether or not the call succeeded, as the whole DIB with header and colour
                // table.
                result.bytes.assign(static_cast<const uint8_t*>(copy.dib()),
                                    static_cast<const uint8_t*>(copy.dib()) + copy.size());
                return result;
            }};
}

// The blocks a call hands back through out-pointers, concatenated and freed.
void TakeBlocks(CallResult& result, std::initializer_list<HGLOBAL> blocks)
{
    for (HGLOBAL block : blocks) {
        // A handle the call left null adds nothing, so a caller can list its out-pointers without
        // testing them first.
        if (block == nullptr) continue;
        const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
        // These blocks have no header that gives their length, so the block's own size is used.
        // Blocks are joined in the order of the list, with no mark between them.
        const size_t bytes = GlobalSize(block);
        if (data != nullptr) result.bytes.insert(result.bytes.end(), data, data + bytes);
        GlobalUnlock(block);
        GlobalFree(block);
    }
}

// What a canvas shows after a draw, bottom-up rows as in a DIB.
CallResult TakeCanvas(BOOL drawn, const Canvas24& canvas)
{
    CallResult result;
    result.succeeded = drawn != FALSE;
    // GDI may hold back drawing calls in a batch. The section's memory must not be read before
    // they have been carried out.
    GdiFlush();
    // The bytes are pixels alone, without a header, so pixelOffset is left at its default.
    const int stride = canvas.section().stride();
    result.stride = stride;
    result.bitCount = 24;
    result.height = canvas.height();
    result.bytes.assign(canvas.section().bits(), canvas.section().bits() + size_t(stride) * canvas.height());
    return result;
}

template <class T>
void Append(std::vector<uint8_t>& bytes, const T& value)
{
    // Adds the value's bytes as they lie in memory, so it suits plain data without pointers. An
    // array arrives by reference with its size: DWORD c[4] adds 16 bytes.
    const size_t at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

// A canvas painted with a pattern that shows what a draw covered and blended over.
std::unique_ptr<Canvas24> NewCanvas()
{
    auto canvas = std::make_unique<Canvas24>(21, 9);
    // On 21 x 9 pixels the factors stay within a byte: blue reaches 12 * 20 = 240 and green 25 * 8
    // = 200. Neighbouring pixels differ, so a pixel that was left alone can be told from one that
    // was drawn.
    if (canvas->ok()) canvas->Paint([](int x, int y) { return Bgr(uint32_t(12 * x), uint32_t(25 * y), 90); });
    return canvas;
}

// Ignores the rectangles because the dots have fixed page positions; a dot outside the band at
// hand is clipped away. TRUE lets the printing go on.
BOOL WXAPI DrawBand(HDC dc, const RECT*, const RECT*, LPARAM)
{
    // Ink on every band: a dark dot at page pixels (3, 2) and (30, 20), whichever band holds them.
    SetPixel(dc, 3, 2, RGB(10, 20, 30));
    SetPixel(dc, 30, 20, RGB(200, 100, 0));
    return TRUE;
}

void AddDibCalls(std::vector<ExportCall>& calls, const std::shared_ptr<Inputs>& in)
{
    // Inclusive, so 9 x 5 pixels. Starting at column 1 makes the 1-bit and 4-bit images begin
    // inside a byte.
    const RECT part{1, 1, 9, 5};
    for (int bits : kBitCounts) {
        // The entries below keep this bare pointer. Inputs stays alive because other entries of
        // the same table, such as those of Quantize, hold a copy of the shared_ptr.
        const TestDib* src = &in->Dib(bits);
        calls.push_back({"CreateDib " + Bits(bits), [src](CallWindow& w) {
                             w.Open();
                             // The packed DIB starts with its header and colour table, so its
                             // address serves as the BITMAPINFO, while the pixels are passed
                             // separately.
                             HGLOBAL h = CreateDib(reinterpret_cast<const BITMAPINFO*>(src->dib()),
                                                   const_cast<TestDib*>(src)->bits());
                             w.Close();
                             return TakeDib(h);
                         }});
        calls.push_back({"CloneDib " + Bits(bits), [src](CallWindow& w) {
                             w.Open();
                             HGLOBAL h = CloneDib(src->dib());
                             w.Close();
                             return TakeDib(h);
                         }});
        calls.push_back({"ConvertToRGB8 " + Bits(bits), [src, part](CallWindow& w) {
                             w.Open();
                             HGLOBAL h = ConvertToRGB8(src->dib(), &part);
                             w.Close();
                             return TakeDib(h);
                         }});
        calls.push_back({"ConvertToRGB16 " + Bits(bits), [src, part](CallWindow& w) {
                             w.Open();
                             HGLOBAL h = ConvertToRGB16(src->dib(), &part);
                             w.Close();
                             return TakeDib(h);
                         }});
        // The two conversions divide the bit counts between them: up to 32 bits goes up to 14-bit
        // words, 48 and 64 bits come down to bytes.
        if (bits <= 32)
            calls.push_back({"UpSamplingToRGB16 " + Bits(bits), [src](CallWindow& w) {
                                 w.Open();
                                 HGLOBAL h = UpSamplingToRGB16(src->dib(), nullptr);
                                 w.Close();
                                 return TakeDib(h);
                             }});
        else
            calls.push_back({"DownSamplingToRGB8 " + Bits(bits), [src](CallWindow& w) {
                                 w.Open();
                                 HGLOBAL h = DownSamplingToRGB8(src->dib(), nullptr);
                                 w.Close();
                                 return TakeDib(h);
                             }});
        calls.push_back({"GetImageSizes, GetImageUnits and GetPixelPtr " + Bits(bits), [src](CallWindow& w) {
                             SIZE size{};
                             DWORD bytes = 0, perPixel = 0, stride = 0;
                             w.Open();
                             // Each call runs only when the one before it succeeded. A later call
                             // therefore cannot replace the error code of the one that failed, and
                             // a pixel pointer means that all three worked.
                             const BOOL sized = GetImageSizes(src->dib(), &size, &bytes);
                             const BOOL units = sized && GetImageUnits(src->dib(), &perPixel, &stride);
                             void* pixel = units ? GetPixelPtr(src->dib(), 3, 2) : nullptr;
                             w.Close();
                             CallResult result;
                             result.succeeded = pixel != nullptr;
                             Append(result.bytes, std::array<DWORD, 5>{DWORD(size.cx), DWORD(size.cy), bytes, perPixel, stride});
                             Append(result.bytes, int64_t(static_cast<const uint8_t*>(pixel) - static_cast<const uint8_t*>(src->dib())));
                             return result;
                         }});
        calls.push_back({"GetPointColor " + Bits(bits), [src](CallWindow& w) {
                             DWORD c[4] = {};
                             w.Open();
                             const BOOL ok = GetPointColor(src->dib(), 3, 2, &c[0], &c[1], &c[2], &c[3]);
                             w.Close();
                             CallResult result;
                             result.succeeded = ok != FALSE;
                             Append(result.bytes, c);
                             return result;
                         }});
        calls.push_back({"TrimmingImage " + Bits(bits), [src](CallWindow& w) {
                             // The place asks for 20 x 12 pixels but is capped at the image's 13 x
                             // 7, which ends at (12, 6). The trim then meets it in (2, 1, 12, 6),
                             // so the result is 11 x 6.
                             const RECT trim{2, 1, 15, 9}, place{0, 0, 19, 11};
                             w.Open();
                             HGLOBAL h = TrimmingImage(src->dib(), &trim, &place, nullptr);
                             w.Close();
                             return TakeDib(h);
                         }});
        // Enlarged across, reduced down, every method; area average where it reduces both ways.
        for (int method : {0, 1, 2, 8}) {
            calls.push_back({"StretchDib " + Bits(bits) + " method " + std::to_string(method),
                             [src, method](CallWindow& w) {
                                 // From 13 x 7 this enlarges the width to 29 and reduces the
                                 // height to 5 in one call. The piece is columns 2 to 24 and rows
                                 // 1 to 3 of that enlarged image, 23 x 3 pixels, not a part of the
                                 // source.
                                 const SIZE size{29, 5};
                                 const RECT piece{2, 1, 24, 3};
                                 w.Open();
                                 HGLOBAL h = StretchDib(src->dib(), &size, &piece, method, nullptr);
                                 w.Close();
                                 return TakeDib(h);
                             }});
        }
        calls.push_back({"StretchDib " + Bits(bits) + " method 4", [src](CallWindow& w) {
                             const SIZE size{6, 3};
                             w.Open();
                             HGLOBAL h = StretchDib(src->dib(), &size, nullptr, 4, nullptr);
                             w.Close();
                             return TakeDib(h);
                         }});
    }
    const TestDib* grey = &in->grey;
    for (int method : {0, 1, 2, 4, 8}) {
        calls.push_back({"StretchGrayscale method " + std::to_string(method), [grey, method](CallWindow& w) {
                             // Method 4 gets a size below 13 x 7 on both axes, the others one
                             // above it on both axes.
                             const SIZE size = method == 4 ? SIZE{6, 3} : SIZE{17, 9};
                             w.Open();
                             HGLOBAL h = StretchGrayscale(grey->dib(), &size, nullptr, method, nullptr);
                             w.Close();
                             return TakeDib(h);
                         }});
    }
}

void AddQuantizeCalls(std::vector<ExportCall>& calls, const std::shared_ptr<Inputs>& in)
{
    // The engines are made once, outside every window (their own calls have entries of their own),
    // so that a sweep over Quantize fails Quantize's steps; an engine is only read once made.
    for (int bits : kBitCounts) {
        const TestDib* src = &in->Dib(bits);
        // -1 is a marker of this loop and not a flag: it selects the grey engine, which is then
        // called with flags 0. The other values go to the built-in engine as they are.
        for (int flags : {0, 16, 32, -1}) {
            const std::string what = flags < 0 ? " grey engine" : " flags " + std::to_string(flags);
            // Capturing the shared_ptr by value also keeps Inputs, and with it the engines and
            // DIBs, alive for as long as the table holds this entry.
            calls.push_back({"Quantize " + Bits(bits) + what, [in, src, flags](CallWindow& w) {
                                 const POINT origin{1, 2};
                                 w.Open();
                                 HGLOBAL h = Quantize(flags < 0 ? in->greyEngine : in->builtinEngine, src->dib(),
                                                      flags < 0 ? 0 : flags, &origin);
                                 w.Close();
                                 return TakeDib(h);
                             }});
        }
    }
    calls.push_back({"CreateGrayscaleQEngine", [](CallWindow& w) {
                         w.Open();
                         HQENGINE engine = CreateGrayscaleQEngine();
                         w.Close();
                         CallResult result;
                         result.succeeded = engine != nullptr;
                         // The engine is released after the window has closed, so its deletion is
                         // not part of the measured call. The result carries success alone, since
                         // an engine is a handle without bytes to compare.
                         DeleteQuantizeEngine(engine);
                         return result;
                     }});
    // Held in a variable so that exhaustiveFailures can be set before the entry is copied into the
    // table.
    ExportCall builtin{"CreateQuantizeEngine built-in palette", [](CallWindow& w) {
                           w.Open();
                           HQENGINE engine = CreateQuantizeEngine(nullptr);
                           w.Close();
                           CallResult result;
                           result.succeeded = engine != nullptr;
                           DeleteQuantizeEngine(engine);
                           return result;
                       }};
    builtin.exhaustiveFailures = 64;   // thousands of cell allocations: the first 64, then a sample
    calls.push_back(builtin);
}

void AddDrawingCalls(std::vector<ExportCall>& calls, const std::shared_ptr<Inputs>& in)
{
    // The destination covers columns 1 to 19 and rows 1 to 7 of the 21 x 9 canvas, so a border of
    // one pixel must keep its pattern. With the clip, columns 1 to 14 and rows 2 to 7 remain to be
    // drawn.
    const RECT dst{1, 1, 19, 7}, clip{0, 2, 14, 8};
    const TestDib* sources[] = {&in->Dib(24), &in->mixed, &in->Dib(64), &in->Dib(8)};
    for (const TestDib* src : sources) {
        BITMAPINFOHEADER h;
        std::memcpy(&h, src->dib(), sizeof h);
        // Told apart by address, because the mixed DIB has 32 bits like any other and its header
        // would not give it a name of its own.
        const std::string what = src == &in->mixed ? "mixed alpha" : Bits(h.biBitCount);
        // A palette picture (8 bits by nearest neighbour) whose palette cannot be made is drawn
        // without one, the -1 standing (the README lists it).
        const bool palettePicture = h.biBitCount == 8;
        for (DWORD flags : {0u, 1u, 2u, 4u, 8u, 0x10001u}) {
            // Captured by value, since the rectangles, the flags and the loop variables are gone
            // by the time the entry runs. The name shows the flags in decimal, so 0x10001 appears
            // as 65537.
            calls.push_back({"OutputDIB " + what + " flags " + std::to_string(flags), [=](CallWindow& w) {
                                 auto canvas = NewCanvas();
                                 // Area average only reduces: onto 5 x 3 pixels of the 13 x 7 image.
                                 const RECT onto = flags == 4 ? RECT{3, 2, 7, 4} : dst;
                                 w.Open();
                                 const BOOL drawn = OutputDIB(canvas->dc(), src->dib(), &onto, &clip, flags, nullptr);
                                 w.Close();
                                 return TakeCanvas(drawn, *canvas);
                             },
                             palettePicture});
        }
        // The OR of the tiles: a failed tile among drawn ones is a success with its code.
        calls.push_back({"OutputDIB2 " + what,
                         [=](CallWindow& w) {
                             auto canvas = NewCanvas();
                             w.Open();
                             const BOOL drawn = OutputDIB2(canvas->dc(), src->dib(), &dst, &clip, 1, 5, nullptr);
                             w.Close();
                             return TakeCanvas(drawn, *canvas);
                         },
                         true});
        calls.push_back({"OutputDIB3 " + what + " masked",
                         [=](CallWindow& w) {
                             auto canvas = NewCanvas();
                             // The mask is made before the window and deleted after it, so that
                             // the failures tried on this entry are those of OutputDIB3 and not of
                             // the mask's construction.
                             HGLOBAL mask = CreateMaskHandle(in->maskImage.dib(), RGB(0, 0, 64), 40, FALSE, TRUE);
                             w.Open();
                             const BOOL drawn = OutputDIB3(canvas->dc(), src->dib(), &dst, nullptr, 1, 4, mask, nullptr);
                             w.Close();
                             DeleteMaskHandle(mask);
                             return TakeCanvas(drawn, *canvas);
                         },
                         true});
        // A copy that fails leaves the block without an image, the call 0 with the copy's code.
        calls.push_back({"SetMaskInfo " + what, [=](CallWindow& w) {
                             // Starts from a mask block without an image, so the copy of the image
                             // is made by SetMaskInfo, inside the window.
                             HGLOBAL mask = CreateMaskHandle(nullptr, 0, 0, FALSE, FALSE);
                             w.Open();
                             const BOOL set = SetMaskInfo(mask, src->dib(), RGB(9, 8, 7), 30, TRUE, TRUE);
                             w.Close();
                             CallResult result;
                             result.succeeded = set != FALSE;
                             DeleteMaskHandle(mask);
                             return result;
                         }});
        // A copy of the image that fails leaves the handle without an image and the copy's code.
        calls.push_back({"CreateMaskHandle " + what,
                         [=](CallWindow& w) {
                             w.Open();
                             HGLOBAL mask = CreateMaskHandle(src->dib(), RGB(0, 0, 64), 40, FALSE, TRUE);
                             w.Close();
                             CallResult result;
                             // Any handle counts as success, even one whose image could not be
                             // copied. The true at the end of the entry marks that a success may
                             // come with an error code.
                             result.succeeded = mask != nullptr;
                             DeleteMaskHandle(mask);
                             return result;
                         },
                         true});
        calls.push_back({"DrawBitmap " + what, [=](CallWindow& w) {
                             auto canvas = NewCanvas();
                             // 6 x 4 pixels, smaller than the 13 x 7 image, in the interior of the
                             // canvas.
                             const RECT small{2, 2, 7, 5};
                             w.Open();
                             const BOOL drawn = DrawBitmap(canvas->dc(), src->dib(), &small);
                             w.Close();
                             return TakeCanvas(drawn, *canvas);
                         },
                         palettePicture});
    }
}

// Paper of 14.1 x 10.6 mm, at 288 dpi a page of 161 x 121 pixels (141 x 288 / 254 = 159.9 -> 160,
// 106 x 288 / 254 = 120.2 -> 120, inclusive), which the minimum buffer takes in several bands, sent
// onto a stand-in printer: a memory DC holding a 48 x 36 24-bit DIB section.
PrinterInfo StandInInfo(HDC printer)
{
    // The braces zero the fields that are not set below. The paper is given in tenths of a
    // millimetre, so 141 is 14.1 mm.
    PrinterInfo info{};
    info.printerDC = printer;
    info.paperWidth = 141;
    info.paperHeight = 106;
    // The page fills the 48 x 36 canvas. The printable area keeps two pixels free on each side,
    // which leaves 44 x 32.
    info.physicalPage = RECT{0, 0, 47, 35};
    info.printableArea = RECT{2, 2, 45, 33};
    return info;
}

void AddPrintCalls(std::vector<ExportCall>& calls)
{
#if WX_HAVE_SOFTGDI
    // The software printer answers the escapes and capabilities a real one would.
    ExportCall info{"SetPrinterInfo", [](CallWindow& w) {
                        HDC printer = softgdi::CreatePrinterDC(softgdi::PrinterConfig{});
                        PrinterInfo record{};
                        w.Open();
                        const BOOL filled = SetPrinterInfo(printer, &record);
                        w.Close();
                        CallResult result;
                        result.succeeded = filled != FALSE;
                        record.printerDC = nullptr;   // a handle, not a result
                        // The record is added as raw bytes, so the handle has to be cleared first;
                        // its value may differ from run to run.
                        Append(result.bytes, record);
                        DeleteDC(printer);
                        return result;
                    }};
    // The entry depends on the software printer, which exists in the posix layer alone.
    info.posixOnly = true;
    calls.push_back(info);
#endif
    calls.push_back({"BeginPrint", [](CallWindow& w) {
                         Canvas24 printer(48, 36);
                         const PrinterInfo info = StandInInfo(printer.dc());
                         w.Open();
                         HPRINTCONTEXT job = BeginPrint(&info, DrawBand, nullptr, 288);
                         w.Close();
                         CallResult result;
                         result.succeeded = job != nullptr;
                         // The job is ended after the window, so the entry covers the making of
                         // the job and not its end. The printer canvas is declared first and so
                         // outlives the job.
                         EndPrint(job);
                         return result;
                     }});
    // Printed in bands of at most the minimum buffer, plain and dithered; a band whose dithering
    // fails goes at 24 bits, the dither's code standing.
    for (bool dithered : {false, true}) {
        calls.push_back({std::string("PrintPage ") + (dithered ? "dithered" : "plain"),
                         [dithered](CallWindow& w) {
                             Canvas24 printer(48, 36);
                             // White paper, so whatever the page does not cover reads as white in
                             // the result.
                             printer.Fill(0xFFFFFF);
                             const PrinterInfo info = StandInInfo(printer.dc());
                             HQENGINE engine = dithered ? CreateQuantizeEngine(nullptr) : nullptr;
                             HPRINTCONTEXT job = BeginPrint(&info, DrawBand, engine, 288);
                             // The smallest buffer forces the page into several bands, which makes
                             // PrintPage go round its band loop more than once. It is set before
                             // the window, as part of the preparation.
                             SetBufferSize(job, GetMinBufferSize());
                             w.Open();
                             // When the job could not be made, nothing is printed and the entry
                             // reports a failure.
                             const BOOL printed = job ? PrintPage(job, 0, nullptr) : FALSE;
                             w.Close();
                             // The job was given the engine, so it ends before the engine is
                             // deleted. The canvas is read last, when the job can no longer draw
                             // on it.
                             EndPrint(job);
                             DeleteQuantizeEngine(engine);
                             return TakeCanvas(printed, printer);
                         },
                         dithered});
    }
}

// ---- containers ----------------------------------------------------------------------------

struct ContainerDeleter {
    // Lets unique_ptr own a container handle. unique_ptr calls its deleter for non-null handles
    // only, so a failed creation needs no test of its own.
    void operator()(HIMAGECONTAINER container) const { DeleteImageContainer(container); }
};
using Container = std::unique_ptr<std::remove_pointer_t<HIMAGECONTAINER>, ContainerDeleter>;

int BytesPerPixelOf(int mode)
{
    // Sizes the buffers passed to and read back from the containers, so an entry that is too small
    // would lead to access past their end. Of the modes used here, 256 is the one that reaches the
    // default of 2 bytes.
    switch (mode) {
    case 0: case 1: return 3;
    case 2: case 4: return 4;
    case 8: case 16: return 6;
    case 32: case 64: return 8;
    case 128: return 1;
    default: return 2;
    }
}

// A 13 x 7 container in tiles of 5 x 3 (narrower than the image) with a budget of 2, holding
// seeded bytes, its last rows still resident and changed: calls then load, evict and write back.
Container SeededContainer(int mode, uint32_t seed)
{
    // 13 x 7 pixels in tiles of 5 x 3 make three tiles across (5, 5 and 3 wide) and three down (3,
    // 3 and 1 high), so partial tiles occur at both edges.
    const SIZE image{kWidth, kHeight}, tile{5, 3};
    Container container(CreateImageContainer(&image, &tile, 2, mode));
    if (!container) return container;
    // Rows follow one another without padding, unlike those of a DIB: mode 0 takes 13 * 7 * 3 =
    // 273 bytes.
    std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * size_t(BytesPerPixelOf(mode)));
    Seeded random(seed);
    for (uint8_t& byte : pixels) byte = uint8_t(random.Next());
    // A container that could not be filled is given up, so the caller gets either a complete one
    // or null.
    if (!WriteLines(container.get(), pixels.data(), 0, kHeight)) container.reset();
    return container;
}

// Every pixel of a container the call made, and the container deleted; failure for a null one.
CallResult TakeContainer(HIMAGECONTAINER handle)
{
    // Takes ownership at once, so the container is deleted on every way out of this function,
    // including a failed read.
    Container container(handle);
    CallResult result;
    if (!container) return result;
    result.succeeded = true;
    SIZE size{0, 0};
    GetImageSize(container.get(), &size);
    // The size and the colour mode come before the pixels, so that two containers of different
    // shape cannot give equal bytes just because their pixels agree.
    Append(result.bytes, size);
    Append(result.bytes, GetColorMode(container.get()));
    // Success also needs the pixels to be readable: a container that was made but cannot be read
    // turns the result into a failure. The returned rows are a buffer of their own and go back
    // through DeleteLines.
    if (void* rows = ReadLines(container.get(), 0, size.cy)) {
        const size_t bytes = size_t(size.cx) * size_t(size.cy) * size_t(BytesPerPixelOf(GetColorMode(container.get())));
        result.bytes.insert(result.bytes.end(), static_cast<uint8_t*>(rows), static_cast<uint8_t*>(rows) + bytes);
        DeleteLines(rows);
    } else {
        result.succeeded = false;
    }
    return result;
}

// A heap DIB of GetDibData or GetPicture, copied and freed.
CallResult TakeHeapDib(void* dib, void (*release)(void*))
{
    CallResult result;
    if (dib == nullptr) return result;
    result.succeeded = true;
    BITMAPINFOHEADER h;
    std::memcpy(&h, dib, sizeof h);
    result.stride = ((h.biBitCount * h.biWidth + 31) >> 3) & ~3;
    // Takes the pixels to start right after a 40-byte header, with no colour table between.
    // TakeDib, in contrast, works the offset out from the header.
    result.pixelOffset = 40;
    result.bitCount = h.biBitCount;
    result.height = h.biHeight;
    const auto* bytes = static_cast<const uint8_t*>(dib);
    result.bytes.assign(bytes, bytes + 40 + size_t(result.stride) * size_t(h.biHeight));
    // Released through the function that belongs to the call that made the DIB, and only after the
    // last byte has been copied.
    release(dib);
    return result;
}

// The pixels a container call changed in place, and its result.
CallResult TakeInPlace(BOOL done, const Container& container)
{
    // A null handle gives the failed result without touching a container, which is the starting
    // point here too.
    CallResult result = TakeContainer(nullptr);
    if (!container) return result;
    SIZE size{0, 0};
    GetImageSize(container.get(), &size);
    const size_t bytes = size_t(size.cx) * size_t(size.cy) * size_t(BytesPerPixelOf(GetColorMode(container.get())));
    // The container stays with the caller, so it is read and not deleted. Its pixels are taken
    // even when the call failed; success depends on the call's own result alone.
    if (void* rows = ReadLines(container.get(), 0, size.cy)) {
        result.bytes.assign(static_cast<uint8_t*>(rows), static_cast<uint8_t*>(rows) + bytes);
        DeleteLines(rows);
    }
    result.succeeded = done != FALSE;
    return result;
}

void AddContainerCalls(std::vector<ExportCall>& calls, const std::shared_ptr<Inputs>& in)
{
    for (int bits : {24, 32}) {
        const TestDib* src = &in->Dib(bits);
        calls.push_back({"DIBToImageContainer " + Bits(bits), [src](CallWindow& w) {
                             w.Open();
                             HIMAGECONTAINER c = DIBToImageContainer(src->dib(), 100);
                             w.Close();
                             return TakeContainer(c);
                         }});
    }
    const TestDib* grey = &in->grey;
    calls.push_back({"DIBToImageContainer grey", [grey](CallWindow& w) {
                         w.Open();
                         HIMAGECONTAINER c = DIBToImageContainer(grey->dib(), 0);
                         w.Close();
                         return TakeContainer(c);
                     }});
    const TestDib* dib24 = &in->Dib(24);
    calls.push_back({"ConvertToImageContainer 24-bit", [dib24](CallWindow& w) {
                         char dir[MAX_PATH], path[MAX_PATH];
                         GetTempPathA(MAX_PATH, dir);
                         // With 0 as its number, GetTempFileNameA picks an unused name and creates
                         // the file. CREATE_ALWAYS then opens that file and empties it.
                         GetTempFileNameA(dir, "WXF", 0, path);
                         HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                   FILE_ATTRIBUTE_NORMAL, nullptr);
                         DWORD done = 0;
                         // The file holds the packed DIB from its info header on, without a file
                         // header before it.
                         WriteFile(file, dib24->dib(), DWORD(dib24->size()), &done, nullptr);
                         // Writing leaves the file pointer at the end, so it goes back to the
                         // start before the handle is handed over.
                         SetFilePointer(file, 0, nullptr, FILE_BEGIN);
                         w.Open();
                         HIMAGECONTAINER c = ConvertToImageContainer(file, 0);
                         w.Close();
                         // The file was opened without sharing, so on Windows it cannot be deleted
                         // until the handle is closed. The container is read after that and has to
                         // manage without the file.
                         CloseHandle(file);
                         DeleteFileA(path);
                         return TakeContainer(c);
                     }});
    for (int mode : {0, 2, 32, 128}) {
        const std::string what = " mode " + std::to_string(mode);
        // One seed for each mode, so the calls on one mode all start from the same pixels.
        const uint32_t seed = 500 + uint32_t(mode);
        calls.push_back({"GetDibData" + what, [=](CallWindow& w) {
                             // Made anew in each run and before the window. The calls load and
                             // evict tiles, so a container shared between runs would not start
                             // from the same state.
                             Container c = SeededContainer(mode, seed);
                             w.Open();
                             void* dib = GetDibData(c.get(), nullptr);
                             w.Close();
                             return TakeHeapDib(dib, DeleteDibData);
                         }});
        calls.push_back({"GetDibHandle" + what, [=](CallWindow& w) {
                             Container c = SeededContainer(mode, seed);
                             w.Open();
                             HGLOBAL dib = GetDibHandle(c.get(), nullptr);
                             w.Close();
                             return TakeDib(dib);
                         }});
        // Enlarged (four-tap), at its size (nearest), at 3/4 (bilinear), below half (area).
        for (SIZE size : {SIZE{17, 9}, SIZE{kWidth, kHeight}, SIZE{10, 5}, SIZE{4, 3}}) {
            calls.push_back({"GetPicture" + what + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy),
                             [=](CallWindow& w) {
                                 Container c = SeededContainer(mode, seed);
                                 w.Open();
                                 void* dib = GetPicture(c.get(), &size, nullptr);
                                 w.Close();
                                 return TakeHeapDib(dib, DeletePicture);
                             }});
        }
        calls.push_back({"Clone" + what, [=](CallWindow& w) {
                             Container c = SeededContainer(mode, seed);
                             w.Open();
                             HIMAGECONTAINER copy = Clone(c.get(), nullptr);
                             w.Close();
                             return TakeContainer(copy);
                         }});
        for (int method : {0, 1, 2, 4}) {
            const std::string how = what + " method " + std::to_string(method);
            calls.push_back({"Draw" + how, [=](CallWindow& w) {
                                 Container c = SeededContainer(mode, seed);
                                 auto canvas = NewCanvas();
                                 // Method 4 gets 7 x 4 pixels, a reduction of the 13 x 7 image on
                                 // both axes. The other methods get 19 x 7, wider than the image
                                 // and just as high.
                                 const RECT dst = method == 4 ? RECT{2, 1, 8, 4} : RECT{1, 1, 19, 7};
                                 const RECT clip{0, 2, 14, 8};
                                 // Starts as null, so the test after the window tells whether the
                                 // call handed back a block. That block is freed but is not part
                                 // of the result, which shows the canvas alone.
                                 HGLOBAL out = nullptr;
                                 w.Open();
                                 const BOOL drawn = Draw(c.get(), canvas->dc(), &dst, &clip, method, nullptr, &out);
                                 w.Close();
                                 CallResult result = TakeCanvas(drawn, *canvas);
                                 if (out != nullptr) GlobalFree(out);
                                 return result;
                             }});
            calls.push_back({"ResizeImage" + how, [=](CallWindow& w) {
                                 Container c = SeededContainer(mode, seed);
                                 // Enlarges the width from 13 to 19 and reduces the height from 7
                                 // to 4. The result has its own tiling of 6 x 2, so source and
                                 // target tiles do not line up.
                                 const SIZE size{19, 4}, tile{6, 2};
                                 w.Open();
                                 HIMAGECONTAINER out = ResizeImage(c.get(), &size, method, &tile, 2, nullptr);
                                 w.Close();
                                 return TakeContainer(out);
                             }});
            calls.push_back({"GetOutputImage" + how, [=](CallWindow& w) {
                                 Container c = SeededContainer(mode, seed);
                                 // The extent is 26 x 14, twice the image on each axis. The part
                                 // runs to column 30, past the extent's last column, 25, so it
                                 // also has to be cut.
                                 const RECT extent{0, 0, 25, 13}, part{4, 3, 30, 9};
                                 w.Open();
                                 HIMAGECONTAINER out = GetOutputImage(c.get(), &extent, &part, method, nullptr, 1, nullptr);
                                 w.Close();
                                 return TakeContainer(out);
                             }});
        }
        for (int angle : {0, 9000, 3000}) {
            for (int method : {0, 1, 2}) {
                // Angles 0 and 9000 run with method 0 alone, while 3000 runs with all three, which
                // gives five entries for each mode.
                if (angle != 3000 && method != 0) continue;
                calls.push_back({"RotateImage" + what + " angle " + std::to_string(angle) + " method " +
                                     std::to_string(method),
                                 [=](CallWindow& w) {
                                     Container c = SeededContainer(mode, seed);
                                     // Tiles of 7 x 4 instead of the source's 5 x 3, so the
                                     // rotated container is tiled differently from the one it is
                                     // read from.
                                     const SIZE tile{7, 4};
                                     w.Open();
                                     HIMAGECONTAINER out = RotateImage(c.get(), angle, method, &tile, 2, nullptr);
                                     w.Close();
                                     return TakeContainer(out);
                                 }});
            }
        }
        calls.push_back({"CreateAlphaPlane" + what, [=](CallWindow& w) {
                             Container c = SeededContainer(mode, seed);
                             w.Open();
                             HIMAGECONTAINER out = CreateAlphaPlane(c.get(), nullptr, 0, nullptr);
                             w.Close();
                             return TakeContainer(out);
                         }});
        for (int direction : {0, 1}) {
            calls.push_back({"Mirroring" + what + " direction " + std::to_string(direction), [=](CallWindow& w) {
                                 Container c = SeededContainer(mode, seed);
                                 w.Open();
                                 const BOOL done = Mirroring(c.get(), direction, nullptr);
                                 w.Close();
                                 // The container is changed in place and still belongs to this
                                 // entry, so TakeInPlace reads it and c deletes it on return.
                                 return TakeInPlace(done, c);
                             }});
        }
    }
    for (int mode : {2, 32}) {
        calls.push_back({"SetAlphaChannel mode " + std::to_string(mode), [mode](CallWindow& w) {
                             Container target = SeededContainer(mode, 77);
                             // The alpha source has one channel of the target's depth: one byte
                             // per pixel (128) for mode 2 with 4 bytes, two bytes (256) for mode
                             // 32 with 8. The different seeds keep the two from holding the same
                             // bytes.
                             Container grey = SeededContainer(mode == 2 ? 128 : 256, 78);
                             w.Open();
                             const BOOL done = SetAlphaChannel(target.get(), grey.get(), nullptr);
                             w.Close();
                             return TakeInPlace(done, target);
                         }});
    }
}

void AddEffectCalls(std::vector<ExportCall>& calls, const std::shared_ptr<Inputs>& in)
{
    // Static, so that the lambdas below can use the rectangle, curves, gammas and table without
    // capturing them, and so that they still exist when the entries run after this function has
    // returned.
    static const RECT part{1, 1, 10, 5};
    static const ToneCurvePoint curve[] = {{0, 10}, {100, 140}, {255, 250}};
    // The same kind of curve as above, in the 14-bit range of 0 to 16383.
    static const ToneCurvePoint wideCurve[] = {{0, 500}, {8000, 9000}, {16383, 15000}};
    static const ToneCurvePoint levels[] = {{0, 0}, {128, 100}, {255, 255}};
    static const LinearSegment line{0, 20, 255, 230};
    static const double gammas[] = {1.5, 0.8, 2.2};
    static const std::vector<int> table = [] {
        // Long enough for an index of 8 bits as well as for any 16-bit word. The values fall from
        // 255 to 0 and start again every 256 entries: entry 300 is 255 - 44 = 211. The lambda is
        // called on the spot, so the table is filled once.
        std::vector<int> t(65536);
        for (int i = 0; i < 65536; ++i) t[size_t(i)] = 255 - (i & 255);
        return t;
    }();
    for (int bits : kBitCounts) {
        const TestDib* src = &in->Dib(bits);
        const std::string b = " " + Bits(bits);
        const bool wide = bits >= 48;
        // The points have to fit the depth of the channels, so 48 and 64 bits get the wide curve.
        // The lambda below captures the pointer, which stays valid because both curves are static.
        const ToneCurvePoint* points = wide ? wideCurve : curve;
        calls.push_back(DibCall("BlurFilter" + b, src, [](const void* d) { return BlurFilter(d, 3, &part, nullptr); }));
        calls.push_back(DibCall("SquareBlurFilter" + b, src, [](const void* d) { return SquareBlurFilter(d, 2, &part, nullptr); }));
        calls.push_back(DibCall("HighPassFilter" + b, src, [](const void* d) { return HighPassFilter(d, 2, &part, nullptr); }));
        calls.push_back(DibCall("CCHighPassFilter" + b, src, [](const void* d) { return CCHighPassFilter(d, 2, &part, nullptr); }));
        for (int kind : {0, 1}) {
            const std::string k = " blur kind " + std::to_string(kind);
            calls.push_back(DibCall("SoftEdgeFilter" + b + k, src, [kind](const void* d) {
                return SoftEdgeFilter(d, 2, kind, &part, nullptr);
            }));
            calls.push_back(DibCall("UnsharpMask" + b + k, src, [kind](const void* d) {
                return UnsharpMask(d, 2, 80, 3, kind, &part, nullptr);
            }));
        }
        calls.push_back(DibCall("QualifiedBlur" + b, src, [](const void* d) { return QualifiedBlur(d, 2, 40, &part, nullptr); }));
        calls.push_back(DibCall("QualifiedBlur2" + b, src, [](const void* d) {
            return QualifiedBlur2(d, 2, 40, 30, &part, nullptr);
        }));
        calls.push_back(DibCall("MosaicFilter" + b, src, [](const void* d) { return MosaicFilter(d, 3, &part, nullptr); }));
        calls.push_back(DibCall("Diffusion" + b, src, [](const void* d) { return Diffusion(d, 1, &part, nullptr); }));
        calls.push_back(DibCall("ControlBrightnessContrastLevel" + b, src,
                                [](const void* d) { return ControlBrightnessContrastLevel(d, 20, 30, &part, nullptr); }));
        for (int model : {0, 1})
            calls.push_back(DibCall("ControlHLS" + b + " model " + std::to_string(model), src, [model](const void* d) {
                return ControlHLS(d, model, 300, 10, 20, &part, nullptr);
            }));
        calls.push_back(DibCall("MonoToneFilter" + b, src, [](const void* d) { return MonoToneFilter(d, 1200, 80, &part, nullptr); }));
        calls.push_back(DibCall("ControlColorBalance" + b, src,
                                [](const void* d) { return ControlColorBalance(d, 10, -20, 30, &part, nullptr); }));
        calls.push_back(DibCall("ControlRGBTone" + b, src, [points](const void* d) {
            return ControlRGBTone(d, points, points, points, 3, 3, 3, &part, nullptr);
        }));
        calls.push_back(DibCall("ControlRGBTone2" + b, src, [](const void* d) {
            return ControlRGBTone2(d, table.data(), table.data(), table.data(), &part, nullptr);
        }));
        calls.push_back(DibCall("ControlRGBLinear" + b, src,
                                [](const void* d) { return ControlRGBLinear(d, &line, &line, &line, &part, nullptr); }));
        calls.push_back(DibCall("GammaCorrect" + b, src, [](const void* d) { return GammaCorrect(d, gammas, 3, &part, nullptr); }));
        calls.push_back(DibCall("ControlKLevel" + b, src, [](const void* d) { return ControlKLevel(d, levels, 3, &part, nullptr); }));
        calls.push_back(DibCall("ReverseImageColor" + b, src, [](const void* d) { return ReverseImageColor(d, &part, nullptr); }));
        calls.push_back(InPlaceCall("GammaCorrectDirect" + b, src, [](void* d) { return GammaCorrectDirect(d, gammas, 3) != FALSE; }));
        calls.push_back({"GetHistogram" + b, [src](CallWindow& w) {
                             // Null at the start, so a channel the call does not deliver is
                             // skipped by TakeBlocks. The others are joined in the fixed order of
                             // the list below.
                             HGLOBAL l = nullptr, blue = nullptr, g = nullptr, r = nullptr, a = nullptr;
                             w.Open();
                             const BOOL got = GetHistogram(src->dib(), &l, &blue, &g, &r, &a);
                             w.Close();
                             CallResult result;
                             result.succeeded = got != FALSE;
                             TakeBlocks(result, {l, blue, g, r, a});
                             return result;
                         }});
        calls.push_back(DibCall("CombineAlphaChannel" + b, src,
                                [in](const void* d) { return CombineAlphaChannel(d, in->grey.dib(), 3); }));
        if (bits == 32 || bits == 64) {
            calls.push_back(DibCall("GetRemoveAlphaChannel" + b, src,
                                    [](const void* d) { return GetRemoveAlphaChannel(d, RGB(10, 200, 30), &part); }));
            calls.push_back(InPlaceCall("RemoveAlphaChannel" + b, src, [](void* d) {
                RemoveAlphaChannel(d, RGB(10, 200, 30));
                // Success is judged by the error code here. The code is read before InPlaceCall
                // closes the window, straight after the call it belongs to.
                return GetWXErrorCode() == 0;
            }));
        }
        if (bits >= 24) {
            // 24 and 48 bits are blended with a DIB of their own depth, 32 and 64 bits with the
            // 24-bit one. For 24 and 48 that is the source itself; this works because InPlaceCall
            // changes a copy and leaves the other image as it was.
            const TestDib* other = &in->Dib(bits == 24 || bits == 48 ? bits : 24);
            calls.push_back(InPlaceCall("BlendDib" + b, src, [in, other](void* d) {
                return BlendDib(d, other->dib(), in->grey.dib(), 0, nullptr) != FALSE;
            }));
        }
        calls.push_back({"GetRotateDibSize" + b, [src](CallWindow& w) {
                             SIZE size{};
                             w.Open();
                             const BOOL got = GetRotateDibSize(src->dib(), 3000, &size);
                             w.Close();
                             CallResult result;
                             result.succeeded = got != FALSE;
                             // The call fills in a size and makes no DIB. When it fails, the size
                             // may still be the zeros it started with, and succeeded tells the two
                             // cases apart.
                             Append(result.bytes, size);
                             return result;
                         }});
        for (int angle : {9000, 3000})
            for (int method : {0, 1, 2})
                calls.push_back(DibCall("RotateDib" + b + " angle " + std::to_string(angle) + " method " + std::to_string(method),
                                        src, [angle, method](const void* d) { return RotateDib(d, angle, method, nullptr, nullptr); }));
        calls.push_back(InPlaceCall("MirroringDib" + b, src, [](void* d) { return MirroringDib(d, 1, nullptr) != FALSE; }));
        calls.push_back(DibCall("MirroringDib2" + b, src, [](const void* d) { return MirroringDib2(d, 0, &part, nullptr); }));
        calls.push_back(DibCall("PasteImage" + b, src, [](const void* d) {
            // Larger than the 13 x 7 image on both axes, so some of the canvas is left for the
            // call to fill.
            const SIZE canvas{20, 10};
            return PasteImage(d, &canvas, 4, nullptr);
        }));
    }
    const TestDib* grey = &in->grey;
    calls.push_back(DibCall("ReverseGrayscale", grey, [](const void* d) { return ReverseGrayscale(d, &part, nullptr); }));
    calls.push_back(DibCall("BlurGrayscale", grey, [](const void* d) { return BlurGrayscale(d, 3, &part, nullptr); }));
    for (int method : {0, 1, 2})
        calls.push_back(DibCall("RotateGrayscale method " + std::to_string(method), grey, [method](const void* d) {
            return RotateGrayscale(d, 3000, method, RGB(7, 7, 7), nullptr, nullptr);
        }));
    calls.push_back({"GetToneCurve", [](CallWindow& w) {
                         w.Open();
                         HGLOBAL table8 = GetToneCurve(curve, 3);
                         w.Close();
                         CallResult result;
                         result.succeeded = table8 != nullptr;
                         // Adds the curve's block to the bytes and frees it. A null handle is
                         // skipped, so a failed call needs no branch here.
                         TakeBlocks(result, {table8});
                         return result;
                     }});
}

// Containers: made, filled row by row and read back in every colour mode, re-tiled and re-budgeted;
// each call deletes its container (and with it the swap file).
void AddContainerAccessCalls(std::vector<ExportCall>& calls)
{
    // The nine modes that BytesPerPixelOf names, and 256, which takes its default.
    constexpr int kModes[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
    for (int mode : kModes) {
        calls.push_back({"WriteLines and ReadLines, mode " + std::to_string(mode), [mode](CallWindow& w) {
                             // 23 x 17 pixels in tiles of 8 x 5 make three tiles across, the last
                             // 7 wide, and four down, the last 2 high.
                             const SIZE image{23, 17}, tile{8, 5};
                             const int bytesPerPixel = BytesPerPixelOf(mode);
                             std::vector<uint8_t> rows(size_t(23) * 17 * size_t(bytesPerPixel));
                             Seeded random(uint32_t(mode) + 5);
                             for (uint8_t& byte : rows) byte = uint8_t(random.Next());
                             const RECT piece{3, 2, 19, 12};
                             w.Open();
                             HIMAGECONTAINER container = CreateImageContainer(&image, &tile, 2, mode);
                             // A chain in which each step runs only if the one before it gave
                             // something. A tile at its end therefore means that creating,
                             // writing, reading lines and reading a tile all worked, and an error
                             // code is not overwritten by a later step.
                             const bool written = container && WriteLines(container, rows.data(), 0, 17);
                             void* back = written ? ReadLines(container, 1, 15) : nullptr;
                             void* tilePixels = back ? ReadTile(container, &piece) : nullptr;
                             w.Close();
                             CallResult result;
                             result.succeeded = tilePixels != nullptr;
                             // The bytes are the 15 rows from row 1 on, 23 pixels each without
                             // padding. The tile's pixels count towards success but are not added.
                             if (back) result.bytes.assign(static_cast<uint8_t*>(back),
                                                           static_cast<uint8_t*>(back) + size_t(15) * 23 * size_t(bytesPerPixel));
                             DeleteLines(back);
                             DeleteTile(tilePixels);
                             DeleteImageContainer(container);
                             return result;
                         }});
    }
    calls.push_back({"ChangeTileSize, ChangeBufferSize and DeactivateImageContainer", [](CallWindow& w) {
                         // Tiles of 16 x 16 make 3 x 2 over 40 x 30 pixels, and tiles of 7 x 9
                         // make 6 x 4. The new borders fall inside the old tiles, so their
                         // contents have to be divided again.
                         const SIZE image{40, 30}, tile{16, 16}, other{7, 9};
                         std::vector<uint8_t> rows(size_t(40) * 30 * 3, 0x5A);
                         w.Open();
                         HIMAGECONTAINER container = CreateImageContainer(&image, &tile, 1, 0);
                         bool ok = container && WriteLines(container, rows.data(), 0, 30) &&
                                   ChangeTileSize(container, &other) && ChangeBufferSize(container, 4000) != 0;
                         if (ok) {
                             DeactivateImageContainer(container);
                             // The deactivation is judged by its error code, which has to be read
                             // before another export sets its own.
                             ok = GetWXErrorCode() == 0;
                         }
                         w.Close();
                         CallResult result;
                         result.succeeded = ok;
                         DeleteImageContainer(container);
                         return result;
                     }});
    calls.push_back({"WriteTile, ReadTile, GetImageSize and GetColorMode, mode 32", [](CallWindow& w) {
                         const SIZE image{23, 17}, tile{8, 5};
                         const RECT piece{3, 2, 19, 12};
                         // The piece is inclusive, 17 x 11 pixels, with 8 bytes per pixel in mode
                         // 32: 1496 bytes. ReadTile is given the same piece, so its buffer is
                         // copied with this length as well.
                         std::vector<uint8_t> pixels(size_t(17) * 11 * 8);
                         Seeded random(41);
                         for (uint8_t& byte : pixels) byte = uint8_t(random.Next());
                         w.Open();
                         HIMAGECONTAINER container = CreateImageContainer(&image, &tile, 1, 32);
                         const bool written = container && WriteTile(container, pixels.data(), &piece);
                         void* back = written ? ReadTile(container, &piece) : nullptr;
                         w.Close();
                         CallResult result;
                         result.succeeded = back != nullptr;
                         if (back) result.bytes.assign(static_cast<uint8_t*>(back), static_cast<uint8_t*>(back) + pixels.size());
                         SIZE size{};
                         // Asked after the window has closed, so both queries add to the bytes but
                         // are not among the calls whose steps can be made to fail.
                         if (container && GetImageSize(container, &size)) Append(result.bytes, size);
                         if (container) Append(result.bytes, GetColorMode(container));
                         DeleteTile(back);
                         DeleteImageContainer(container);
                         return result;
                     }});
    calls.push_back({"CreateCoordConverter, SetCoordData and the conversions", [](CallWindow& w) {
                         const SIZE logical{1000, 500};
                         // Inclusive, the device area is 400 x 200 pixels, two fifths of the
                         // logical 1000 x 500 on either axis, and its origin is off zero.
                         // Positions are affected by that origin as well as by the scale.
                         const RECT device{10, 20, 409, 219};
                         w.Open();
                         HCOORDCONVERTER converter = CreateCoordConverter();
                         // The data is set inside the window; the conversions come after it and
                         // just fill the bytes.
                         const bool set = converter && SetCoordData(converter, &logical, &device);
                         w.Close();
                         CallResult result;
                         result.succeeded = set;
                         if (set) {   // every conversion, for the corpus
                             const POINT p{333, 250};
                             const RECT r{-7, 3, 998, 499};
                             const SIZE z{41, 17};
                             Append(result.bytes, LogicalToDevice(converter, &p));
                             Append(result.bytes, LogicalRectToDeviceRect(converter, &r));
                             Append(result.bytes, LogicalSizeToDeviceSize(converter, &z));
                             // Negative values, zero and values far outside the area take part
                             // too, so the bytes also record how the conversions round below zero
                             // and beyond the edges.
                             for (int v : {-1000, -1, 0, 1, 333, 999, 123456})
                                 Append(result.bytes, std::array<int, 4>{LogicalToDeviceX(converter, v), LogicalToDeviceY(converter, v),
                                                                         LogicalToDeviceDX(converter, v), LogicalToDeviceDY(converter, v)});
                             Append(result.bytes, DeviceToLogical(converter, &p));
                             Append(result.bytes, DeviceRectToLogicalRect(converter, &r));
                             Append(result.bytes, DeviceSizeToLogicalSize(converter, &z));
                             for (int v : {-1000, -1, 0, 1, 100, 409, 123456})
                                 Append(result.bytes, std::array<int, 4>{DeviceToLogicalX(converter, v), DeviceToLogicalY(converter, v),
                                                                         DeviceToLogicalDX(converter, v), DeviceToLogicalDY(converter, v)});
                         }
                         // Comes after the last conversion, since all of them read the converter's
                         // data.
                         DeleteCoordConverter(converter);
                         return result;
                     }});
}

}  // namespace

// Builds the table on the first call and returns a reference to the same one afterwards, so
// pointers and references to its entries stay valid.
const std::vector<ExportCall>& ExportCalls()
{
    // Never destroyed: its inputs hold engines kept for the process's life, which the leak check
    // at exit would otherwise find unreachable once static destructors had run.
    static const std::vector<ExportCall>& calls = *new std::vector<ExportCall>([] {
        auto in = std::make_shared<Inputs>();
        // Filled before the Add functions run. They take addresses of elements, and a later
        // push_back could move those elements. The loop follows kBitCounts, as Inputs::Dib
        // expects, and each bit count gets a seed of its own.
        for (size_t i = 0; i < std::size(kBitCounts); ++i) in->dibs.push_back(SeededDib(kBitCounts[i], 1000 + i));
        std::vector<ExportCall> table;
        AddDibCalls(table, in);
        AddQuantizeCalls(table, in);
        AddDrawingCalls(table, in);
        AddPrintCalls(table);
        AddEffectCalls(table, in);
        AddContainerAccessCalls(table);
        AddContainerCalls(table, in);
        return table;
    }());
    return calls;
}
