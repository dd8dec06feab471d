// Drives windows of the program under test from another thread: finds them, waits for them,
// clicks and types into controls, and captures what they show.
#pragma once

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace windriver {

// TRUE when this process can create windows (a display is there).
bool HaveDisplay();

// Waits up to timeoutMs for a visible top-level window of this process with the caption
// (and class, when given). NULL on time-out.
HWND WaitForWindow(const wchar_t* caption, const wchar_t* className = nullptr, DWORD timeoutMs = 10000);
// The same for a visible dialog of this process, other than hSkip, that holds control nID.
HWND WaitForDialogWith(int nID, HWND hSkip = nullptr, DWORD timeoutMs = 10000);
// Either search: caption, class and control id when given (NULL, NULL, 0: any), not hSkip.
HWND WaitForWindowWith(const wchar_t* caption, const wchar_t* className, int childId, HWND hSkip, DWORD timeoutMs);
// Waits until the window is gone (destroyed or hidden).
bool WaitGone(HWND hWnd, DWORD timeoutMs = 10000);

// Clicks a button control of a dialog as the user would (through its own message).
void Click(HWND hDlg, int nID);
void SetText(HWND hDlg, int nID, const wchar_t* text);
std::wstring GetText(HWND hDlg, int nID);
// Posts a key press (down and up) to a window.
void PressKey(HWND hWnd, UINT vk);

// 32-bit pixels of a screen region, top row first.
struct Image
{
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
// True when a colour channel of the two pixels differs by more than the tolerance.
inline bool PixelsDiffer(COLORREF a, COLORREF b, int tolerance)
{
    return abs(GetRValue(a) - GetRValue(b)) > tolerance || abs(GetGValue(a) - GetGValue(b)) > tolerance ||
           abs(GetBValue(a) - GetBValue(b)) > tolerance;
}
// Copies a rectangle of a device context's pixels.
Image CaptureDC(HDC dc, int x, int y, int width, int height);
// Captures a region of the window (window coordinates; the whole window when rect is NULL).
Image Capture(HWND hWnd, const RECT* rect = nullptr);
// Writes the image as PNG; false on failure.
bool WritePng(const Image& image, const wchar_t* path);
// Reads a PNG as WritePng writes it (8-bit RGB, any row filter) back, for comparing with goldens;
// false when the file is missing or of another kind.
bool ReadPng(const wchar_t* path, Image& out);

} // namespace windriver
