// wendax_test.cpp: fixture and DIB helpers.
#include "wendax_test.h"

#include <cstdio>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// Takes the live counts as a baseline, so a test is charged only with what it leaves behind
// itself, not with objects that existed earlier. Without the software GDI there is nothing to
// count and both methods are empty.
void WendaxTest::SetUp()
{
#if WX_HAVE_SOFTGDI
    softgdi::FailNthAlloc(0);
    softgdi::FailNthFileIo(0);
    softgdi::FailNthFileCreate(0);
    softgdi::FailNthGdiCall(nullptr, 0);
    fileHandlesAtStart_ = softgdi::LiveFileHandles();
    blocksAtStart_ = softgdi::LiveGlobalBlocks();
    gdiObjectsAtStart_ = softgdi::LiveGdiObjects();
    deviceContextsAtStart_ = softgdi::LiveDeviceContexts();
#endif
}

void WendaxTest::TearDown()
{
#if WX_HAVE_SOFTGDI
    // A test may end with a failure still armed; it is reset here so that it cannot reach the next
    // test.
    softgdi::FailNthAlloc(0);
    softgdi::FailNthFileIo(0);
    softgdi::FailNthFileCreate(0);
    softgdi::FailNthGdiCall(nullptr, 0);
    // Locals of the test body are gone by now, but members of a derived fixture are not: a handle
    // they still own counts as a leak. EXPECT rather than ASSERT lets all four counts be reported.
    EXPECT_EQ(softgdi::LiveFileHandles(), fileHandlesAtStart_) << "file handles leaked";
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), blocksAtStart_) << "global-memory blocks leaked";
    EXPECT_EQ(softgdi::LiveGdiObjects(), gdiObjectsAtStart_) << "GDI objects leaked";
    EXPECT_EQ(softgdi::LiveDeviceContexts(), deviceContextsAtStart_) << "device contexts leaked";
#endif
}

// A negative height goes into the header unchanged, marking a top-down DIB, while height_ keeps
// the row count. Negative colours ask for the full table of the depth, or none above 8 bits.
TestDib::TestDib(int bitCount, int width, int height, int colours, int headerBytes)
    : headerBytes_(headerBytes), height_(height < 0 ? -height : height)
{
    if (colours < 0) colours = bitCount <= 8 ? (1 << bitCount) : 0;
    stride_ = ((bitCount * width + 31) >> 3) & ~3;
    // An 8-bit DIB with a 40-byte header and a full table has its pixels at 40 + 256 * 4 = 1064.
    bitsOffset_ = size_t(headerBytes) + size_t(colours) * 4;
    bytes_.assign(bitsOffset_ + size_t(stride_) * height_, 0);
    BITMAPINFOHEADER h{};
    h.biSize = DWORD(headerBytes);
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = WORD(bitCount);
    // A full table is recorded as 0, the DIB convention for it; a shorter one, such as 16 colours
    // at 8 bits, is recorded by its count.
    h.biClrUsed = (bitCount <= 8 && colours == (1 << bitCount)) ? 0 : DWORD(colours);
    std::memcpy(bytes_.data(), &h, sizeof h);
}

// Writes only the bytes given, and the rest of the row keeps its content. The values must fit in
// the row.
void TestDib::SetRow(int y, std::initializer_list<uint8_t> values)
{
    std::memcpy(row(y), values.begin(), values.size());
}

void TestDib::SetRowWords(int y, std::initializer_list<int> words)
{
    uint8_t* out = row(y);
    for (int word : words) {
        // Negative words wrap to two's complement: -2 is stored as FE FF, which RowWords reads
        // back as -2.
        const auto w = uint16_t(word);
        *out++ = uint8_t(w & 0xFF);
        *out++ = uint8_t(w >> 8);
    }
}

void TestDib::SetColour(int index, uint8_t blue, uint8_t green, uint8_t red)
{
    colourTable()[index] = RGBQUAD{blue, green, red, 0};
}

// Takes ownership of the handle: the block stays locked for the object's lifetime and is freed
// with it. A null handle leaves data_ null, and the destructor then does nothing.
ResultDib::ResultDib(HGLOBAL handle) : handle_(handle), data_(handle ? GlobalLock(handle) : nullptr) {}

ResultDib::~ResultDib()
{
    if (handle_) {
        if (data_) GlobalUnlock(handle_);
        GlobalFree(handle_);
    }
}

int ResultDib::stride() const
{
    const BITMAPINFOHEADER* h = header();
    return ((h->biBitCount * h->biWidth + 31) >> 3) & ~3;
}

const uint8_t* ResultDib::bits() const
{
    const BITMAPINFOHEADER* h = header();
    DWORD colours = h->biClrUsed;
    // As in the TestDib constructor, 0 means a full table up to 8 bits; above that it means no
    // table at all.
    if (colours == 0 && h->biBitCount <= 8) colours = 1u << h->biBitCount;
    return static_cast<const uint8_t*>(data_) + h->biSize + colours * 4;
}

const uint8_t* ResultDib::row(int y) const
{
    // Expects a bottom-up DIB, with biHeight positive: at height 3, row 0 is the third stored row.
    return bits() + size_t(header()->biHeight - 1 - y) * stride();
}

std::vector<uint8_t> ResultDib::RowBytes(int y, size_t count) const
{
    return std::vector<uint8_t>(row(y), row(y) + count);
}

std::vector<int> ResultDib::RowWords(int y, size_t count) const
{
    std::vector<int> words(count);
    const uint8_t* in = row(y);
    // Going through int16_t restores the sign, so a stored 40000 comes back as -25536.
    for (size_t i = 0; i < count; ++i) words[i] = int16_t(uint16_t(in[2 * i] | (in[2 * i + 1] << 8)));
    return words;
}

// Makes two adjacent pages and closes the second, so data placed to end right at unreadable_
// faults on the first byte read beyond it.
GuardPage::GuardPage()
{
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    base_ = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_ + page, page, PAGE_NOACCESS, &old);
#else
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    base_ = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    mprotect(base_ + page, page, PROT_NONE);
#endif
    unreadable_ = base_ + page;
}

GuardPage::~GuardPage()
{
#if defined(_WIN32)
    // MEM_RELEASE requires size 0 and frees the whole reservation, whereas munmap needs the full
    // length.
    VirtualFree(base_, 0, MEM_RELEASE);
#else
    munmap(base_, 2 * size_t(sysconf(_SC_PAGESIZE)));
#endif
}

void ExpectBareHeader(const ResultDib& dib, int width, int height, int bitCount)
{
    BITMAPINFOHEADER expected{};
    expected.biSize = 40;
    expected.biWidth = width;
    expected.biHeight = height;
    expected.biPlanes = 1;
    expected.biBitCount = WORD(bitCount);
    // Compares the whole header, so the fields not set above, such as biSizeImage and biClrUsed,
    // must be 0.
    EXPECT_EQ(std::memcmp(dib.header(), &expected, 40), 0);
}

void ExpectBlockBytes(HGLOBAL block, size_t bytes)
{
#if WX_HAVE_SOFTGDI
    EXPECT_EQ(GlobalSize(block), bytes);
#else
    // Windows may round an allocation up, so only a lower bound holds there.
    EXPECT_GE(GlobalSize(block), bytes);
#endif
}

// perRow must not be 0. An incomplete last row ends in a space, not a newline: five bytes at four
// per row give one full line and a lone cell.
std::string HexGrid(const std::vector<uint8_t>& bytes, size_t perRow)
{
    std::string text;
    char cell[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(cell, sizeof cell, "%02X", bytes[i]);
        text += cell;
        text += ((i + 1) % perRow == 0) ? '\n' : ' ';
    }
    return text;
}
