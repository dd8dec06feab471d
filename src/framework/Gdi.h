// GDI object owners. Each deletes the object it holds when destroyed (stock objects excepted:
// Attach them and Detach before the owner goes).
#pragma once

#include <windows.h>

class CDC;

// Owner of one GDI handle for all the typed wrappers. Copying is deleted so that exactly one
// object deletes the handle, and the virtual destructor lets derived wrappers be destroyed through
// a base pointer.
class CGdiObject
{
public:
    CGdiObject() : m_hObject(nullptr) {}
    virtual ~CGdiObject() { DeleteObject(); }
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    // Copies up to nCount bytes of the object's description into lpObject and returns the bytes
    // written, or 0 on failure.
    int GetObject(int nCount, LPVOID lpObject) const { return ::GetObjectW(m_hObject, nCount, lpObject); }
    BOOL CreateStockObject(int nIndex) { return Attach(::GetStockObject(nIndex)); }

    // NULL when empty. It is public, so assigning it directly skips Attach's deletion of the
    // previous object.
    HGDIOBJ m_hObject;
};

class CPen : public CGdiObject
{
public:
    CPen() {}
    // The result of CreatePen is not kept; check GetSafeHandle to find out whether creation
    // succeeded.
    CPen(int nPenStyle, int nWidth, COLORREF crColor) { CreatePen(nPenStyle, nWidth, crColor); }
    BOOL CreatePen(int nPenStyle, int nWidth, COLORREF crColor)
    {
        return Attach(::CreatePen(nPenStyle, nWidth, crColor));
    }
    // These typed conversions let a wrapper be passed straight to Win32 calls that expect the
    // specific handle type.
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }
};

class CBrush : public CGdiObject
{
public:
    CBrush() {}
    explicit CBrush(COLORREF crColor) { CreateSolidBrush(crColor); }
    BOOL CreateSolidBrush(COLORREF crColor) { return Attach(::CreateSolidBrush(crColor)); }
    BOOL CreatePatternBrush(class CBitmap* pBitmap);
    // GetSysColorBrush returns a system-owned brush, so it falls under the stock-object rule
    // above: Detach it before the owner is destroyed.
    BOOL CreateSysColorBrush(int nIndex) { return Attach(::GetSysColorBrush(nIndex)); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }
    static CBrush* FromHandle(HBRUSH h);
};

class CFont : public CGdiObject
{
public:
    BOOL CreateFontIndirect(const LOGFONTW* lpLogFont) { return Attach(::CreateFontIndirectW(lpLogFont)); }
    BOOL CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                    BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                    BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename)
    {
        return Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline,
                                    cStrikeOut, nCharSet, nOutPrecision, nClipPrecision, nQuality,
                                    nPitchAndFamily, lpszFacename));
    }
    // nPointSize in tenths of a point; the height follows the device's vertical resolution
    // (the screen's when pDC is NULL).
    BOOL CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, CDC* pDC = nullptr);
    BOOL CreatePointFontIndirect(const LOGFONTW* lpLogFont, CDC* pDC = nullptr);
    // The result is the number of bytes written, or 0 when nothing is held or the call fails.
    int GetLogFont(LOGFONTW* pLogFont) const { return GetObject(sizeof(LOGFONTW), pLogFont); }
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }
    static CFont* FromHandle(HFONT h);
};

class CBitmap : public CGdiObject
{
public:
    BOOL LoadBitmap(UINT nIDResource);
    BOOL LoadBitmap(LPCWSTR lpszResourceName);
    BOOL CreateCompatibleBitmap(CDC* pDC, int nWidth, int nHeight);
    BOOL CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitcount, const void* lpBits)
    {
        return Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitcount, lpBits));
    }
    BOOL CreateBitmapIndirect(const BITMAP* lpBitmap) { return Attach(::CreateBitmapIndirect(lpBitmap)); }
    int GetBitmap(BITMAP* pBitMap) const { return GetObject(sizeof(BITMAP), pBitMap); }
    DWORD GetBitmapBits(DWORD dwCount, LPVOID lpBits) const
    {
        // Copies at most dwCount bytes of pixel data and returns the number copied.
        return DWORD(::GetBitmapBits(static_cast<HBITMAP>(m_hObject), LONG(dwCount), lpBits));
    }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }
    static CBitmap* FromHandle(HBITMAP h);
};

class CPalette : public CGdiObject
{
public:
    BOOL CreatePalette(const LOGPALETTE* lpLogPalette) { return Attach(::CreatePalette(lpLogPalette)); }
    BOOL CreateHalftonePalette(CDC* pDC);
    UINT GetPaletteEntries(UINT nStart, UINT nCount, LPPALETTEENTRY lpEntries) const
    {
        return ::GetPaletteEntries(static_cast<HPALETTE>(m_hObject), nStart, nCount, lpEntries);
    }
    // GetObject on a palette with a WORD buffer writes its entry count. n starts at 0, so an empty
    // or failed palette reports 0.
    int GetEntryCount() const
    {
        WORD n = 0;
        ::GetObjectW(m_hObject, sizeof(n), &n);
        return n;
    }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }
};

class CRgn : public CGdiObject
{
public:
    BOOL CreateRectRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateRectRgn(x1, y1, x2, y2)); }
    BOOL CreateRectRgnIndirect(LPCRECT r) { return Attach(::CreateRectRgnIndirect(r)); }
    BOOL CreateEllipticRgn(int x1, int y1, int x2, int y2) { return Attach(::CreateEllipticRgn(x1, y1, x2, y2)); }
    BOOL CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
    {
        return Attach(::CreateRoundRectRgn(x1, y1, x2, y2, w, h));
    }
    // mode is the polygon fill mode, ALTERNATE or WINDING, which decides how self-overlapping
    // areas count as inside.
    BOOL CreatePolygonRgn(const POINT* pts, int n, int mode) { return Attach(::CreatePolygonRgn(pts, n, mode)); }
    // n is the size of the RGNDATA block in bytes; x is an optional transform and may be NULL.
    BOOL CreateFromData(const XFORM* x, int n, const RGNDATA* d) { return Attach(::ExtCreateRegion(x, DWORD(n), d)); }
    // The combined region is written into the one this wrapper already holds, so it must exist
    // first. a must be non-null; b may be NULL for RGN_COPY. The result is the region type, or
    // ERROR.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode)
    {
        return ::CombineRgn(static_cast<HRGN>(m_hObject), static_cast<HRGN>(a->m_hObject),
                            b ? static_cast<HRGN>(b->m_hObject) : nullptr, mode);
    }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(static_cast<HRGN>(m_hObject), x, y); }
    // Bytes needed when lpRgnData is NULL, else bytes written (0 on failure).
    int GetRegionData(LPRGNDATA lpRgnData, int nCount) const
    {
        return int(::GetRegionData(static_cast<HRGN>(m_hObject), DWORD(nCount), lpRgnData));
    }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(static_cast<HRGN>(m_hObject), x, y); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }
};
