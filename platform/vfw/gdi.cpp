// GDI memory device contexts and 24-bit DIB sections: what DrawDib draws into.
#include <cstddef>
#include <new>
#include <unordered_set>

#include "platform/vfw/internal.h"

namespace {

// Every dc made by CreateCompatibleDC and not yet deleted. memoryDc checks handles against this
// set, so a handle that was deleted or never made here maps to null.
std::unordered_set<MemoryDc*>& liveDcs() {
    static std::unordered_set<MemoryDc*> dcs;
    return dcs;
}

// Every bitmap made by CreateDIBSection and not yet deleted. SelectObject and DeleteObject act
// only on members of this set.
std::unordered_set<GdiObject*>& liveBitmaps() {
    static std::unordered_set<GdiObject*> bitmaps;
    return bitmaps;
}

HDC toHandle(MemoryDc* dc) { return reinterpret_cast<HDC>(dc); }

}  // namespace

MemoryDc* vfw::memoryDc(HDC dc) {
    // The cast only produces an address to look up. The pointer is returned only when the set
    // holds it.
    MemoryDc* candidate = reinterpret_cast<MemoryDc*>(dc);
    return liveDcs().count(candidate) ? candidate : nullptr;
}

HDC CreateCompatibleDC(HDC /*dc*/) {
    MemoryDc* dc = new (std::nothrow) MemoryDc;
    if (!dc) return nullptr;
    liveDcs().insert(dc);
    return toHandle(dc);
}

BOOL DeleteDC(HDC handle) {
    MemoryDc* dc = vfw::memoryDc(handle);
    if (!dc) return FALSE;
    // The bitmap outlives the dc. Its back pointer is cleared so that it is left unselected.
    if (dc->bitmap) dc->bitmap->selectedInto = nullptr;
    liveDcs().erase(dc);
    delete dc;
    return TRUE;
}

HBITMAP CreateDIBSection(HDC /*dc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset) {
    // *bits is cleared first so that every failure below leaves it null.
    if (bits) *bits = nullptr;
    if (!info || !bits || usage != DIB_RGB_COLORS || section || offset != 0) return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The height's magnitude is taken in 64 bits, because negating the most negative LONG does not
    // fit in 32.
    const int64_t height = h.biHeight < 0 ? -static_cast<int64_t>(h.biHeight) : h.biHeight;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 24 ||
        h.biCompression != BI_RGB || !vfw::pictureSizeOk(h.biWidth, height))
        return nullptr;
    GdiObject* bitmap = new (std::nothrow) GdiObject;
    if (!bitmap) return nullptr;
    bitmap->width = h.biWidth;
    bitmap->height = static_cast<int>(height);
    bitmap->topDown = h.biHeight < 0;
    // For example, a width of 5 gives 15 bytes, padded to 16.
    bitmap->stride = vfw::dibStride(bitmap->width);
    try {
        // A 5 x 2 section gets 16 * 2 + 256 = 288 zeroed bytes. The assign can throw on
        // allocation, and that is answered with null.
        bitmap->bits.assign(static_cast<size_t>(bitmap->stride) * bitmap->height + vfw::kScalerSlack, 0);
    } catch (...) {
        delete bitmap;
        return nullptr;
    }
    // The bitmap is registered only once its buffer exists.
    liveBitmaps().insert(bitmap);
    *bits = bitmap->bits.data();
    return bitmap;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
    MemoryDc* dc = vfw::memoryDc(handle);
    if (!dc || !object || !liveBitmaps().count(object)) return nullptr;
    GdiObject* previous = dc->bitmap;
    // Reselecting the same bitmap changes nothing and returns it.
    if (previous == object) return previous;
    // A bitmap sits in at most one dc, so it is taken from whichever dc held it.
    if (object->selectedInto) object->selectedInto->bitmap = nullptr;
    // The bitmap that was selected before comes back to the caller unselected.
    if (previous) previous->selectedInto = nullptr;
    dc->bitmap = object;
    object->selectedInto = dc;
    return previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    if (!object || !liveBitmaps().count(object)) return FALSE;
    // Freed even while selected: the dc then draws into nothing.
    if (object->selectedInto) object->selectedInto->bitmap = nullptr;
    liveBitmaps().erase(object);
    delete object;
    return TRUE;
}
