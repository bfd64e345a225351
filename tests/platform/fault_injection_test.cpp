// fault_injection_test.cpp: softgdi::FailNthAlloc, FailNthFileIo and FailNthFileCreate, and the
// counts of seeks and live file handles.
#include <cstdint>
#include <string>

#include "frame/alloc.h"
#include "platform/win32api.h"
#include "wendax_test.h"

namespace {

class FaultInjectionTest : public WendaxTest {};

#if WX_HAVE_SOFTGDI
struct Payload {
    int value = 5;
};

// One allocation of the given kind: 'G' GlobalAlloc, 'A' wx::NewArray, 'O' wx::NewObject.
bool Allocate(char kind)
{
    switch (kind) {
    case 'G': {
        HGLOBAL block = GlobalAlloc(GHND, 16);
        if (block == nullptr) return false;
        GlobalFree(block);
        return true;
    }
    case 'A': return wx::NewArray<uint8_t>(16) != nullptr;
    case 'O': return wx::NewObject<Payload>() != nullptr;
    }
    return false;
}
#endif

struct AllocCase {
    int n;
    const char* kinds;     // the allocations made in order
    const char* outcome;   // '+' succeeded, '-' failed
};

// The nth allocation fails once, whichever helper makes it; the count starts at the call.
TEST_F(FaultInjectionTest, NthAllocationFailsOnceAcrossGlobalAllocAndTheHeapHelpers)
{
#if WX_HAVE_SOFTGDI
    const AllocCase cases[] = {
        {1, "GGG", "-++"},
        {1, "AGG", "-++"},
        {3, "GAOG", "++-+"},
        {2, "OAGA", "+-++"},
        {4, "GAGOGA", "+++-++"},
        {0, "GAO", "+++"},     // 0 turns injection off
        {-2, "GAO", "+++"},    // as does a negative count
    };
    for (const AllocCase& c : cases) {
        softgdi::FailNthAlloc(c.n);
        std::string outcome;
        for (const char* kind = c.kinds; *kind; ++kind) outcome += Allocate(*kind) ? '+' : '-';
        EXPECT_EQ(outcome, c.outcome) << "n = " << c.n << ", allocations " << c.kinds;
    }
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// The software GDI allocates through the same nothrow helpers, outside the countdown: GDI calls
// that allocate (a section and its bits, a DC, a palette and its entries, a screen and its
// surface, a self-overlapping blit's copy) all succeed while the fault stays armed for the library.
TEST_F(FaultInjectionTest, GdiAllocationsTakeNoPartInTheCountdown)
{
#if WX_HAVE_SOFTGDI
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 4;
    header.biHeight = 4;
    header.biPlanes = 1;
    header.biBitCount = 24;
    struct {
        WORD version, count;
        PALETTEENTRY entries[2];
    } logical{0x300, 2, {{1, 2, 3, 0}, {4, 5, 6, 0}}};

    softgdi::FailNthAlloc(1);
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits,
                                       nullptr, 0);
    HDC memory = CreateCompatibleDC(nullptr);
    HPALETTE palette = CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
    HDC screen = softgdi::CreateScreenDC(8, 8, 8);
    EXPECT_TRUE(section && bits && memory && palette && screen);
    const HGDIOBJ stock = memory && section ? SelectObject(memory, section) : nullptr;
    EXPECT_NE(stock, nullptr);
    EXPECT_TRUE(BitBlt(memory, 1, 0, 3, 4, memory, 0, 0, SRCCOPY)) << "copies the surface first";
    EXPECT_TRUE(BitBlt(screen, 0, 0, 4, 4, memory, 0, 0, SRCCOPY)) << "onto a palette";
    EXPECT_FALSE(Allocate('A')) << "the countdown was left to the library";
    EXPECT_TRUE(Allocate('A'));

    if (stock) SelectObject(memory, stock);
    if (screen) DeleteDC(screen);
    if (memory) DeleteDC(memory);
    if (palette) DeleteObject(palette);
    if (section) DeleteObject(section);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(FaultInjectionTest, FailedGlobalAllocLeavesNoBlock)
{
#if WX_HAVE_SOFTGDI
    const long before = softgdi::LiveGlobalBlocks();
    softgdi::FailNthAlloc(1);
    EXPECT_EQ(GlobalAlloc(GMEM_FIXED, 64), nullptr);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), before);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(FaultInjectionTest, ResettingReplacesAnArmedFault)
{
#if WX_HAVE_SOFTGDI
    softgdi::FailNthAlloc(1);
    softgdi::FailNthAlloc(2);   // counts from this call, replacing the first
    EXPECT_TRUE(Allocate('G'));
    EXPECT_FALSE(Allocate('G'));
    EXPECT_TRUE(Allocate('G'));
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// File reads and writes count among themselves; allocations do not move that count.
TEST_F(FaultInjectionTest, NthFileReadOrWriteFailsOnce)
{
#if WX_HAVE_SOFTGDI
    char dir[MAX_PATH], name[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
    ASSERT_NE(GetTempFileNameA(dir, "WXF", 0, name), 0u);
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD count = 0;
    char buffer[4] = {};

    softgdi::FailNthFileIo(3);
    EXPECT_NE(WriteFile(file, "abcd", 4, &count, nullptr), 0);   // 1
    EXPECT_TRUE(Allocate('G'));                                   // not counted
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);  // not counted
    EXPECT_NE(ReadFile(file, buffer, 2, &count, nullptr), 0);     // 2
    count = 77;
    EXPECT_EQ(ReadFile(file, buffer, 2, &count, nullptr), 0);     // 3 fails
    EXPECT_EQ(count, 0u);
    EXPECT_NE(ReadFile(file, buffer, 2, &count, nullptr), 0) << "the fault fired once";
    EXPECT_EQ(std::string(buffer, 2), "cd") << "the failed read moved nothing";

    softgdi::FailNthFileIo(1);
    EXPECT_EQ(WriteFile(file, "efgh", 4, &count, nullptr), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_END), 4u) << "the failed write wrote nothing";
    EXPECT_NE(CloseHandle(file), 0);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// GetTempFileNameA and CreateFileA count down together; the failing call leaves no file behind,
// and reads, writes and allocations do not move the count.
TEST_F(FaultInjectionTest, NthFileCreationFailsOnceAndCreatesNothing)
{
#if WX_HAVE_SOFTGDI
    char dir[MAX_PATH], name[MAX_PATH], second[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);

    softgdi::FailNthFileCreate(2);
    ASSERT_NE(GetTempFileNameA(dir, "WXC", 0, name), 0u);                    // 1
    EXPECT_TRUE(Allocate('A'));                                                // not counted
    EXPECT_EQ(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_FLAG_DELETE_ON_CLOSE, nullptr), INVALID_HANDLE_VALUE);   // 2 fails
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE) << "the fault fired once";
    DWORD count = 0;
    softgdi::FailNthFileCreate(1);
    EXPECT_NE(WriteFile(file, "ab", 2, &count, nullptr), 0) << "a write is no creation";
    const std::string before = name;
    EXPECT_EQ(GetTempFileNameA(dir, "WXC", 0, second), 0u);
    EXPECT_NE(GetTempFileNameA(dir, "WXC", 0, second), 0u);
    EXPECT_NE(std::string(second), before);
    EXPECT_NE(DeleteFileA(second), 0) << "the successful call made its file";
    EXPECT_NE(CloseHandle(file), 0);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// Every SetFilePointer call counts, failed ones too; reads and writes do not. CreateFileA and
// CloseHandle move the count of live handles.
TEST_F(FaultInjectionTest, SeeksAndLiveFileHandlesAreCounted)
{
#if WX_HAVE_SOFTGDI
    char dir[MAX_PATH], name[MAX_PATH];
    ASSERT_GT(GetTempPathA(MAX_PATH, dir), 0u);
    ASSERT_NE(GetTempFileNameA(dir, "WXS", 0, name), 0u);
    const long handles = softgdi::LiveFileHandles();
    HANDLE file = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(softgdi::LiveFileHandles(), handles + 1);

    const long seeks = softgdi::FileSeekCount();
    DWORD count = 0;
    char buffer[2];
    EXPECT_NE(WriteFile(file, "abcd", 4, &count, nullptr), 0);
    EXPECT_EQ(softgdi::FileSeekCount(), seeks);
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_CURRENT), 2u);
    EXPECT_NE(ReadFile(file, buffer, 2, &count, nullptr), 0);
    EXPECT_EQ(SetFilePointer(file, -9, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(softgdi::FileSeekCount(), seeks + 2);

    EXPECT_NE(CloseHandle(file), 0);
    EXPECT_EQ(softgdi::LiveFileHandles(), handles);
    EXPECT_EQ(CloseHandle(file), 0) << "a closed handle";
    EXPECT_EQ(softgdi::LiveFileHandles(), handles);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

}  // namespace
