// objects.cpp: the handle registry, stock objects, memory DCs, selection, deletion, the window
// and viewport origins, and the named-call fault injection of the software GDI.
//
// As in GDI, DeleteObject refuses a bitmap that a DC still selects; a brush deleted while selected
// lives on until it is deselected (DeleteObject still succeeds), a palette goes at once and its DCs
// fall back to the default palette, a bitmap is selected into one memory DC at a time (the stock
// bitmap into any), and deleting a DC frees what was waiting for its deselection.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "platform/posix/gdi/gdi_internal.h"
#include "platform/posix/posix_internal.h"

namespace wxplatform::gdi {
namespace {

// Handles are far from small integers and -1, so that a made-up handle is never a live one; a
// serial number that is never reused makes a stale handle unknown. The low 4 bits hold the kind.
constexpr uintptr_t kHandleBase = uintptr_t(0x5D) << 40;

struct Registry {
    std::unordered_map<uintptr_t, GdiObject*> objects;
    uintptr_t nextSerial = 1;
    long liveObjects = 0;
    long liveDcs = 0;
};

Registry& TheRegistry()
{
    static auto* registry = new Registry();   // never destroyed: hosts may delete objects late
    return *registry;
}

void Unregister(GdiObject* object)
{
    Registry& registry = TheRegistry();
    registry.objects.erase(object->handle);
    if (!object->stock) (object->kind == Kind::Dc ? registry.liveDcs : registry.liveObjects) -= 1;
}

void DestroyObject(GdiObject* object)
{
    Unregister(object);
    delete object;
}

// Everything a DC holds goes back; objects waiting for deletion go with it.
void DestroyDc(DeviceContext* dc)
{
    if (dc->bitmap) Deselect(dc->bitmap);
    if (dc->brush) Deselect(dc->brush);
    if (dc->palette) Deselect(dc->palette);
    ReleaseDevice(dc->device);
    DestroyObject(dc);
}

// A palette goes at once; the DCs that select it take the default palette instead.
void DestroyPalette(Palette* palette)
{
    Palette* fallback = DefaultPalette();
    for (auto& [handle, object] : TheRegistry().objects) {
        if (object->kind != Kind::Dc) continue;
        auto* dc = static_cast<DeviceContext*>(object);
        if (dc->palette != palette) continue;
        dc->palette = fallback;
        if (fallback) Select(fallback);
    }
    DestroyObject(palette);
}

template <class T>
T* MakeStock(T*& slot)
{
    if (slot) return slot;
    T* object = AllocObject<T>().release();
    if (object == nullptr) return nullptr;
    object->stock = true;
    if (Register(object) == 0) return nullptr;
    slot = object;
    return slot;
}

struct FaultSlot {
    const char* name;
    int countdown;
    bool overrideResult;
    int result;
};

// In the order of `Call`.
FaultSlot faults[] = {
    {"BitBlt", 0, false, 0}, {"CreateCompatibleDC", 0, false, 0}, {"CreateDIBSection", 0, false, 0},
    {"CreateHalftonePalette", 0, false, 0}, {"CreatePalette", 0, false, 0}, {"CreateSolidBrush", 0, false, 0},
    {"DeleteDC", 0, false, 0}, {"DeleteObject", 0, false, 0}, {"Escape", 0, false, 0}, {"FillRect", 0, false, 0},
    {"GdiFlush", 0, false, 0}, {"GetClipBox", 0, false, 0}, {"GetDeviceCaps", 0, false, 0}, {"GetPaletteEntries", 0, false, 0},
    {"GetPixel", 0, false, 0}, {"GetViewportOrgEx", 0, false, 0}, {"GetWindowOrgEx", 0, false, 0},
    {"PatBlt", 0, false, 0}, {"RealizePalette", 0, false, 0}, {"SelectObject", 0, false, 0},
    {"SelectPalette", 0, false, 0}, {"SetDIBitsToDevice", 0, false, 0}, {"SetPixel", 0, false, 0},
    {"SetViewportOrgEx", 0, false, 0}, {"SetWindowOrgEx", 0, false, 0}, {"StretchDIBits", 0, false, 0},
};
static_assert(sizeof faults / sizeof faults[0] == size_t(Call::Count), "one slot per call");

bool Arm(const char* name, int n, bool overrideResult, int result)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (name == nullptr) {
        for (FaultSlot& slot : faults) slot.countdown = 0;
        return true;
    }
    for (FaultSlot& slot : faults) {
        if (std::strcmp(slot.name, name) != 0) continue;
        slot.countdown = n > 0 ? n : 0;
        slot.overrideResult = overrideResult;
        slot.result = result;
        return true;
    }
    return false;
}

bool SetOrigin(HDC handle, int x, int y, POINT* previous, bool viewport)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(viewport ? Call::SetViewportOrgEx : Call::SetWindowOrgEx)) return FALSE;
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return FALSE;
    POINT& origin = viewport ? dc->viewportOrg : dc->windowOrg;
    if (previous) *previous = origin;
    origin = POINT{x, y};
    return TRUE;
}

BOOL GetOrigin(HDC handle, POINT* origin, bool viewport)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(viewport ? Call::GetViewportOrgEx : Call::GetWindowOrgEx)) return FALSE;
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr || origin == nullptr) return FALSE;
    *origin = viewport ? dc->viewportOrg : dc->windowOrg;
    return TRUE;
}

}  // namespace

std::mutex& GdiLock()
{
    static auto* lock = new std::mutex();
    return *lock;
}

uintptr_t Register(GdiObject* object)
{
    Registry& registry = TheRegistry();
    const uintptr_t handle = kHandleBase + (registry.nextSerial << 4) + uintptr_t(object->kind);
    try {
        registry.objects.emplace(handle, object);
    } catch (...) {
        delete object;
        return 0;
    }
    registry.nextSerial += 1;
    object->handle = handle;
    if (!object->stock) (object->kind == Kind::Dc ? registry.liveDcs : registry.liveObjects) += 1;
    return handle;
}

GdiObject* Lookup(const void* handle, Kind kind)
{
    const auto& objects = TheRegistry().objects;
    const auto found = objects.find(reinterpret_cast<uintptr_t>(handle));
    if (found == objects.end() || found->second->kind != kind) return nullptr;
    return found->second;
}

DeviceContext* LookupDc(HDC dc)
{
    return static_cast<DeviceContext*>(Lookup(dc, Kind::Dc));
}

void Select(GdiObject* object)
{
    object->selections += 1;
}

void Deselect(GdiObject* object)
{
    object->selections -= 1;
    if (object->selections == 0 && object->deletePending) DestroyObject(object);
}

Bitmap* StockBitmap()
{
    static Bitmap* stock = nullptr;
    if (stock) return stock;
    Bitmap* bitmap = MakeStock(stock);
    if (bitmap == nullptr) return nullptr;
    // The 1 x 1 monochrome bitmap of every new memory DC.
    Surface& s = bitmap->surface;
    s.width = 1;
    s.height = 1;
    s.bitCount = 1;
    s.colours = 2;
    s.table[1] = RGBQUAD{255, 255, 255, 0};
    if (!AllocateSurfaceBits(s)) {
        stock = nullptr;
        DestroyObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

Brush* StockBrush(int which)
{
    static Brush* white = nullptr;
    static Brush* black = nullptr;
    if (which == WHITE_BRUSH) {
        Brush* brush = MakeStock(white);
        if (brush) brush->colour = RGB(255, 255, 255);
        return brush;
    }
    if (which == BLACK_BRUSH) return MakeStock(black);   // colour 0
    return nullptr;
}

Palette* DefaultPalette()
{
    static Palette* stock = nullptr;
    if (stock) return stock;
    Palette* palette = MakeStock(stock);
    if (palette == nullptr) return nullptr;
    palette->entries = AllocArray<PALETTEENTRY>(kDefaultCount);
    if (!palette->entries) {
        stock = nullptr;
        DestroyObject(palette);
        return nullptr;
    }
    palette->count = kDefaultCount;
    std::memcpy(palette->entries.get(), DefaultColours(), sizeof(PALETTEENTRY) * kDefaultCount);
    return palette;
}

bool TakeFault(Call call, int usualResult, int* result)
{
    FaultSlot& slot = faults[size_t(call)];
    if (slot.countdown <= 0) return false;
    slot.countdown -= 1;
    if (slot.countdown != 0) return false;
    if (result) *result = slot.overrideResult ? slot.result : usualResult;
    return true;
}

bool TakeFault(Call call)
{
    return TakeFault(call, 0, nullptr);
}

}  // namespace wxplatform::gdi

using namespace wxplatform::gdi;

extern "C" {

HDC CreateCompatibleDC(HDC reference)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::CreateCompatibleDC)) return nullptr;
    Device* device = DefaultDisplay();
    if (reference != nullptr) {
        const DeviceContext* other = LookupDc(reference);
        if (other == nullptr) return nullptr;
        device = other->device;
    }
    Bitmap* bitmap = StockBitmap();
    Brush* brush = StockBrush(WHITE_BRUSH);
    Palette* palette = DefaultPalette();
    auto owned = AllocObject<DeviceContext>();
    if (device == nullptr || bitmap == nullptr || brush == nullptr || palette == nullptr || !owned) return nullptr;
    DeviceContext* dc = owned.get();
    dc->memory = true;
    const uintptr_t handle = Register(owned.release());
    if (handle == 0) return nullptr;
    dc->device = device;
    AddDeviceRef(device);
    dc->bitmap = bitmap;
    dc->brush = brush;
    dc->palette = palette;
    Select(bitmap);
    Select(brush);
    Select(palette);
    return reinterpret_cast<HDC>(handle);
}

BOOL DeleteDC(HDC handle)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::DeleteDC)) return FALSE;
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return FALSE;
    DestroyDc(dc);
    return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::SelectObject)) return nullptr;
    DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return nullptr;
    if (auto* bitmap = static_cast<Bitmap*>(Lookup(object, Kind::Bitmap))) {
        // Bitmaps go into memory DCs only, and into one at a time, except the stock bitmap.
        if (!dc->memory) return nullptr;
        if (bitmap == dc->bitmap) return object;
        if (bitmap->selections > 0 && !bitmap->stock) return nullptr;
        return reinterpret_cast<HGDIOBJ>(Reselect(dc->bitmap, bitmap));
    }
    if (auto* brush = static_cast<Brush*>(Lookup(object, Kind::Brush))) {
        return reinterpret_cast<HGDIOBJ>(Reselect(dc->brush, brush));
    }
    return nullptr;   // palettes go through SelectPalette; DCs and unknown handles are refused
}

BOOL DeleteObject(HGDIOBJ handle)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::DeleteObject)) return FALSE;
    if (auto* dc = LookupDc(static_cast<HDC>(handle))) {
        DestroyDc(dc);
        return TRUE;
    }
    GdiObject* object = Lookup(handle, Kind::Bitmap);
    if (object == nullptr) object = Lookup(handle, Kind::Brush);
    if (object == nullptr) object = Lookup(handle, Kind::Palette);
    if (object == nullptr) return FALSE;
    if (object->stock) return TRUE;
    if (object->kind == Kind::Palette) {
        DestroyPalette(static_cast<Palette*>(object));
    } else if (object->kind == Kind::Bitmap && object->selections > 0) {
        return FALSE;   // GDI refuses to delete a bitmap that a DC still selects
    } else if (object->selections > 0) {
        object->deletePending = true;
    } else {
        DestroyObject(object);
    }
    return TRUE;
}

HGDIOBJ GetStockObject(int which)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    GdiObject* object = nullptr;
    if (which == WHITE_BRUSH || which == BLACK_BRUSH) object = StockBrush(which);
    if (which == DEFAULT_PALETTE) object = DefaultPalette();
    return object ? reinterpret_cast<HGDIOBJ>(object->handle) : nullptr;
}

BOOL GdiFlush(void)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    return TakeFault(Call::GdiFlush) ? FALSE : TRUE;   // every call draws at once: nothing is queued
}

BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetOrigin(dc, x, y, previous, false);
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous)
{
    return SetOrigin(dc, x, y, previous, true);
}

BOOL GetWindowOrgEx(HDC dc, POINT* origin)
{
    return GetOrigin(dc, origin, false);
}

BOOL GetViewportOrgEx(HDC dc, POINT* origin)
{
    return GetOrigin(dc, origin, true);
}

int GetClipBox(HDC handle, RECT* rect)
{
    std::lock_guard<std::mutex> guard(GdiLock());
    if (TakeFault(Call::GetClipBox) || rect == nullptr) return 0;   // ERROR
    const DeviceContext* dc = LookupDc(handle);
    if (dc == nullptr) return 0;
    // No clip regions here: what the DC shows is its whole surface, or a printer's printable area
    // from its device origin. Device to logical: x + window origin - viewport origin.
    int64_t width, height;
    if (dc->OnPrinterPage()) {
        width = dc->device->horzRes;
        height = dc->device->vertRes;
    } else {
        width = dc->Target().width;
        height = dc->Target().height;
    }
    const auto logical = [](int64_t device, LONG window, LONG viewport) {
        return LONG(std::clamp<int64_t>(device + window - viewport, INT32_MIN, INT32_MAX));
    };
    *rect = RECT{logical(0, dc->windowOrg.x, dc->viewportOrg.x), logical(0, dc->windowOrg.y, dc->viewportOrg.y),
                 logical(width, dc->windowOrg.x, dc->viewportOrg.x),
                 logical(height, dc->windowOrg.y, dc->viewportOrg.y)};
    return width > 0 && height > 0 ? SIMPLEREGION : NULLREGION;
}

}  // extern "C"

namespace softgdi {

bool FailNthGdiCall(const char* name, int n)
{
    return Arm(name, n, false, 0);
}

bool FailNthGdiCall(const char* name, int n, int result)
{
    return Arm(name, n, true, result);
}

bool FaultPending()
{
    {
        std::lock_guard<std::mutex> guard(GdiLock());
        for (const FaultSlot& slot : faults)
            if (slot.countdown > 0) return true;
    }
    return wxplatform::AllocOrFileFaultPending();
}

long LiveGdiObjects()
{
    std::lock_guard<std::mutex> guard(GdiLock());
    return TheRegistry().liveObjects;
}

long LiveDeviceContexts()
{
    std::lock_guard<std::mutex> guard(GdiLock());
    return TheRegistry().liveDcs;
}

}  // namespace softgdi
