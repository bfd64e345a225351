// os_handles_test.cpp: the owners of GDI objects, DCs, selections, palette selections and files.
//
// A handle that an owner freed is gone: DeleteObject, DeleteDC and CloseHandle refuse it with
// FALSE, on both targets. The object a DC selects shows in what the next SelectObject (or
// SelectPalette) returns.
#include <string>

#include "frame/os_handles.h"
#include "gdi_support.h"
#include "wendax_test.h"

namespace {

using wx::DcOwner;
using wx::FileOwner;
using wx::GdiObjectOwner;
using wx::PaletteScope;
using wx::SelectionScope;

class OsHandlesTest : public WendaxTest {};

HBITMAP NewSection()
{
    void* bits = nullptr;
    return CreateDIBSection(nullptr, MakeHeader(24, 2, 2).info(), DIB_RGB_COLORS, &bits, nullptr, 0);
}

struct TwoEntries {
    WORD version, count;
    PALETTEENTRY entries[2];
};

HPALETTE NewPalette()
{
    const TwoEntries logical{0x300, 2, {{10, 20, 30, 0}, {40, 50, 60, 0}}};
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&logical));
}

// ---- GDI objects and DCs -----------------------------------------------------------------------

TEST_F(OsHandlesTest, ObjectOwnerDeletesOnScopeExitAndOnReset)
{
    HBITMAP bitmap = NewSection();
    HPALETTE palette = NewPalette();
    HBITMAP second = NewSection();
    ASSERT_TRUE(bitmap && palette && second);
    {
        const GdiObjectOwner<HBITMAP> ownedBitmap(bitmap);
        const GdiObjectOwner<HPALETTE> ownedPalette(palette);
        EXPECT_EQ(ownedBitmap.get(), bitmap);
        EXPECT_TRUE(ownedPalette);
    }
    EXPECT_FALSE(DeleteObject(bitmap)) << "deleted by its owner";
    EXPECT_FALSE(DeleteObject(palette)) << "deleted by its owner";

    GdiObjectOwner<HBITMAP> owner(NewSection());
    ASSERT_TRUE(owner);
    HBITMAP first = owner.get();
    owner.Reset(second);   // the first goes now, the second with the owner
    EXPECT_FALSE(DeleteObject(first));
    EXPECT_EQ(owner.get(), second);
    owner.Reset();
    EXPECT_FALSE(owner);
    EXPECT_TRUE(owner == nullptr);
    EXPECT_FALSE(DeleteObject(second));
}

TEST_F(OsHandlesTest, ObjectOwnerReleaseHandsTheObjectOver)
{
    HBITMAP bitmap = nullptr;
    {
        GdiObjectOwner<HBITMAP> owner(NewSection());
        ASSERT_TRUE(owner);
        bitmap = owner.Release();
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(DeleteObject(bitmap)) << "still alive after its owner went";
}

TEST_F(OsHandlesTest, DcOwnerDeletesOnScopeExitAndReleaseHandsTheDcOver)
{
    HDC deleted = CreateCompatibleDC(nullptr);
    ASSERT_NE(deleted, nullptr);
    {
        const DcOwner owner(deleted);
        EXPECT_EQ(owner.get(), deleted);
        EXPECT_FALSE(owner == nullptr);
    }
    EXPECT_FALSE(DeleteDC(deleted)) << "deleted by its owner";

    HDC kept = nullptr;
    {
        DcOwner owner(CreateCompatibleDC(nullptr));
        ASSERT_TRUE(owner);
        kept = owner.Release();
        EXPECT_FALSE(owner);
    }
    EXPECT_TRUE(DeleteDC(kept)) << "still alive after its owner went";
}

// ---- selections --------------------------------------------------------------------------------

TEST_F(OsHandlesTest, SelectionScopeSelectsTheDisplacedObjectBack)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP first = NewSection(), second = NewSection();
    ASSERT_TRUE(dc && first && second);
    HGDIOBJ stock = nullptr;
    {
        SelectionScope selected(dc, first);
        ASSERT_TRUE(selected);
        stock = selected.previous();   // a new memory DC's own bitmap
        EXPECT_NE(stock, nullptr);
        // Selecting again puts the stock bitmap back before `second` goes in, so the scope still
        // restores the stock bitmap, not `first`.
        EXPECT_TRUE(selected.Select(dc, second));
        EXPECT_EQ(selected.previous(), stock);
        EXPECT_EQ(SelectObject(dc, second), static_cast<HGDIOBJ>(second)) << "second is selected";
    }
    EXPECT_EQ(SelectObject(dc, first), stock) << "the stock bitmap is back";
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(first));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(OsHandlesTest, SelectionScopeReleaseLeavesTheObjectSelected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = NewSection();
    ASSERT_TRUE(dc && bitmap);
    HGDIOBJ stock = nullptr;
    {
        SelectionScope selected(dc, bitmap);
        ASSERT_TRUE(selected);
        stock = selected.Release();
        EXPECT_FALSE(selected);
    }
    EXPECT_EQ(SelectObject(dc, stock), static_cast<HGDIOBJ>(bitmap)) << "still selected after the scope";
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(OsHandlesTest, SelectionScopeOfNothingOrAFailedSelectionRestoresNothing)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = NewSection();
    ASSERT_TRUE(dc && bitmap);
    {
        const SelectionScope none(dc, nullptr);
        EXPECT_FALSE(none);
        const SelectionScope refused(nullptr, bitmap);   // no DC to select into
        EXPECT_FALSE(refused);
        EXPECT_EQ(refused.previous(), nullptr);
    }
    // The DC still holds its stock bitmap and `bitmap` is free to go in.
    HGDIOBJ stock = SelectObject(dc, bitmap);
    EXPECT_NE(stock, nullptr);
    EXPECT_NE(stock, static_cast<HGDIOBJ>(bitmap));
    SelectObject(dc, stock);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST_F(OsHandlesTest, ObjectThenDcThenSelectionUndoesInGdiOrder)
{
    // Locals go in reverse: the stock bitmap back, then the DC, then the bitmap, which GDI deletes
    // only once no DC selects it.
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    {
        const GdiObjectOwner<HBITMAP> ownedBitmap(NewSection());
        const DcOwner ownedDc(CreateCompatibleDC(nullptr));
        const SelectionScope selected(ownedDc.get(), ownedBitmap.get());
        ASSERT_TRUE(ownedBitmap && ownedDc && selected);
        bitmap = ownedBitmap.get();
        dc = ownedDc.get();
    }
    EXPECT_FALSE(DeleteObject(bitmap)) << "the bitmap is gone";
    EXPECT_FALSE(DeleteDC(dc)) << "the DC is gone";
}

TEST_F(OsHandlesTest, BitmapGoesEvenWhenSelectingTheOldOneBackFails)
{
#if WX_HAVE_SOFTGDI
    // The DC goes before the bitmap and takes the selection with it.
    HBITMAP bitmap = nullptr;
    {
        const GdiObjectOwner<HBITMAP> ownedBitmap(NewSection());
        const DcOwner ownedDc(CreateCompatibleDC(nullptr));
        const SelectionScope selected(ownedDc.get(), ownedBitmap.get());
        ASSERT_TRUE(ownedBitmap && ownedDc && selected);
        bitmap = ownedBitmap.get();
        ASSERT_TRUE(softgdi::FailNthGdiCall("SelectObject", 1));   // the restoring call
    }
    EXPECT_FALSE(DeleteObject(bitmap)) << "the bitmap is gone";   // the fixture counts objects and DCs
#else
    GTEST_SKIP() << "fault injection is posix-only";
#endif
}

TEST_F(OsHandlesTest, PaletteScopeSelectsTheDisplacedPaletteBack)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE palette = NewPalette();
    ASSERT_TRUE(dc && palette);
    const auto defaultPalette = static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE));
    {
        const PaletteScope selected(dc, palette, FALSE);
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected.previous(), defaultPalette);
    }
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), defaultPalette) << "the default palette is back";
    SelectPalette(dc, defaultPalette, FALSE);

    {
        const PaletteScope none(dc, nullptr, FALSE);
        EXPECT_FALSE(none);
    }
    EXPECT_EQ(SelectPalette(dc, palette, FALSE), defaultPalette) << "nothing was selected";
    SelectPalette(dc, defaultPalette, FALSE);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(palette));
}

TEST_F(OsHandlesTest, PaletteScopeReleaseLeavesThePaletteSelected)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HPALETTE palette = NewPalette();
    ASSERT_TRUE(dc && palette);
    HPALETTE previous = nullptr;
    {
        PaletteScope selected(dc, palette, FALSE);
        ASSERT_TRUE(selected);
        previous = selected.Release();
        EXPECT_FALSE(selected);
    }
    EXPECT_EQ(SelectPalette(dc, previous, FALSE), palette) << "still selected after the scope";
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(palette));
}

// ---- files -------------------------------------------------------------------------------------

// A new empty temporary file's name, or "".
std::string NewTempFile()
{
    char directory[MAX_PATH], name[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, directory);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameA(directory, "wxo", 0, name) == 0) return {};
    return name;
}

// Opened for reading and writing and shared with no one, so that on Windows the file can be
// neither opened again nor deleted while the handle is open.
HANDLE OpenAlone(const std::string& name)
{
    return CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

bool Exists(const std::string& name)
{
    HANDLE file = OpenAlone(name);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

TEST_F(OsHandlesTest, FileOwnerClosesOnScopeExitAndKeepsTheFile)
{
    const std::string name = NewTempFile();
    ASSERT_FALSE(name.empty());
    HANDLE file = OpenAlone(name);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        const FileOwner owner(file);
        EXPECT_TRUE(owner);
        EXPECT_EQ(owner.get(), file);
    }
    EXPECT_FALSE(CloseHandle(file)) << "closed by its owner";
    EXPECT_TRUE(Exists(name)) << "no path was given, so the file stays";
    EXPECT_TRUE(DeleteFileA(name.c_str()));
}

TEST_F(OsHandlesTest, FileOwnerDeletesTheNamedFileAfterClosingIt)
{
    // On Windows the file cannot go while its unshared handle is open: deleting it first would fail.
    const std::string name = NewTempFile();
    ASSERT_FALSE(name.empty());
    HANDLE file = OpenAlone(name);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    {
        FileOwner owner(file);
        EXPECT_TRUE(owner.DeleteOnClose(name.c_str()));
    }
    EXPECT_FALSE(CloseHandle(file)) << "closed by its owner";
    EXPECT_FALSE(Exists(name)) << "deleted by its owner";

    // A file that was named but never opened goes too.
    const std::string unopened = NewTempFile();
    ASSERT_FALSE(unopened.empty());
    {
        FileOwner owner;
        EXPECT_FALSE(owner);
        EXPECT_TRUE(owner.DeleteOnClose(unopened.c_str()));
    }
    EXPECT_FALSE(Exists(unopened));
}

TEST_F(OsHandlesTest, FileOwnerReleaseHandsTheFileOver)
{
    const std::string name = NewTempFile();
    ASSERT_FALSE(name.empty());
    HANDLE file = INVALID_HANDLE_VALUE;
    {
        FileOwner owner(OpenAlone(name));
        ASSERT_TRUE(owner);
        ASSERT_TRUE(owner.DeleteOnClose(name.c_str()));
        file = owner.Release();
        EXPECT_FALSE(owner);
    }
    const char data[3] = {1, 2, 3};
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, data, 3, &written, nullptr)) << "still open after its owner went";
    EXPECT_EQ(written, 3u);
    EXPECT_TRUE(CloseHandle(file));
    EXPECT_TRUE(Exists(name)) << "released, so not deleted";
    EXPECT_TRUE(DeleteFileA(name.c_str()));
}

TEST_F(OsHandlesTest, FileOwnerResetClosesTheOldHandleAndDeletesItsFile)
{
    const std::string first = NewTempFile(), second = NewTempFile();
    ASSERT_FALSE(first.empty() || second.empty());
    HANDLE firstFile = OpenAlone(first);
    HANDLE secondFile = OpenAlone(second);
    ASSERT_NE(firstFile, INVALID_HANDLE_VALUE);
    ASSERT_NE(secondFile, INVALID_HANDLE_VALUE);
    {
        FileOwner owner(firstFile);
        ASSERT_TRUE(owner.DeleteOnClose(first.c_str()));
        owner.Reset(secondFile);   // the path went with the first handle
        EXPECT_FALSE(CloseHandle(firstFile));
        EXPECT_FALSE(Exists(first));
        EXPECT_EQ(owner.get(), secondFile);
    }
    EXPECT_FALSE(CloseHandle(secondFile));
    EXPECT_TRUE(Exists(second));
    EXPECT_TRUE(DeleteFileA(second.c_str()));
}

TEST_F(OsHandlesTest, FileOwnerRefusesAPathThatCannotBeAWindowsPath)
{
    const std::string name = NewTempFile();
    ASSERT_FALSE(name.empty());
    const std::string tooLong(MAX_PATH, 'a');           // no room for its terminator
    const std::string longest(MAX_PATH - 1, 'a');
    {
        FileOwner owner;
        EXPECT_FALSE(owner.DeleteOnClose(nullptr));
        EXPECT_TRUE(owner.DeleteOnClose(longest.c_str()));
        EXPECT_TRUE(owner.DeleteOnClose(name.c_str()));
        EXPECT_FALSE(owner.DeleteOnClose(tooLong.c_str()));   // and `name` is no longer armed
    }
    EXPECT_TRUE(Exists(name));
    EXPECT_TRUE(DeleteFileA(name.c_str()));
}

}  // namespace
