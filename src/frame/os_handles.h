// os_handles.h: owners of GDI objects, device contexts, selections into a DC and file handles.
//
// Each undoes what it holds on every early return, until Release() hands it to the caller. GDI
// cannot delete a bitmap that a DC still selects, so declare the owners in this order: the
// object, the DC, then the selection of the object into the DC. Locals go in reverse: the old
// object is selected back first, the DC deleted next and the object last, which also frees the
// object when putting the old one back failed, since deleting a DC deselects what it held.
#pragma once

#include <cstddef>
#include <cstring>

#include "frame/handle_owner.h"
#include "platform/win32api.h"

namespace wx {

// Owns a GDI object (HBITMAP, HPALETTE, HBRUSH) until Release(); DeleteObject on scope exit.
template <class Handle>
void DeleteGdiObject(Handle object)
{
    DeleteObject(object);
}
template <class Handle>
using GdiObjectOwner = HandleOwner<Handle, DeleteGdiObject<Handle>>;

// Owns a device context made by CreateCompatibleDC until Release(); DeleteDC on scope exit.
inline void DeleteDeviceContext(HDC dc) { DeleteDC(dc); }
using DcOwner = HandleOwner<HDC, DeleteDeviceContext>;

// Selects an object into a DC and selects the object it displaced back on scope exit. A null
// object selects nothing; a failed SelectObject leaves the scope empty (false).
class SelectionScope {
public:
    SelectionScope() = default;
    SelectionScope(HDC dc, HGDIOBJ object) { Select(dc, object); }
    SelectionScope(const SelectionScope&) = delete;
    SelectionScope& operator=(const SelectionScope&) = delete;
    ~SelectionScope() { Restore(); }

    // True while a selection is held.
    explicit operator bool() const { return previous_ != nullptr; }
    HGDIOBJ previous() const { return previous_; }
    // Undoes any selection held, then selects `object` into `dc`; false when nothing was selected.
    bool Select(HDC dc, HGDIOBJ object)
    {
        Restore();
        if (object == nullptr) return false;
        previous_ = SelectObject(dc, object);
        dc_ = previous_ ? dc : nullptr;
        return previous_ != nullptr;
    }
    // False when GDI would not take the displaced object back: the object then stays selected.
    bool Restore()
    {
        const bool restored = previous_ == nullptr || SelectObject(dc_, previous_) != nullptr;
        dc_ = nullptr;
        previous_ = nullptr;
        return restored;
    }
    // The displaced object, which the caller now selects back.
    HGDIOBJ Release()
    {
        HGDIOBJ previous = previous_;
        dc_ = nullptr;
        previous_ = nullptr;
        return previous;
    }

private:
    HDC dc_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Selects a palette into a DC and selects the one it displaced back on scope exit, as a
// background palette so that putting it back takes no foreground rights from the window. A null
// palette selects nothing; a failed SelectPalette leaves the scope empty (false).
class PaletteScope {
public:
    PaletteScope(HDC dc, HPALETTE palette, BOOL forceBackground)
        : previous_(palette ? SelectPalette(dc, palette, forceBackground) : nullptr), dc_(previous_ ? dc : nullptr)
    {
    }
    PaletteScope(const PaletteScope&) = delete;
    PaletteScope& operator=(const PaletteScope&) = delete;
    ~PaletteScope()
    {
        if (previous_) SelectPalette(dc_, previous_, TRUE);
    }

    explicit operator bool() const { return previous_ != nullptr; }
    HPALETTE previous() const { return previous_; }
    // The displaced palette, which the caller now selects back.
    HPALETTE Release()
    {
        HPALETTE previous = previous_;
        previous_ = nullptr;
        return previous;
    }

private:
    HPALETTE previous_;
    HDC dc_;
};

// Owns a file handle until Release(); CloseHandle on scope exit, then DeleteFileA of the path
// that DeleteOnClose named, so that a swap file goes with its handle on every early return.
class FileOwner {
public:
    FileOwner() = default;
    explicit FileOwner(HANDLE file) : file_(file) {}
    FileOwner(const FileOwner&) = delete;
    FileOwner& operator=(const FileOwner&) = delete;
    ~FileOwner() { Reset(); }

    // CreateFileA fails with INVALID_HANDLE_VALUE, not null.
    explicit operator bool() const { return file_ != INVALID_HANDLE_VALUE && file_ != nullptr; }
    HANDLE get() const { return file_; }
    // The file at `path` is deleted too, after the handle is closed (also when no handle is held,
    // as when a file was named but could not be opened). The path is copied; false, and nothing
    // to delete, for a null path or one of MAX_PATH characters or more.
    bool DeleteOnClose(const char* path)
    {
        path_[0] = '\0';
        if (path == nullptr) return false;
        const void* end = std::memchr(path, '\0', MAX_PATH);
        if (end == nullptr) return false;
        std::memcpy(path_, path, size_t(static_cast<const char*>(end) - path) + 1);
        return true;
    }
    // The handle, now the caller's; the file is no longer deleted.
    HANDLE Release()
    {
        HANDLE file = file_;
        file_ = INVALID_HANDLE_VALUE;
        path_[0] = '\0';
        return file;
    }
    void Reset(HANDLE file = INVALID_HANDLE_VALUE)
    {
        if (*this) CloseHandle(file_);
        if (path_[0] != '\0') DeleteFileA(path_);
        file_ = file;
        path_[0] = '\0';
    }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    char path_[MAX_PATH] = {};
};

}  // namespace wx
