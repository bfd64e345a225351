// export_table_test.cpp: the library as a host loads it at run time.
//
// On Windows wendax.dll is loaded beside the test program and every export of export_list.inc
// must resolve by name and by ordinal to one address. On posix libwendax.so is opened with
// dlopen and every export resolves by its plain name (ELF has no ordinals). This executable does
// not link the library's objects statically, so each address comes from the shared library.
#include "gdi_support.h"
#include "wendax_test.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

struct ExportEntry {
    const char* name;
    unsigned ordinal;
};

// The optional third field of an entry (a decorated internal name) does not concern the host.
#define WX_EXPORT(name, ordinal, ...) ExportEntry{#name, ordinal},
constexpr ExportEntry kExports[] = {
#include "frame/export_list.inc"
};
#undef WX_EXPORT

#if defined(_WIN32)
using LibraryHandle = HMODULE;
#else
using LibraryHandle = void*;
#endif

// The library, loaded once for the whole executable and kept loaded.
LibraryHandle Library()
{
#if defined(_WIN32)
    static const LibraryHandle handle = LoadLibraryA("wendax.dll");
#else
    static const LibraryHandle handle = dlopen(WX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
#endif
    return handle;
}

void* ByName(const char* name)
{
#if defined(_WIN32)
    return reinterpret_cast<void*>(GetProcAddress(Library(), name));
#else
    return dlsym(Library(), name);
#endif
}

template <class Function>
Function* Resolve(const char* name)
{
    return reinterpret_cast<Function*>(ByName(name));
}

class ExportTableTest : public WendaxTest, public testing::WithParamInterface<ExportEntry> {};

TEST_P(ExportTableTest, ResolvesFromTheLoadedLibrary)
{
    ASSERT_NE(Library(), nullptr) << "the library could not be loaded";
    const ExportEntry entry = GetParam();
    void* byName = ByName(entry.name);
    ASSERT_NE(byName, nullptr) << entry.name << " is not exported by that name";
#if defined(_WIN32)
    void* byOrdinal = reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(entry.ordinal)));
    EXPECT_EQ(byOrdinal, byName) << entry.name << " at ordinal " << entry.ordinal;
#else
    // The symbol must be the shared library's own, not one found elsewhere in the process.
    Dl_info where{};
    ASSERT_NE(dladdr(byName, &where), 0);
    void* owner = dlopen(where.dli_fname, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_EQ(owner, Library()) << entry.name << " resolves into " << where.dli_fname;
    if (owner) dlclose(owner);
#endif
}

INSTANTIATE_TEST_SUITE_P(EveryListedExport, ExportTableTest, testing::ValuesIn(kExports),
                         [](const testing::TestParamInfo<ExportEntry>& info) { return std::string(info.param.name); });

class LoadedLibraryTest : public WendaxTest {};

// The error code read through the loaded library is the one its own exports set.
TEST_F(LoadedLibraryTest, GetWXErrorCodeReportsTheCodeOfTheLastCall)
{
    ASSERT_NE(Library(), nullptr);
    auto* getCode = Resolve<decltype(GetWXErrorCode)>("GetWXErrorCode");
    auto* cloneDib = Resolve<decltype(CloneDib)>("CloneDib");
    ASSERT_NE(getCode, nullptr);
    ASSERT_NE(cloneDib, nullptr);

    EXPECT_EQ(cloneDib(nullptr), nullptr);
    EXPECT_EQ(getCode(), -4) << "a null DIB is a bad argument";
    EXPECT_EQ(getCode(), -4) << "reading the code does not change it";

    // A 1 x 1 24-bit DIB (one pixel, padded to 4 bytes) copies, and the copy resets the code.
    TestDib dib(24, 1, 1);
    HGLOBAL copy = cloneDib(dib.dib());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(getCode(), 0);
    GlobalFree(copy);
}

// The loaded library does real work: a bilinear stretch and a quantization through its exports.
TEST_F(LoadedLibraryTest, StretchesAndQuantizesThroughTheLoadedLibrary)
{
    ASSERT_NE(Library(), nullptr);
    auto* stretch = Resolve<decltype(StretchDib)>("StretchDib");
    auto* createEngine = Resolve<decltype(CreateQuantizeEngine)>("CreateQuantizeEngine");
    auto* quantize = Resolve<decltype(Quantize)>("Quantize");
    auto* deleteEngine = Resolve<decltype(DeleteQuantizeEngine)>("DeleteQuantizeEngine");
    ASSERT_TRUE(stretch && createEngine && quantize && deleteEngine);

    // 2 x 2 to 3 x 2, bilinear: the steps are ((2 << 15) - 32768) / 2 = 16384, so the middle column
    // samples fx = 512 between 0 and 255: (512 * 1024 * 255) >> 20 = 127; the right column is 255.
    TestDib dib(24, 2, 2);
    dib.SetRow(0, {0, 0, 0, 255, 255, 255});
    dib.SetRow(1, {0, 0, 0, 255, 255, 255});
    const SIZE size{3, 2};
    ResultDib wide(stretch(dib.dib(), &size, nullptr, 1, nullptr));
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide.RowBytes(0, 9), (std::vector<uint8_t>{0, 0, 0, 127, 127, 127, 255, 255, 255}));
    EXPECT_EQ(wide.RowBytes(1, 9), (std::vector<uint8_t>{0, 0, 0, 127, 127, 127, 255, 255, 255}));

    // The built-in palette: black is index 0, white index 215, by the nearest colour (flags 0).
    HQENGINE engine = createEngine(nullptr);
    ASSERT_NE(engine, nullptr);
    ResultDib indices(quantize(engine, dib.dib(), 0, nullptr));
    deleteEngine(engine);
    ASSERT_TRUE(indices);
    EXPECT_EQ(indices.header()->biBitCount, 8);
    EXPECT_EQ(indices.RowBytes(0, 2), (std::vector<uint8_t>{0, 215}));
}

// Drawing through the loaded library: a 32-bit DIB of mixed alpha blended over a white memory DC.
TEST_F(LoadedLibraryTest, DrawsThroughTheLoadedLibrary)
{
    ASSERT_NE(Library(), nullptr);
    auto* output = Resolve<decltype(OutputDIB)>("OutputDIB");
    ASSERT_NE(output, nullptr);
    DibSection canvas(24, 3, 2);
    ASSERT_TRUE(canvas.ok());
    canvas.Fill(0xFF);
    // Alpha 0 shows the DIB; alpha 128 weighs the white device by 129 / 256: (255 x 129) >> 8 = 128.
    TestDib dib(32, 2, 2);
    for (int y = 0; y < 2; ++y) dib.SetRow(y, {10, 20, 30, 0, 0, 0, 0, 128});
    const RECT dst{1, 0, 2, 1};
    EXPECT_EQ(output(canvas.dc(), dib.dib(), &dst, nullptr, 0, nullptr), TRUE);
    GdiFlush();
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(canvas.Pixel24(0, y), 0xFFFFFFu);
        EXPECT_EQ(canvas.Pixel24(1, y), 10u | 20u << 8 | 30u << 16);
        EXPECT_EQ(canvas.Pixel24(2, y), 0x808080u);
    }
}

// PasteImage as a host declares it: the callee removes its four arguments.
using PasteImageFn = HGLOBAL(WXSTDCALL*)(const void* dib, const SIZE* size, int align, ProgressCallback progress);

#if defined(_WIN32) && defined(__i386__)
// Calls `paste` with the four arguments pushed by hand and returns the bytes the stack pointer
// moved across the call: 0 when the callee removed its arguments, 16 when it left them to the
// caller. The stack is aligned to 16 bytes at the call and restored from a saved copy afterwards.
uint32_t StackBytesLeftByPaste(PasteImageFn paste, const uint32_t (&args)[4], HGLOBAL* result)
{
    uint32_t left = 0;
    void* handle = nullptr;
    __asm__ volatile(
        "movl %%esp, %%eax\n\t"
        "andl $-16, %%esp\n\t"
        "subl $12, %%esp\n\t"
        "pushl %%eax\n\t"           // the caller's stack pointer, 16-byte aligned at (%esp)
        "movl %%esp, %%esi\n\t"
        "pushl 12(%%edi)\n\t"
        "pushl 8(%%edi)\n\t"
        "pushl 4(%%edi)\n\t"
        "pushl (%%edi)\n\t"
        "call *%%ebx\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"     // bytes still pushed after the return
        "movl (%%esi), %%esp\n\t"
        : "=a"(handle), "=c"(left)
        : "b"(paste), "D"(args)
        : "edx", "esi", "memory", "cc");
    *result = static_cast<HGLOBAL>(handle);
    return left;
}

// The measure's control: a caller-cleans function of the same four arguments leaves 16 bytes.
HGLOBAL __cdecl CallerCleans(const void*, const SIZE*, int, ProgressCallback) { return nullptr; }
#endif

// A host calls PasteImage through a pointer declared stdcall, as its header says; the canvas
// comes back placed, and on 32-bit Windows the stack balances across the call.
TEST_F(LoadedLibraryTest, PastesThroughAStdcallPointer)
{
    ASSERT_NE(Library(), nullptr);
    auto* paste = reinterpret_cast<PasteImageFn>(ByName("PasteImage"));
    ASSERT_NE(paste, nullptr);
    // A 1 x 1 24-bit image at the bottom right (0x44) of a 2 x 2 canvas: white around it.
    TestDib dib(24, 1, 1);
    dib.SetRow(0, {10, 20, 30});
    const SIZE canvas{2, 2};
    for (int call = 0; call < 3; ++call) {   // a stack left unbalanced would show by the third call
        ResultDib out(paste(dib.dib(), &canvas, 0x44, nullptr));
        ASSERT_TRUE(out);
        EXPECT_EQ(out.RowBytes(0, 6), (std::vector<uint8_t>{255, 255, 255, 255, 255, 255}));
        EXPECT_EQ(out.RowBytes(1, 6), (std::vector<uint8_t>{255, 255, 255, 10, 20, 30}));
    }
#if defined(_WIN32) && defined(__i386__)
    const uint32_t args[4] = {uint32_t(reinterpret_cast<uintptr_t>(dib.dib())),
                              uint32_t(reinterpret_cast<uintptr_t>(&canvas)), 0x44u, 0u};
    HGLOBAL handle = nullptr;
    EXPECT_EQ(StackBytesLeftByPaste(reinterpret_cast<PasteImageFn>(CallerCleans), args, &handle), 16u);
    EXPECT_EQ(StackBytesLeftByPaste(paste, args, &handle), 0u) << "PasteImage left its arguments on the stack";
    ResultDib out(handle);
    ASSERT_TRUE(out);
    EXPECT_EQ(out.RowBytes(1, 6), (std::vector<uint8_t>{255, 255, 255, 10, 20, 30}));
    // The same pointer found by ordinal.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(Library(), MAKEINTRESOURCEA(1044))), reinterpret_cast<void*>(paste));
#endif
}

#if !defined(_WIN32)
// A posix host needs the global-memory calls from the library itself, and tests need the softgdi
// extras; both are exported by plain (or, for softgdi, C++) name.
TEST_F(LoadedLibraryTest, ExportsTheHostPlatformSubset)
{
    ASSERT_NE(Library(), nullptr);
    const char* const kPlatform[] = {"GlobalAlloc", "GlobalLock",  "GlobalUnlock",
                                     "GlobalFree",  "GlobalFlags", "GlobalSize"};
    for (const char* name : kPlatform) EXPECT_NE(ByName(name), nullptr) << name;

    // softgdi::LiveGlobalBlocks(), FailNthAlloc(int), FailNthFileIo(int), FailNthFileCreate(int),
    // FileSeekCount(), LiveFileHandles()
    const char* const kSoftGdi[] = {"_ZN7softgdi16LiveGlobalBlocksEv", "_ZN7softgdi12FailNthAllocEi",
                                    "_ZN7softgdi13FailNthFileIoEi",     "_ZN7softgdi17FailNthFileCreateEi",
                                    "_ZN7softgdi13FileSeekCountEv",     "_ZN7softgdi15LiveFileHandlesEv"};
    for (const char* name : kSoftGdi) EXPECT_NE(ByName(name), nullptr) << name;
}

// A block from the library's GlobalAlloc locks to its bytes and counts as live until freed.
TEST_F(LoadedLibraryTest, GlobalMemoryRoundTripsThroughTheLibrary)
{
    ASSERT_NE(Library(), nullptr);
    auto* alloc = Resolve<decltype(GlobalAlloc)>("GlobalAlloc");
    auto* lock = Resolve<decltype(GlobalLock)>("GlobalLock");
    auto* unlock = Resolve<decltype(GlobalUnlock)>("GlobalUnlock");
    auto* size = Resolve<decltype(GlobalSize)>("GlobalSize");
    auto* release = Resolve<decltype(GlobalFree)>("GlobalFree");
    auto* live = Resolve<long()>("_ZN7softgdi16LiveGlobalBlocksEv");
    ASSERT_TRUE(alloc && lock && unlock && size && release && live);

    const long before = live();
    HGLOBAL block = alloc(GHND, 12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(live(), before + 1);
    EXPECT_EQ(size(block), SIZE_T(12));
    auto* bytes = static_cast<uint8_t*>(lock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "\0\0\0\0\0\0\0\0\0\0\0\0", 12), 0) << "GHND zero-fills";
    unlock(block);
    EXPECT_EQ(release(block), nullptr);
    EXPECT_EQ(live(), before);
}
#endif

}  // namespace
