// fuzz_driver.cpp: the decoder, the harness's own handles and the checks around each call.
#include "fuzz_driver.h"

#include <dirent.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/win32api.h"

// Allocations past 32 MiB fail as they would in a full address space (code -1), rather
// than the sanitizer stopping the run; a caller asking for such an image is not a finding.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1:max_allocation_size_mb=32";
}

namespace fuzz {

namespace {

// ---- reporting

void ReportToStderr(const std::string& message)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", message.c_str());
    std::abort();
}

Reporter reporter = ReportToStderr;

// ---- the process's fixtures: a temporary directory of our own and the engines

std::string& TempDir()
{
    static std::string dir;
    return dir;
}

int TempFiles()
{
    int count = 0;
    if (DIR* listing = opendir(TempDir().c_str())) {
        while (const dirent* entry = readdir(listing)) count += entry->d_name[0] != '.';
        closedir(listing);
    }
    return count;
}

struct Engines {
    HQENGINE builtin = nullptr, grey = nullptr, device = nullptr;
};

Engines& SharedEngines()
{
    static Engines engines;
    return engines;
}

// Made once before the first input, so that no count includes them.
bool Init()
{
    char pattern[] = "/tmp/wendax-fuzz-XXXXXX";
    if (mkdtemp(pattern) != nullptr) {
        TempDir() = pattern;
        setenv("TMPDIR", pattern, 1);   // containers' swap files go there and are counted there
        std::atexit([] { rmdir(TempDir().c_str()); });
    }
    Engines& engines = SharedEngines();
    engines.builtin = CreateQuantizeEngine(nullptr);
    engines.grey = CreateGrayscaleQEngine();
    if (HDC screen = softgdi::CreateScreenDC(4, 4, 8)) {
        engines.device = CreateQuantizeEngine(screen);
        DeleteDC(screen);
    }
    return true;
}

struct Counts {
    long blocks, files, objects, dcs;
    int tempFiles;
    bool operator==(const Counts&) const = default;
};

Counts Take()
{
    return {softgdi::LiveGlobalBlocks(), softgdi::LiveFileHandles(), softgdi::LiveGdiObjects(),
            softgdi::LiveDeviceContexts(), TempFiles()};
}

// ---- callbacks

int progressLeft = 0;   // calls the cancelling callback lets through

BOOL WXAPI GoOn(int, int) { return TRUE; }
BOOL WXAPI CancelLater(int, int) { return --progressLeft > 0; }

int bandsLeft = 0;   // bands the stopping band callback lets through

BOOL WXAPI DrawBand(HDC dc, const RECT* page, const RECT* band, LPARAM)
{
    SetPixel(dc, band->left, band->top, RGB(10, 20, 30));
    SetPixel(dc, page->right / 2, page->bottom / 2, RGB(200, 100, 0));
    return --bandsLeft != 0;
}

// ---- decoding

// Values that sit on an edge somewhere: sizes, powers of two and their neighbours, angles in
// hundredths of a degree, the 14-bit and 16-bit limits, and the ends of int.
constexpr int32_t kExtremes[] = {
    0, 1, -1, 2, -2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 127, 128, 255, 256, 257, 1000, 1023, 1024,
    4095, 4096, 8191, 8192, 9000, 16383, 16384, 18000, 27000, 32767, 32768, -32768, -32769, 35999, 36000, 36001,
    -36000, -9000, 46340, 46341, 65535, 65536, 65537, 0x00FFFFFF, 0x01000000, 0x10000000, 0x20000000,
    0x3FFFFFFF, 0x40000000, 0x40000001, 0x7FFFFFFE, INT32_MAX, INT32_MIN, INT32_MIN + 1, -65536, -1000, 100, -100,
};

uint32_t NextSeed(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

}  // namespace

void SetReporter(Reporter r) { reporter = r ? r : ReportToStderr; }
void Report(const std::string& message) { reporter(message); }

uint16_t Selector(const char* name)
{
    uint32_t hash = 2166136261u;   // FNV-1a
    for (const char* c = name; *c; ++c) hash = (hash ^ uint8_t(*c)) * 16777619u;
    return uint16_t(hash ^ (hash >> 16));
}

namespace {

// The rows a header describes, of any bit count, as the maker of packed DIBs counts them (0 for a
// width below 1), held under 2^62.
uint64_t PixelBytes(const BITMAPINFOHEADER& h)
{
    if (h.biWidth < 1) return 0;
    const uint64_t stride = ((uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) >> 3) & ~uint64_t(3);
    const uint64_t rows = h.biHeight < 0 ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
    return rows != 0 && stride > UINT64_MAX / 4 / rows ? UINT64_MAX / 4 : stride * rows;
}

}  // namespace

uint64_t Described(const BITMAPINFOHEADER& h, bool asStored)
{
    uint64_t bytes = h.biSize;
    // A packed DIB starts with a whole BITMAPINFOHEADER whatever its biSize says; a short one
    // describes nothing behind it.
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return sizeof(BITMAPINFOHEADER);
    bytes += h.biClrUsed != 0 ? uint64_t(h.biClrUsed) * 4
             : h.biBitCount == 1 ? 8 : h.biBitCount == 4 ? 64 : h.biBitCount == 8 ? 1024 : 0;
    if (asStored && h.biCompression == 3) bytes += 12;   // BI_BITFIELDS: three masks
    if (h.biWidth > 0) {
        uint64_t pixels = PixelBytes(h);
        if (asStored && h.biCompression != 0 && pixels < h.biSizeImage) pixels = h.biSizeImage;
        bytes += pixels;
    }
    return bytes;
}

namespace {

// What the library's DIB model refuses as too large (more than 2^31 - 1 pixel bytes, or a whole
// DIB past 2^32 - 1): no 32-bit caller can back such a header with a block of its size. The whole
// is the model's (the rows' bytes), not as stored: the library never reads biSizeImage, so a
// compressed header whose biSizeImage alone runs past 2^32 is not one it can refuse.
bool PastTheModel(const BITMAPINFOHEADER& h)
{
    if (h.biSize < sizeof(BITMAPINFOHEADER)) return false;
    if (h.biWidth > 0 && h.biHeight != 0) {
        const uint64_t stride = ((uint64_t(h.biBitCount) * uint64_t(h.biWidth) + 31) >> 3) & ~uint64_t(3);
        const uint64_t rows = h.biHeight < 0 ? uint64_t(-int64_t(h.biHeight)) : uint64_t(h.biHeight);
        if (stride > 0x7FFFFFFF || stride * rows > 0x7FFFFFFF) return true;
    }
    return Described(h, false) > UINT32_MAX;
}

}  // namespace

// ---- Args: values

Args::~Args() { FreeAll(); }

uint8_t Args::Byte() { return at_ < size_ ? data_[at_++] : 0; }

uint32_t Args::Raw32()
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= uint32_t(Byte()) << (8 * i);
    return value;
}

int32_t Args::Int()
{
    const uint8_t tag = Byte();
    if (tag < 0x80) return int32_t(tag) - 16;
    if (tag < 0xF0) return kExtremes[(tag - 0x80) % std::size(kExtremes)];
    return int32_t(Raw32());
}

int32_t Args::Between(int32_t lo, int32_t hi)
{
    const int64_t span = int64_t(hi) - lo + 1;
    const int64_t value = Int();
    return int32_t(lo + ((value % span) + span) % span);
}

double Args::Double()
{
    const uint8_t tag = Byte();
    if (tag < 0x80) return (int(tag) - 32) / 8.0;
    switch (tag % 12) {
    case 0: return std::numeric_limits<double>::quiet_NaN();
    case 1: return std::numeric_limits<double>::infinity();
    case 2: return -std::numeric_limits<double>::infinity();
    case 3: return DBL_MAX;
    case 4: return -DBL_MAX;
    case 5: return DBL_MIN;
    case 6: return std::numeric_limits<double>::denorm_min();
    case 7: return -0.0;
    case 8: return 1e-300;
    case 9: return 1e300;
    default: {
        uint64_t bits = Raw32();
        bits |= uint64_t(Raw32()) << 32;
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    }
}

// ---- Args: memory

void Args::Fill(uint8_t* bytes, size_t count, uint8_t mode, uint32_t seed)
{
    switch (mode & 3) {
    case 0:
        for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(NextSeed(seed));
        break;
    case 1: std::memset(bytes, 0, count); break;
    case 2: std::memset(bytes, 0xFF, count); break;
    default:   // the seed's four bytes over and over: one colour, one alpha
        for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(seed >> (8 * (i & 3)));
        break;
    }
}

uint8_t* Args::NewBlock(size_t bytes, bool inPlace)
{
    // Exactly `bytes`: the sanitizer marks the byte after the block.
    Block block{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]), bytes, inPlace, {}};
    if (!block.bytes) return nullptr;
    uint8_t* data = block.bytes.get();
    blocks_.push_back(std::move(block));
    return data;
}

Args::RawHeader Args::Header()
{
    RawHeader header;
    for (uint8_t& byte : header.bytes) byte = Byte();
    std::memcpy(&header.fields, header.bytes, sizeof header.fields);
    header.mode = Byte();
    header.seed = Raw32();
    return header;
}

void* Args::Dib(bool inPlace)
{
    const auto [raw, header, mode, seed] = Header();
    const uint64_t described = Described(header);
    // A block as large as the header describes. A description past the library's 32-bit model
    // gets what fits the cap (the library must refuse it unread); one inside the model that is
    // larger than the cap is no input of ours.
    if (described > kMaxBlockBytes && !PastTheModel(header)) {
        rejected = true;
        return nullptr;
    }
    const size_t bytes = size_t(described < kMaxBlockBytes ? described : kMaxBlockBytes);
    uint8_t* block = NewBlock(bytes, inPlace);
    if (block == nullptr) {
        rejected = true;
        return nullptr;
    }
    Fill(block, bytes, mode, seed);
    std::memcpy(block, raw, bytes < sizeof raw ? bytes : sizeof raw);
    if ((mode & 4) && header.biSize >= sizeof header) {   // a table of greys, each once (no fill makes one)
        const uint64_t table = uint64_t(header.biSize) + 4 * uint64_t(header.biClrUsed ? header.biClrUsed : 256);
        for (uint64_t i = 0, at = header.biSize; at + 4 <= bytes && at + 4 <= table && i < 256; ++i, at += 4) {
            const uint8_t grey = uint8_t(i ^ seed);
            block[at] = block[at + 1] = block[at + 2] = grey;
            block[at + 3] = 0;
        }
    }
    return block;
}

void* Args::Buffer(size_t bytes, bool inPlace)
{
    if (bytes > kMaxBlockBytes) {
        rejected = true;
        return nullptr;
    }
    const uint8_t mode = Byte();
    const uint32_t seed = Raw32();
    uint8_t* block = NewBlock(bytes, inPlace);
    if (block == nullptr) {
        rejected = true;
        return nullptr;
    }
    Fill(block, bytes, mode, seed);
    return block;
}

const RECT* Args::RequiredRect()
{
    RECT rect;
    rect.left = Int();
    rect.top = Int();
    rect.right = Int();
    rect.bottom = Int();
    RECT* kept = Array<RECT>(1);
    if (kept != nullptr) *kept = rect;
    return kept;
}

const RECT* Args::Rect() { return Byte() % 4 == 0 ? nullptr : RequiredRect(); }

const SIZE* Args::RequiredSize()
{
    SIZE size;
    size.cx = Int();
    size.cy = Int();
    SIZE* kept = Array<SIZE>(1);
    if (kept != nullptr) *kept = size;
    return kept;
}

const SIZE* Args::Size() { return Byte() % 8 == 0 ? nullptr : RequiredSize(); }

ProgressCallback Args::Progress()
{
    const uint8_t tag = Byte();
    switch (tag % 4) {
    case 0: return nullptr;
    case 1:
    case 2: return GoOn;
    default: progressLeft = 1 + Byte() % 64; return CancelLater;
    }
}

// ---- Args: handles

HDC Args::Device()
{
    const uint8_t tag = Byte();
    HDC dc = nullptr;
    switch (tag % 8) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<HDC>(~uintptr_t(0));
    case 2: return reinterpret_cast<HDC>(uintptr_t(0x5A5A5A5A));   // no device of this GDI
    case 3:
    case 4: {   // a memory DC holding a DIB section
        static constexpr int kBits[] = {1, 4, 8, 16, 24, 32};
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD colours[256];
        } info{};
        info.h.biSize = sizeof info.h;
        info.h.biWidth = Between(1, 48);
        info.h.biHeight = Between(1, 48);
        info.h.biPlanes = 1;
        info.h.biBitCount = WORD(kBits[Byte() % std::size(kBits)]);
        for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{BYTE(i), BYTE(255 - i), BYTE(i * 7), 0};
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
        dc = CreateCompatibleDC(nullptr);
        if (dc && bitmap) {
            SelectObject(dc, bitmap);   // the stock bitmap is not the harness's to free
            bitmaps_.push_back(bitmap);
        } else if (bitmap) {
            DeleteObject(bitmap);
        }
        break;
    }
    case 5: {
        static constexpr int kBits[] = {8, 16, 24, 32};
        const int width = Between(1, 64), height = Between(1, 64);
        dc = softgdi::CreateScreenDC(width, height, kBits[Byte() % std::size(kBits)]);
        break;
    }
    case 6: {
        softgdi::PrinterConfig config;
        config.pageWidth = Between(1, 200);
        config.pageHeight = Between(1, 200);
        config.offsetX = Between(-8, 40);
        config.offsetY = Between(-8, 40);
        config.horzRes = Between(0, 200);
        config.vertRes = Between(0, 200);
        config.dpiX = Between(0, 1200);
        config.dpiY = Between(0, 1200);
        config.physPageSizeResult = Between(-5, 1);
        config.printingOffsetResult = Between(-5, 1);
        dc = softgdi::CreatePrinterDC(config);
        break;
    }
    default: dc = CreateCompatibleDC(nullptr); break;   // the 1 x 1 monochrome stock bitmap
    }
    if (dc) devices_.push_back(dc);
    return dc;
}

HQENGINE Args::Engine()
{
    const Engines& engines = SharedEngines();
    switch (Byte() % 5) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<HQENGINE>(~uintptr_t(0));
    case 2: return engines.builtin;
    case 3: return engines.grey;
    default: return engines.device;
    }
}

HIMAGECONTAINER Args::Container(int* width, int* height, int* bytesPerPixel)
{
    static constexpr int kModes[] = {0, 1, 2, 4, 8, 16, 32, 64, 128, 256};
    static constexpr int kBytes[] = {3, 3, 4, 4, 6, 6, 8, 8, 1, 2};
    if (width) *width = 0;
    if (height) *height = 0;
    if (bytesPerPixel) *bytesPerPixel = 0;
    const uint8_t tag = Byte();
    if (tag % 8 == 0) return nullptr;
    if (tag % 8 == 1) return reinterpret_cast<HIMAGECONTAINER>(~uintptr_t(0));
    const SIZE image{Between(1, 40), Between(1, 40)};
    const SIZE tile{Between(1, 24), Between(1, 24)};
    const int buffers = Between(-1, 5);
    const size_t mode = Byte() % std::size(kModes);
    HIMAGECONTAINER container = CreateImageContainer(&image, &tile, buffers, kModes[mode]);
    if (container == nullptr) return nullptr;
    containers_.push_back(container);
    if (tag & 0x10) {   // written once, so that reads come from the file
        const size_t bytes = size_t(image.cx) * size_t(image.cy) * size_t(kBytes[mode]);
        if (const void* rows = Buffer(bytes)) WriteLines(container, rows, 0, image.cy);
    }
    if (width) *width = image.cx;
    if (height) *height = image.cy;
    if (bytesPerPixel) *bytesPerPixel = kBytes[mode];
    return container;
}

HCOORDCONVERTER Args::Converter()
{
    HCOORDCONVERTER converter = CreateCoordConverter();
    if (converter == nullptr) {
        rejected = true;
        return nullptr;
    }
    converters_.push_back(converter);
    const SIZE* logical = RequiredSize();
    const RECT* device = RequiredRect();
    if (logical && device) SetCoordData(converter, logical, device);
    return converter;
}

HGLOBAL Args::Mask()
{
    switch (Byte() % 4) {
    case 0: return nullptr;
    case 1: return reinterpret_cast<HGLOBAL>(uintptr_t(0x5A5A5A5A));   // no block
    case 2: {   // a block smaller than a mask record
        HGLOBAL small = GlobalAlloc(GHND, 4);
        if (small) masks_.push_back(small);
        return small;
    }
    default: {
        const void* image = Byte() & 1 ? Dib() : nullptr;
        const COLORREF colour = Raw32();
        const int level = Int();
        const BOOL invert = Bool(), copy = Bool();
        HGLOBAL mask = CreateMaskHandle(image, colour, level, invert, copy);
        if (mask) masks_.push_back(mask);
        return mask;
    }
    }
}

HPRINTCONTEXT Args::PrintContext()
{
    const uint8_t tag = Byte();
    if (tag % 4 == 0) return nullptr;
    if (tag % 4 == 1) return reinterpret_cast<HPRINTCONTEXT>(~uintptr_t(0));
    softgdi::PrinterConfig config;
    config.pageWidth = Between(1, 160);
    config.pageHeight = Between(1, 160);
    config.offsetX = Between(0, 20);
    config.offsetY = Between(0, 20);
    config.horzRes = Between(1, 160);
    config.vertRes = Between(1, 160);
    config.dpiX = config.dpiY = 300;
    HDC printer = softgdi::CreatePrinterDC(config);
    if (printer == nullptr) return nullptr;
    devices_.push_back(printer);
    PrinterInfo info{};
    SetPrinterInfo(printer, &info);
    bandsLeft = Byte() % 8 == 0 ? 1 + Byte() % 4 : -1;
    HPRINTCONTEXT context = BeginPrint(&info, DrawBand, Engine(), Between(72, 600));
    if (context == nullptr) return nullptr;
    contexts_.push_back(context);
    SetBufferSize(context, Raw32());
    return context;
}

HANDLE Args::File()
{
    const uint8_t tag = Byte();
    if (tag % 4 == 0) return nullptr;
    if (tag % 4 == 1) return INVALID_HANDLE_VALUE;
    if (tag % 4 == 2) return reinterpret_cast<HANDLE>(uintptr_t(0x5A5A5A5A));   // no file of this layer
    const auto [raw, header, mode, seed] = Header();
    const uint8_t cut = Byte();   // bytes missing at the end: the file may end before its last row
    const uint64_t described = PixelBytes(header);
    size_t bytes = size_t(described < kMaxBlockBytes ? described : kMaxBlockBytes);
    bytes -= bytes < cut ? bytes : cut;
    std::unique_ptr<uint8_t[]> rows(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
    if (!rows) {
        rejected = true;
        return nullptr;
    }
    Fill(rows.get(), bytes, mode, seed);
    const std::string path = TempDir() + "/input-" + std::to_string(paths_.size()) + ".dib";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        rejected = true;
        return nullptr;
    }
    files_.push_back(file);
    paths_.push_back(path);
    DWORD written = 0;
    if (!WriteFile(file, raw, DWORD(sizeof raw), &written, nullptr) || written != sizeof raw ||
        !WriteFile(file, rows.get(), DWORD(bytes), &written, nullptr) || written != bytes ||
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) != 0) {
        rejected = true;
        return nullptr;
    }
    return file;
}

void Args::Forget(const void* handle)
{
    auto drop = [handle](auto& list) {
        for (auto& h : list)
            if (h == handle) h = nullptr;
    };
    drop(devices_);
    drop(containers_);
    drop(converters_);
    drop(masks_);
    drop(contexts_);
}

// ---- Args: the call and its results

void Args::Go()
{
    for (Block& block : blocks_)
        if (!block.inPlace) block.copy.assign(block.bytes.get(), block.bytes.get() + block.size);
    // A resetting export starts from a stale code, so that its success must clear it; another
    // starts from 0, so that its failure must set a code of its own.
    if (row_.resets) CloneDib(nullptr);
    else GetImageSizes(nullptr, nullptr, nullptr);
    went_ = true;
}

Result Args::Done(bool succeeded)
{
    if (!done_) {
        code_ = GetWXErrorCode();
        done_ = true;
        result_ = succeeded ? Result::Success : Result::Failure;
    }
    return result_;
}

Result Args::DoneUnknown()
{
    Done(true);
    result_ = Result::Unknown;
    return result_;
}

Result Args::TakeDib(HGLOBAL dib)
{
    const Result result = Done(dib != nullptr);
    if (dib == nullptr) return result;
    const size_t bytes = GlobalSize(dib);
    const void* data = GlobalLock(dib);
    if (data == nullptr || bytes < sizeof(BITMAPINFOHEADER)) {
        Report(std::string(row_.name) + ": a new DIB of " + std::to_string(bytes) + " bytes");
    } else {
        BITMAPINFOHEADER header;
        std::memcpy(&header, data, sizeof header);
        if (Described(header, false) > bytes)
            Report(std::string(row_.name) + ": a new DIB's header describes " + std::to_string(Described(header, false)) +
                   " bytes in a block of " + std::to_string(bytes));
    }
    if (data) GlobalUnlock(dib);
    GlobalFree(dib);
    return result;
}

Result Args::TakeBlock(HGLOBAL block, size_t bytes)
{
    const Result result = Done(block != nullptr);
    if (block == nullptr) return result;
    if (GlobalSize(block) < bytes)
        Report(std::string(row_.name) + ": a block of " + std::to_string(GlobalSize(block)) + " bytes, not " +
               std::to_string(bytes));
    GlobalFree(block);
    return result;
}

Result Args::TakeHeapDib(void* dib, void(WXAPI* free)(void*))
{
    const Result result = Done(dib != nullptr);
    if (dib == nullptr) return result;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib, sizeof header);
    const auto* bytes = static_cast<const uint8_t*>(dib);
    const uint64_t described = Described(header, false);
    if (described > UINT32_MAX) {   // past the library's model: no block of it was made
        Report(std::string(row_.name) + ": a new DIB's header describes " + std::to_string(described) + " bytes");
    } else {
        volatile uint8_t sum = 0;   // every byte read once: the sanitizer marks the block's end
        for (uint64_t i = 0; i < described; ++i) sum = uint8_t(sum + bytes[i]);
    }
    free(dib);
    return result;
}

void Args::CheckUnchanged()
{
    for (size_t i = 0; i < blocks_.size(); ++i) {
        const Block& block = blocks_[i];
        if (block.inPlace || block.size == 0 || block.copy.size() != block.size) continue;
        if (std::memcmp(block.copy.data(), block.bytes.get(), block.size) != 0) {
            size_t at = 0;
            while (block.copy[at] == block.bytes[at]) ++at;
            Report(std::string(row_.name) + ": input " + std::to_string(i) + " (" + std::to_string(block.size) +
                   " bytes) changed at byte " + std::to_string(at));
        }
    }
}

void Args::FreeAll()
{
    // Masks first: one may borrow a DIB block of ours. Then what lives on devices, then devices.
    // A block that is no mask record is refused unfreed: the harness frees what is left.
    for (HGLOBAL mask : masks_) {
        if (mask == nullptr) continue;
        DeleteMaskHandle(mask);
        if (GlobalFlags(mask) != GMEM_INVALID_HANDLE) GlobalFree(mask);
    }
    for (HPRINTCONTEXT context : contexts_) EndPrint(context);
    for (HIMAGECONTAINER container : containers_) DeleteImageContainer(container);
    for (HCOORDCONVERTER converter : converters_) DeleteCoordConverter(converter);
    for (HDC dc : devices_)
        if (dc) DeleteDC(dc);
    for (HBITMAP bitmap : bitmaps_) DeleteObject(bitmap);
    for (HANDLE file : files_) CloseHandle(file);
    for (const std::string& path : paths_) DeleteFileA(path.c_str());
    masks_.clear();
    contexts_.clear();
    containers_.clear();
    converters_.clear();
    devices_.clear();
    bitmaps_.clear();
    files_.clear();
    paths_.clear();
    blocks_.clear();
}

// ---- the driver

int RunInput(const std::vector<Row>& rows, const uint8_t* data, size_t size)
{
    static const bool ready = Init();
    (void)ready;
    if (size < 2 || rows.empty()) return -1;
    const uint16_t selector = uint16_t(data[0] | data[1] << 8);
    const Row* row = &rows[selector % rows.size()];
    for (const Row& candidate : rows)
        if (Selector(candidate.name) == selector) row = &candidate;

    const Counts before = Take();
    bool rejected;
    {
        Args args(data + 2, size - 2, *row);
        const Result result = row->call(args);
        rejected = args.rejected || !args.went();
        if (!rejected) {
            const int code = args.code();
            const std::string name = row->name;
            if (result == Result::Failure && code == 0 && !row->quietFailure)
                Report(name + ": a failure without a code");
            if (result == Result::Success && code != 0 && row->resets && !row->successMayCarryCode)
                Report(name + ": a success with code " + std::to_string(code));
            args.CheckUnchanged();
        }
    }
    const Counts after = Take();
    if (!(after == before))
        Report(std::string(row->name) + ": left behind " + std::to_string(after.blocks - before.blocks) +
               " global blocks, " + std::to_string(after.files - before.files) + " file handles, " +
               std::to_string(after.tempFiles - before.tempFiles) + " temporary files, " +
               std::to_string(after.objects - before.objects) + " GDI objects, " +
               std::to_string(after.dcs - before.dcs) + " device contexts");
    return rejected ? -1 : 0;
}

}  // namespace fuzz
