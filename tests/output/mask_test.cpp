// mask_test.cpp: the mask block exports: CreateMaskHandle, SetMaskInfo and DeleteMaskHandle, what
// each leaves in the block, whom the images belong to, and every refusal and failure.
#include "wendax_test.h"

#include <cstring>
#include <vector>

#include "gdi_support.h"
#include "output/mask.h"

namespace {

using wx::MaskInfo;

constexpr DWORD kInvert = 0x10000;

class MaskExportTest : public WendaxTest {};

// The block's fields, read through a lock of our own.
MaskInfo ReadMask(HGLOBAL mask)
{
    MaskInfo info{};
    const void* data = GlobalLock(mask);
    EXPECT_NE(data, nullptr);
    if (data != nullptr) {
        std::memcpy(&info, data, sizeof info);
        GlobalUnlock(mask);
    }
    return info;
}

void WriteMask(HGLOBAL mask, const MaskInfo& info)
{
    void* data = GlobalLock(mask);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, &info, sizeof info);
    GlobalUnlock(mask);
}

// An 8-bit grey mask image, 3 x 2, with a distinct value per pixel.
TestDib MaskImage()
{
    TestDib dib(8, 3, 2);
    for (int i = 0; i < 256; ++i) dib.SetColour(i, uint8_t(i), uint8_t(i), uint8_t(i));
    dib.SetRow(0, {0, 100, 255});
    dib.SetRow(1, {30, 60, 90});
    return dib;
}

// The bytes of a packed DIB that a copy must reproduce: header, table and pixels.
std::vector<uint8_t> DibBytes(const void* dib, size_t bytes)
{
    const auto* p = static_cast<const uint8_t*>(dib);
    return std::vector<uint8_t>(p, p + bytes);
}

// The block's own copy holds the source's bytes; the copy stays the block's.
void ExpectCopyOf(HGLOBAL copy, const TestDib& source)
{
    ASSERT_NE(copy, nullptr);
    const void* data = GlobalLock(copy);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(DibBytes(data, source.size()), DibBytes(source.dib(), source.size()));
    GlobalUnlock(copy);
}

// A block that holds no image, with the given colour and level.
void ExpectWithoutImage(HGLOBAL mask, COLORREF colour, int level)
{
    const MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, nullptr);
    EXPECT_EQ(info.ownedMask, nullptr);
    EXPECT_EQ(info.maskColor, colour);
    EXPECT_EQ(info.level, level);
}

// A moveable block of 0 bytes is discarded: it has no data, so it never locks, on either target.
HGLOBAL DiscardedBlock()
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    EXPECT_NE(block, nullptr);
    return block;
}

// ---- CreateMaskHandle -------------------------------------------------------------------------

TEST_F(MaskExportTest, CreateBorrowsTheImageWithoutCopy)
{
    TestDib image = MaskImage();
    SetStaleCode();
    HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(10, 20, 30), 77, TRUE, FALSE);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
    ExpectBlockBytes(mask, sizeof(MaskInfo));
    EXPECT_EQ(GlobalFlags(mask) & GMEM_LOCKCOUNT, 0u) << "the handle comes back unlocked";
    const MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, image.dib());
    EXPECT_EQ(info.ownedMask, nullptr);
    EXPECT_EQ(info.maskColor, RGB(10, 20, 30));
    EXPECT_EQ(info.level, 77);
    EXPECT_EQ(info.flags, kInvert);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
}

TEST_F(MaskExportTest, CreateWithCopyOwnsACopyOfTheImage)
{
    TestDib image = MaskImage();
    HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(1, 2, 3), 0, FALSE, TRUE);
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, nullptr);
    EXPECT_EQ(info.flags, 0u);
    ExpectCopyOf(info.ownedMask, image);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);   // the fixture sees the copy freed with it
}

// Any nonzero BOOL is true; the level is stored as given, also outside 0..255.
TEST_F(MaskExportTest, CreateStoresTheLevelAsGivenAndAnyTrueInvert)
{
    for (int level : {0, 255, 300, -7}) {
        HGLOBAL mask = CreateMaskHandle(nullptr, RGB(255, 0, 0), level, 5, FALSE);
        ASSERT_NE(mask, nullptr);
        const MaskInfo info = ReadMask(mask);
        EXPECT_EQ(info.level, level);
        EXPECT_EQ(info.flags, kInvert);
        EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
    }
}

// A null image, or one whose 44 header bytes cannot all be read, counts as none, without a code.
TEST_F(MaskExportTest, CreateTakesNoImageFromANullOrUnreadablePointer)
{
    GuardPage guard;
    TestDib image = MaskImage();
    std::memcpy(guard.Edge(43), image.dib(), 43);
    for (const void* dib : {static_cast<const void*>(nullptr), static_cast<const void*>(guard.Edge(43))}) {
        for (BOOL copy : {FALSE, TRUE}) {
            HGLOBAL mask = CreateMaskHandle(dib, RGB(9, 9, 9), 12, FALSE, copy);
            ASSERT_NE(mask, nullptr);
            EXPECT_EQ(GetWXErrorCode(), 0);
            ExpectWithoutImage(mask, RGB(9, 9, 9), 12);
            EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
        }
    }
}

// A mask image whose header is readable but whose pixels are not (nothing readable behind its
// 44 bytes): CloneDib refuses it with -4.
class UnreadablePixels {
public:
    UnreadablePixels()
    {
        const TestDib image = MaskImage();
        std::memcpy(guard_.Edge(44), image.dib(), 44);
    }
    const void* dib() const { return guard_.Edge(44); }

private:
    GuardPage guard_;
};

// The copy refuses a header whose biSize is under 40, and pixels it cannot read, with -4; the block
// still comes back.
TEST_F(MaskExportTest, CreateKeepsTheBlockWhenTheCopyIsRefused)
{
    TestDib shortHeader = MaskImage();
    shortHeader.header()->biSize = 12;
    const UnreadablePixels noPixels;
    for (const void* image : {static_cast<const void*>(shortHeader.dib()), noPixels.dib()}) {
        HGLOBAL mask = CreateMaskHandle(image, RGB(4, 5, 6), 3, FALSE, TRUE);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
        ExpectWithoutImage(mask, RGB(4, 5, 6), 3);
        EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
    }
}

// Allocation 1 is the block (0 and -1); allocation 2 the copy (the block without an image, -1).
TEST_F(MaskExportTest, CreateFailsCleanlyAtEveryAllocation)
{
#if WX_HAVE_SOFTGDI
    TestDib image = MaskImage();
    int noBlock = 0, noCopy = 0;
    for (int n = 1;; ++n) {
        ASSERT_LT(n, 10) << "the call never succeeded";
        softgdi::FailNthAlloc(n);
        HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(1, 1, 1), 40, TRUE, TRUE);
        softgdi::FailNthAlloc(0);
        if (mask == nullptr) {
            EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
            ++noBlock;
            continue;
        }
        const MaskInfo info = ReadMask(mask);
        EXPECT_EQ(info.maskColor, RGB(1, 1, 1));
        EXPECT_EQ(info.level, 40);
        EXPECT_EQ(info.flags, kInvert);
        EXPECT_EQ(info.borrowedMask, nullptr);
        const bool copied = info.ownedMask != nullptr;
        if (!copied) {
            EXPECT_EQ(GetWXErrorCode(), -1) << "allocation " << n;
            ++noCopy;
        } else {
            EXPECT_EQ(GetWXErrorCode(), 0);
            ExpectCopyOf(info.ownedMask, image);
        }
        EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
        if (copied) break;
    }
    EXPECT_EQ(noBlock, 1);
    EXPECT_EQ(noCopy, 1);
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

// ---- SetMaskInfo ------------------------------------------------------------------------------

// A level below 0 keeps the old one; colour and invert flag are replaced all the same.
TEST_F(MaskExportTest, SetWithNegativeLevelKeepsTheLevelOnly)
{
    TestDib image = MaskImage();
    HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(10, 20, 30), 90, TRUE, FALSE);
    ASSERT_NE(mask, nullptr);
    SetStaleCode();
    EXPECT_EQ(SetMaskInfo(mask, nullptr, RGB(200, 100, 0), -1, FALSE, FALSE), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.level, 90);
    EXPECT_EQ(info.maskColor, RGB(200, 100, 0));
    EXPECT_EQ(info.flags, 0u);
    EXPECT_EQ(info.borrowedMask, image.dib()) << "a null image keeps the old one";

    EXPECT_EQ(SetMaskInfo(mask, nullptr, RGB(1, 2, 3), 0, TRUE, TRUE), TRUE);
    info = ReadMask(mask);
    EXPECT_EQ(info.level, 0) << "0 is a level";
    EXPECT_EQ(info.flags, kInvert);
    EXPECT_EQ(info.borrowedMask, image.dib());
    EXPECT_EQ(info.ownedMask, nullptr);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
}

// Borrowed to owned, owned to owned, owned to borrowed: each old copy is freed when replaced (the
// fixture counts the blocks), a borrowed image is only dropped.
TEST_F(MaskExportTest, SetReplacesTheImageAndFreesTheOldCopy)
{
    TestDib first = MaskImage();
    TestDib second(8, 2, 2);
    second.SetRow(0, {1, 2});
    second.SetRow(1, {3, 4});
    const std::vector<uint8_t> firstBytes = DibBytes(first.dib(), first.size());
    HGLOBAL mask = CreateMaskHandle(first.dib(), 0, 0, FALSE, FALSE);
    ASSERT_NE(mask, nullptr);

    ASSERT_EQ(SetMaskInfo(mask, second.dib(), 0, 0, FALSE, TRUE), TRUE);
    MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, nullptr);
    ExpectCopyOf(info.ownedMask, second);

    ASSERT_EQ(SetMaskInfo(mask, first.dib(), 0, 0, FALSE, TRUE), TRUE);
    info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, nullptr);
    ExpectCopyOf(info.ownedMask, first);

    ASSERT_EQ(SetMaskInfo(mask, second.dib(), 0, 0, FALSE, FALSE), TRUE);
    info = ReadMask(mask);
    EXPECT_EQ(info.borrowedMask, second.dib());
    EXPECT_EQ(info.ownedMask, nullptr);

    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
    EXPECT_EQ(DibBytes(first.dib(), first.size()), firstBytes);
}

// An unreadable image counts as none: the image fields stay, the rest changes, no code.
TEST_F(MaskExportTest, SetKeepsTheImageForAnUnreadablePointer)
{
    GuardPage guard;
    TestDib image = MaskImage();
    std::memcpy(guard.Edge(40), image.dib(), 40);
    HGLOBAL mask = CreateMaskHandle(image.dib(), 0, 5, FALSE, TRUE);
    ASSERT_NE(mask, nullptr);
    const HGLOBAL copy = ReadMask(mask).ownedMask;
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(SetMaskInfo(mask, guard.Edge(40), RGB(7, 7, 7), 6, TRUE, TRUE), TRUE);
    EXPECT_EQ(GetWXErrorCode(), 0);
    const MaskInfo info = ReadMask(mask);
    EXPECT_EQ(info.ownedMask, copy);
    EXPECT_EQ(info.borrowedMask, nullptr);
    EXPECT_EQ(info.maskColor, RGB(7, 7, 7));
    EXPECT_EQ(info.level, 6);
    EXPECT_EQ(info.flags, kInvert);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
}

// A copy that fails changes nothing: the old copy, colour, level and flags all stay.
TEST_F(MaskExportTest, SetLeavesTheBlockUnchangedWhenTheCopyFails)
{
    TestDib image = MaskImage();
    TestDib refused = MaskImage();
    refused.header()->biSize = 12;   // CloneDib: -4
    HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(1, 2, 3), 50, TRUE, TRUE);
    ASSERT_NE(mask, nullptr);
    const MaskInfo before = ReadMask(mask);
    ASSERT_NE(before.ownedMask, nullptr);

    const UnreadablePixels noPixels;
    struct Case {
        const char* name;
        int failAlloc;   // 0: none, the refused image fails the copy
        const void* dib;
        int code;
    };
    std::vector<Case> cases{{"refused header", 0, refused.dib(), -4},
                            {"pixels that cannot be read", 0, noPixels.dib(), -4}};
#if WX_HAVE_SOFTGDI
    cases.push_back({"no memory", 1, image.dib(), -1});
#endif
    for (const Case& c : cases) {
#if WX_HAVE_SOFTGDI
        softgdi::FailNthAlloc(c.failAlloc);
#endif
        EXPECT_EQ(SetMaskInfo(mask, c.dib, RGB(9, 8, 7), 200, FALSE, TRUE), FALSE) << c.name;
        EXPECT_EQ(GetWXErrorCode(), c.code) << c.name;
#if WX_HAVE_SOFTGDI
        softgdi::FailNthAlloc(0);
#endif
        const MaskInfo after = ReadMask(mask);
        EXPECT_EQ(after.ownedMask, before.ownedMask) << c.name;
        EXPECT_EQ(after.borrowedMask, nullptr) << c.name;
        EXPECT_EQ(after.maskColor, before.maskColor) << c.name;
        EXPECT_EQ(after.level, before.level) << c.name;
        EXPECT_EQ(after.flags, before.flags) << c.name;
        ExpectCopyOf(after.ownedMask, image);
    }
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
}

// ---- DeleteMaskHandle -------------------------------------------------------------------------

// A borrowed image is the caller's: freeing the block leaves every byte of it as it was.
TEST_F(MaskExportTest, DeleteLeavesABorrowedImageUntouched)
{
    TestDib image = MaskImage();
    const std::vector<uint8_t> bytes = DibBytes(image.dib(), image.size());
    HGLOBAL mask = CreateMaskHandle(image.dib(), RGB(1, 2, 3), 4, FALSE, FALSE);
    ASSERT_NE(mask, nullptr);
    SetStaleCode();
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
    EXPECT_EQ(GetWXErrorCode(), 0);
    EXPECT_EQ(DibBytes(image.dib(), image.size()), bytes);
}

// A block that a host filled itself: its own copy is freed with it.
TEST_F(MaskExportTest, DeleteFreesTheOwnedCopyOfAHostBlock)
{
    TestDib image = MaskImage();
    HGLOBAL mask = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MaskInfo));
    ASSERT_NE(mask, nullptr);
    MaskInfo info{};
    info.ownedMask = CloneDib(image.dib());
    ASSERT_NE(info.ownedMask, nullptr);
    WriteMask(mask, info);
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);   // the fixture sees both blocks gone
}

// ---- handles that cannot be locked ------------------------------------------------------------

// Null, all ones and a discarded block are refused on both targets (a discarded block never
// locks); Delete then frees nothing, so the discarded block is still there to be freed.
TEST_F(MaskExportTest, EveryExportRefusesAHandleThatCannotBeLocked)
{
    TestDib image = MaskImage();
    HGLOBAL discarded = DiscardedBlock();
    const HGLOBAL handles[] = {nullptr, reinterpret_cast<HGLOBAL>(~uintptr_t(0)), discarded};
    for (HGLOBAL handle : handles) {
        SCOPED_TRACE(testing::Message() << "handle " << handle);
        ClearCode();
        EXPECT_EQ(SetMaskInfo(handle, image.dib(), RGB(1, 2, 3), 4, TRUE, TRUE), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
        ClearCode();
        EXPECT_EQ(DeleteMaskHandle(handle), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
    }
    EXPECT_EQ(GlobalFlags(discarded), UINT(GMEM_DISCARDED)) << "Delete freed nothing";
    EXPECT_EQ(GlobalFree(discarded), nullptr);
}

// A block that locks but is smaller than the record is no mask block: nothing of it is read,
// written or freed. Windows may round a block up, but not past 16 bytes for these.
TEST_F(MaskExportTest, EveryExportRefusesABlockSmallerThanTheRecord)
{
    static_assert(sizeof(MaskInfo) > 16, "the record outgrows every small block");
    TestDib image = MaskImage();
    TestDib picture(24, 3, 2);
    const RECT dst{0, 0, 2, 1};
    for (const size_t bytes : {size_t(4), size_t(12)}) {
        SCOPED_TRACE(testing::Message() << bytes << "-byte block");
        HGLOBAL small = GlobalAlloc(GMEM_MOVEABLE, bytes);
        ASSERT_NE(small, nullptr);
        void* data = GlobalLock(small);
        ASSERT_NE(data, nullptr);
        std::memset(data, 0x5A, bytes);
        GlobalUnlock(small);

        EXPECT_EQ(SetMaskInfo(small, image.dib(), RGB(1, 2, 3), 4, TRUE, TRUE), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
        EXPECT_EQ(DeleteMaskHandle(small), nullptr);
        EXPECT_EQ(GetWXErrorCode(), -4);
        Canvas24 canvas(3, 2);
        ASSERT_TRUE(canvas.ok());
        canvas.Fill(0x123456);
        EXPECT_EQ(OutputDIB3(canvas.dc(), picture.dib(), &dst, nullptr, 0, 0, small, nullptr), FALSE);
        EXPECT_EQ(GetWXErrorCode(), -4);
        EXPECT_EQ(canvas.Pixels(), std::vector<uint32_t>(6, 0x123456)) << "nothing drawn";

        data = GlobalLock(small);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(DibBytes(data, bytes), std::vector<uint8_t>(bytes, 0x5A)) << "nothing written";
        GlobalUnlock(small);
        EXPECT_EQ(GlobalFree(small), nullptr) << "still the caller's to free";
    }
}

// The posix layer also answers for a handle already freed (Windows might follow it).
TEST_F(MaskExportTest, EveryExportRefusesAFreedHandle)
{
#if WX_HAVE_SOFTGDI
    HGLOBAL mask = CreateMaskHandle(nullptr, 0, 0, FALSE, FALSE);
    ASSERT_NE(mask, nullptr);
    ASSERT_EQ(DeleteMaskHandle(mask), nullptr);
    const long blocks = softgdi::LiveGlobalBlocks();
    ClearCode();
    EXPECT_EQ(SetMaskInfo(mask, nullptr, 0, 0, FALSE, FALSE), FALSE);
    EXPECT_EQ(GetWXErrorCode(), -4);
    ClearCode();
    EXPECT_EQ(DeleteMaskHandle(mask), nullptr);
    EXPECT_EQ(GetWXErrorCode(), -4);
    EXPECT_EQ(softgdi::LiveGlobalBlocks(), blocks);
#else
    GTEST_SKIP() << "Windows may follow a freed handle";
#endif
}

}  // namespace
