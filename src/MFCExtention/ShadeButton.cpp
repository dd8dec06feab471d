/*
 * Builds the button's 8-bit surfaces. SetRamp gives each surface a 256-entry palette, and
 * FillSurface writes palette indices in one of the shade patterns plus noise. ApplyShadeStyle
 * makes the normal, hover, pressed and disabled copies, and OnDrawBackground picks one by mouse
 * state. All randomness comes from rand(), so the results depend on the caller's seed.
 */
#include "MFCExtention/ShadeButton.h"

#include <cstdlib>

namespace {

void SetRamp(CDibImage& dib, COLORREF s, COLORREF f, COLORREF h)
{
    // This is a linear mix in 128ths: with i = 64 each channel is the average of a and b. Indices
    // 0 to 127 run from shadow toward face, and 128 to 255 run from face to highlight, reaching it
    // exactly at 255.
    auto mix = [](int a, int b, int i) { return BYTE((a * (128 - i) + b * i) / 128); };
    for (int i = 0; i < 128; ++i)
        dib.SetPaletteIndex(BYTE(i), mix(GetRValue(s), GetRValue(f), i), mix(GetGValue(s), GetGValue(f), i),
                            mix(GetBValue(s), GetBValue(f), i));
    for (int j = 1; j <= 128; ++j)
        dib.SetPaletteIndex(BYTE(127 + j), mix(GetRValue(f), GetRValue(h), j), mix(GetGValue(f), GetGValue(h), j),
                            mix(GetBValue(f), GetBValue(h), j));
}

struct Noise
{
    int n, d;
    // With n = 8, d = 2047, so rand() up to 32767 gives 0..16, and subtracting 8 gives -8..8. With
    // n = 0 the divisor stays nonzero and the result is 0 or 1.
    explicit Noise(int granularity) : n(granularity), d(32767 / (granularity ? 2 * granularity : 1)) {}
    int operator()() const { return std::rand() / d - n; }
};

} // namespace

CShadeButton::CShadeButton() {}

CShadeButton::~CShadeButton() {}

void CShadeButton::FillSurface(CDibImage& dib, UINT shadeID, BYTE granularity)
{
    const int w = int(dib.GetWidth()), h = int(dib.GetHeight());
    BYTE* bits = dib.GetBits();
    // A surface without area has nothing to fill (and every style divides by its sides).
    if (!bits || w <= 0 || h <= 0)
        return;
    const int line = int(dib.GetLineWidth());
    const int n = granularity;
    Noise noise(n);
    auto at = [&](int x, int r) -> BYTE& { return bits[r * line + x]; };
    // Values are masked to a byte, so anything past 255 or below 0 wraps instead of clamping.
    auto put = [&](int x, int r, int v) { at(x, r) = BYTE(v & 0xFF); };
    auto cube = [](int t) { return t * t * t; };

    switch (shadeID) {
    case SHS_DIAGSHADE: {
        // With n = 8, a = 119. The top-left pixel gets 8 + 119 = 127, the top-right is near 8 and
        // the bottom-left is near 245.
        int a = (255 - 2 * n) / 2;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                put(x, r, ((n + ((a * (w - x)) / w + (r * a) / h)) & 0xFF) + noise());
        break;
    }
    case SHS_HSHADE:
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                put(x, r, (r * (255 - 2 * n)) / h + n + noise());
        break;
    case SHS_VSHADE:
        for (int x = 0; x < w; ++x)
            for (int r = 0; r < h; ++r)
                put(x, r, ((255 - 2 * n) * (w - x)) / w + n + noise());
        break;
    case SHS_HBUMP:
        for (int r = 0; r < h; ++r) {
            // t runs from -127 to about 127 down the rows, and cube(127) / 16384 is 125. With n =
            // 8 the rows go from 128 - 117 = 11 to 128 + 117 = 245.
            int t = (255 * r) / h - 127;
            for (int x = 0; x < w; ++x)
                put(x, r, ((cube(t) / 16384) * (128 - n)) / 128 + 128 + noise());
        }
        break;
    case SHS_VBUMP:
        for (int x = 0; x < w; ++x) {
            int t = (255 * (w - x)) / w - 127;
            for (int r = 0; r < h; ++r)
                put(x, r, ((cube(t) / 16384) * (128 - n)) / 128 + 128 + noise());
        }
        break;
    case SHS_SOFTBUMP:
        for (int r = 0; r < h; ++r) {
            int a = (255 * r) / h - 127;
            for (int x = 0; x < w; ++x) {
                int b = (255 * (w - x)) / w - 127;
                int v = ((cube(b) / 16384 + cube(a) / 16384) * (128 - n)) / 128 + 128;
                // The value is clamped to n..255 - n before the noise, so noise of plus or minus n
                // keeps the sum within a byte.
                if (v < n)
                    v = n;
                if (v > 255 - n)
                    v = 255 - n;
                put(x, r, v + noise());
            }
        }
        break;
    case SHS_HARDBUMP: {
        for (int r = 0; r < h; ++r) {
            int t = (255 * r) / h - 127;
            for (int x = 0; x < w; ++x)
                put(x, r, ((cube(t) / 16384) * (64 - n) * 2) / 128 + 128 + noise());
        }
        // The rounded ends need a button of six pixels or more across (and two rows).
        int k = w / 6 < 16 ? w / 6 : 16;
        int q = (h * h) / 4;
        if (k == 0 || q == 0)
            break;
        // d traces a parabola, w/2 - k on the middle row and about w/2 at the top and bottom.
        // Pixels beyond it on either side get ramps from the edges, then noise is added in a
        // second pass.
        for (int r = 0; r < h; ++r) {
            int d = (k * (r - h / 2) * (r - h / 2)) / q - k + w / 2;
            for (int x = 0; x < w; ++x) {
                int e = x - w / 2;
                if (e > d)
                    put(x, r, (128 * (w - x)) / k + n);
                if (d + e < 0)
                    put(x, r, (255 - n) - (((128 * x) / k) & 0xFF));
            }
            for (int x = 0; x < w; ++x)
                put(x, r, at(x, r) + noise());
        }
        break;
    }
    case SHS_METAL: {
        dib.Clear(0);
        int m = w < h ? w : h;
        for (int i = 0; i < 200; ++i) {
            // There are 200 streaks, each running both diagonal ways from a random point. Each has
            // an index from 0 to 40 and a length up to half the shorter side.
            int x0 = std::rand() / (32767 / w);
            int y0 = std::rand() / (32767 / h);
            int len = (std::rand() / (32767 / m)) / 2;
            int c = std::rand() / 819;
            for (int j = 0; j < len; ++j) {
                if (x0 - j > 0 && y0 + j < h)
                    dib.SetPixelIndex(x0 - j, y0 + j, BYTE(c));
                if (x0 + j < w && y0 - j > 0)
                    dib.SetPixelIndex(x0 + j, y0 - j, BYTE(c));
            }
        }
        int a = (215 - 2 * n) / 2;
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x) {
                int v = at(x, r) + (a * (w - x)) / w + (r * a) / h;
                v += (std::rand() / noise.d) & 0xFF;
                put(x, r, v);
            }
        break;
    }
    default:
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < w; ++x)
                put(x, r, 128 + noise());
        break;
    }
}

void CShadeButton::ApplyShadeStyle(UINT shadeID, BYTE granularity, BYTE highlight, BYTE coloring, COLORREF color)
{
    CRect r;
    if (m_hWnd)
        GetWindowRect(&r);
    int w = r.Width(), h = r.Height();
    // The dotted-line strips get at least one pixel. A window with no area leaves m_dNormal empty,
    // and FillSurface then returns early.
    m_dh.Create(DWORD(w > 1 ? w : 1), 1, 8);
    m_dv.Create(1, DWORD(h > 1 ? h : 1), 8);
    m_dNormal.Create(DWORD(w > 0 ? w : 0), DWORD(h > 0 ? h : 0), 8);

    COLORREF s = ::GetSysColor(COLOR_BTNSHADOW), f = ::GetSysColor(COLOR_BTNFACE),
             hi = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    SetRamp(m_dh, s, f, hi);
    SetRamp(m_dv, s, f, hi);
    SetRamp(m_dNormal, s, f, hi);
    m_dNormal.BlendPalette(color, coloring);

    // Alternate pixels take 0 and 255, the two ends of the ramp, which makes dotted lines.
    for (DWORD x = 0; x < m_dh.GetWidth(); ++x)
        m_dh.SetPixelIndex(long(x), 0, (x & 1) ? 255 : 0);
    for (DWORD y = 0; y < m_dv.GetHeight(); ++y)
        m_dv.SetPixelIndex(0, long(m_dv.GetHeight() - 1 - y), (y & 1) ? 255 : 0);

    FillSurface(m_dNormal, shadeID, granularity);

    // The disabled copy keeps the normal look. The hover palette is blended toward the highlight
    // colour, and the pressed copy takes that palette too.
    m_dDisabled.Clone(&m_dNormal);
    m_dOver.Clone(&m_dNormal);
    m_dOver.BlendPalette(hi, highlight);
    m_dDown.Clone(&m_dOver);
}

DWORD CShadeButton::OnDrawBackground(CDC* pDC, CRect*)
{
    // A pressed button draws the hover surface one pixel down and right.
    if (!m_bMouseOnButton)
        m_dNormal.Draw(pDC->m_hDC, 0, 0);
    else if (m_bIsPressed)
        m_dOver.Draw(pDC->m_hDC, 1, 1);
    else
        m_dOver.Draw(pDC->m_hDC, 0, 0);
    return BTNST_OK;
}

DWORD CShadeButton::OnDrawBorder(CDC* pDC, CRect* pRect) { return CImageButton::OnDrawBorder(pDC, pRect); }
