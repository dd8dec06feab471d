/*
 * Helpers through which windowed tests drive the program's windows from another thread. They poll
 * the top-level windows of this process until one matches, send control messages as a user would,
 * copy screen pixels into an Image, and save and load those images as minimal PNG files through
 * zlib. The wait functions poll every 10 ms until their time-out. WritePng emits a single IDAT of
 * unfiltered 8-bit RGB rows, and ReadPng reverses this while also undoing the standard row
 * filters.
 */
#include "WindowDriver.h"

#include <zlib.h>

#include <stdio.h>

namespace windriver {

bool HaveDisplay()
{
    // Creating a throwaway 1x1 popup is the probe: it fails when this process cannot create
    // windows.
    HWND h = CreateWindowExW(0, L"STATIC", L"probe", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    if (!h)
        return false;
    DestroyWindow(h);
    return true;
}

namespace {

// The search criteria and the result of one EnumWindows pass.
struct FindData
{
    const wchar_t* caption;    // NULL: any
    const wchar_t* className;  // NULL: any
    int childId;               // 0: any
    HWND skip;
    HWND found;
};

BOOL CALLBACK FindProc(HWND h, LPARAM l)
{
    FindData* d = reinterpret_cast<FindData*>(l);
    DWORD pid = 0;
    GetWindowThreadProcessId(h, &pid);
    // Only visible windows of this process count, and hSkip lets a caller look past a dialog it
    // has already found.
    if (pid != GetCurrentProcessId() || !IsWindowVisible(h) || h == d->skip)
        return TRUE;
    // A required control id must exist as a child of the window.
    if (d->childId && !GetDlgItem(h, d->childId))
        return TRUE;
    wchar_t text[256];
    // A caption longer than 255 characters is cut off here and so never matches.
    GetWindowTextW(h, text, 256);
    if (d->caption && wcscmp(text, d->caption) != 0)
        return TRUE;
    if (d->className) {
        wchar_t cls[256];
        GetClassNameW(h, cls, 256);
        if (wcscmp(cls, d->className) != 0)
            return TRUE;
    }
    // Returning FALSE stops EnumWindows at the first match.
    d->found = h;
    return FALSE;
}

} // namespace

HWND WaitForWindow(const wchar_t* caption, const wchar_t* className, DWORD timeoutMs)
{
    return WaitForWindowWith(caption, className, 0, nullptr, timeoutMs);
}

HWND WaitForDialogWith(int nID, HWND hSkip, DWORD timeoutMs)
{
    // #32770 is the system's dialog window class.
    return WaitForWindowWith(nullptr, L"#32770", nID, hSkip, timeoutMs);
}

HWND WaitForWindowWith(const wchar_t* caption, const wchar_t* className, int childId, HWND hSkip, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        // The criteria are rebuilt on each pass so found starts out null.
        FindData d = {caption, className, childId, hSkip, nullptr};
        EnumWindows(FindProc, reinterpret_cast<LPARAM>(&d));
        if (d.found)
            return d.found;
        // Unsigned subtraction keeps the elapsed time correct across GetTickCount wrap-around.
        if (GetTickCount() - start > timeoutMs)
            return nullptr;
        Sleep(10);
    }
}

bool WaitGone(HWND hWnd, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    // A hidden window counts as gone, so this returns as soon as the window stops being visible,
    // even if it still exists.
    while (IsWindow(hWnd) && IsWindowVisible(hWnd)) {
        if (GetTickCount() - start > timeoutMs)
            return false;
        Sleep(10);
    }
    return true;
}

// Click, SetText and GetText send synchronously, so they return only after the control's thread
// has handled the message.
void Click(HWND hDlg, int nID) { SendMessageW(GetDlgItem(hDlg, nID), BM_CLICK, 0, 0); }

void SetText(HWND hDlg, int nID, const wchar_t* text) { SendMessageW(GetDlgItem(hDlg, nID), WM_SETTEXT, 0, LPARAM(text)); }

std::wstring GetText(HWND hDlg, int nID)
{
    wchar_t buf[1024];
    // WM_GETTEXT returns the number of characters copied, not counting the terminator, which is at
    // most 1023 here.
    LRESULT n = SendMessageW(GetDlgItem(hDlg, nID), WM_GETTEXT, 1024, LPARAM(buf));
    return std::wstring(buf, size_t(n));
}

void PressKey(HWND hWnd, UINT vk)
{
    // The keys are posted, not sent, so they pass through the target thread's message loop and
    // PreTranslateMessage as real input would.
    PostMessageW(hWnd, WM_KEYDOWN, vk, 1);
    PostMessageW(hWnd, WM_KEYUP, vk, LPARAM(0xC0000001u));
}

Image CaptureDC(HDC dc, int x, int y, int width, int height)
{
    Image img;
    if (width <= 0 || height <= 0)
        return img;
    img.width = width;
    img.height = height;
    HDC mem = CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the DIB top-down, so the first row in bits is the top screen row,
    // matching the Image order.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits per pixel each row is width*4 bytes with no padding, stored blue, green, red,
    // unused, which the loop below reorders into COLORREF.
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, dc, x, y, SRCCOPY);
    // GdiFlush makes the BitBlt reach the DIB memory before it is read.
    GdiFlush();
    img.pixels.resize(size_t(width) * size_t(height));
    const BYTE* p = static_cast<const BYTE*>(bits);
    for (size_t i = 0; i < img.pixels.size(); ++i)
        img.pixels[i] = RGB(p[i * 4 + 2], p[i * 4 + 1], p[i * 4]);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return img;
}

Image Capture(HWND hWnd, const RECT* rect)
{
    RECT wr;
    GetWindowRect(hWnd, &wr);
    // rect is in window coordinates and is offset by the window's screen position; with no rect
    // the whole window is taken.
    RECT r = rect ? *rect : RECT{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    // From the screen, so that what lies outside a window region shows as it is seen.
    HDC screen = GetDC(nullptr);
    Image img = CaptureDC(screen, wr.left + r.left, wr.top + r.top, r.right - r.left, r.bottom - r.top);
    ReleaseDC(nullptr, screen);
    return img;
}

namespace {

// PNG integers are big-endian, most significant byte first.
void Put32(std::vector<unsigned char>& out, uLong v)
{
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<unsigned char>(v >> s));
}

// A chunk is its length, a four-byte type, the data and a CRC over type and data but not the
// length, which is why start is taken after the length is written.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    Put32(out, uLong(data.size()));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, crc32(0, out.data() + start, uInt(out.size() - start)));
}

} // namespace

bool WritePng(const Image& image, const wchar_t* path)
{
    if (image.width <= 0 || image.height <= 0)
        return false;
    std::vector<unsigned char> raw;
    // Each row is one filter byte plus three bytes per pixel.
    raw.reserve(size_t(image.height) * (size_t(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);  // no filter
        for (int x = 0; x < image.width; ++x) {
            COLORREF c = image.At(x, y);
            raw.push_back(GetRValue(c));
            raw.push_back(GetGValue(c));
            raw.push_back(GetBValue(c));
        }
    }
    // compressBound gives the largest size compress can need, and packed is then trimmed to the
    // size it used.
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), uLong(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    Put32(ihdr, uLong(image.width));
    Put32(ihdr, uLong(image.height));
    // After the depth and colour type come the compression, filter and interlace methods, all
    // zero.
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", packed);
    Chunk(png, "IEND", {});
    FILE* f = _wfopen(path, L"wb");
    if (!f)
        return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // The result of fclose is checked too, since buffered data may fail to write only then.
    return fclose(f) == 0 && ok;
}

bool ReadPng(const wchar_t* path, Image& out)
{
    FILE* f = _wfopen(path, L"rb");
    if (!f)
        return false;
    std::vector<unsigned char> file;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof(buf), f)) > 0)
        file.insert(file.end(), buf, buf + n);
    fclose(f);
    // A file without the eight-byte PNG signature is rejected.
    if (file.size() < 8 || memcmp(file.data(), "\x89PNG\r\n\x1a\n", 8) != 0)
        return false;
    auto be32 = [&](size_t at) {
        return (uint32_t(file[at]) << 24) | (uint32_t(file[at + 1]) << 16) | (uint32_t(file[at + 2]) << 8) | file[at + 3];
    };
    std::vector<unsigned char> idat;
    int w = 0, h = 0;
    // Each chunk occupies 12 bytes beyond its data (length, type, CRC); CRCs are not checked, and
    // chunks other than IHDR and IDAT are skipped.
    for (size_t at = 8; at + 12 <= file.size();) {
        uint32_t len = be32(at);
        // A length that runs past the end of the file fails the read.
        if (at + 12 + len > file.size())
            return false;
        std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
        if (type == "IHDR") {
            w = int(be32(at + 8));
            h = int(be32(at + 12));
            // Only bit depth 8 with colour type 2 is accepted, with each side capped at 4096.
            if (file[at + 16] != 8 || file[at + 17] != 2 || w <= 0 || h <= 0 || w > 4096 || h > 4096)
                return false;
        } else if (type == "IDAT") {
            // The image data may be split over several IDAT chunks, so they are joined before
            // inflating.
            idat.insert(idat.end(), &file[at + 8], &file[at + 8] + len);
        }
        at += 12 + len;
    }
    std::vector<unsigned char> raw(size_t(h) * (size_t(w) * 3 + 1));
    uLongf rawLen = uLongf(raw.size());
    // w stays 0 when no IHDR was seen, and the inflated size must be exactly h rows of 1+3w bytes,
    // so a 2x2 image needs 14.
    if (w == 0 || uncompress(raw.data(), &rawLen, idat.data(), uLong(idat.size())) != Z_OK || rawLen != raw.size())
        return false;
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * size_t(h), 0);
    std::vector<unsigned char> prev(size_t(w) * 3, 0), row(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        const unsigned char* line = &raw[size_t(y) * (size_t(w) * 3 + 1)];
        int filter = line[0];
        for (size_t i = 0; i < row.size(); ++i) {
            // a, b and c are the byte three to the left (the same channel of the previous pixel),
            // the byte above and the byte above-left, each 0 at the left edge or in the first row.
            int a = i >= 3 ? row[i - 3] : 0, b = prev[i], c = i >= 3 ? prev[i - 3] : 0;
            int x = line[1 + i];
            switch (filter) {
            // Filters 1 to 4 are Sub, Up, Average and Paeth, 0 and unknown values leave the byte
            // as stored, and the sum wraps modulo 256 when it is stored in row.
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: {
                // Paeth picks whichever of a, b and c lies closest to a+b-c, preferring a and then
                // b on ties; a=10, b=20, c=15 gives p=15, distances 5, 5 and 0, and so c.
                int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                x += (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
                break;
            }
            default: break;
            }
            row[i] = (unsigned char)x;
        }
        for (int x = 0; x < w; ++x)
            out.pixels[size_t(y) * size_t(w) + size_t(x)] = RGB(row[size_t(x) * 3], row[size_t(x) * 3 + 1], row[size_t(x) * 3 + 2]);
        // prev keeps the decoded previous row, not the raw one, which Up, Average and Paeth need.
        prev = row;
    }
    return true;
}

} // namespace windriver
