// The installer's button: an image button whose background is a generated 8-bit shade surface
// (a ramp from the shadow through the face to the highlight colour, in one of eight patterns with
// noise), and a lighter copy while the pointer is over it.
#pragma once

#include "MFCExtention/DibImage.h"
#include "MFCExtention/ImageButton.h"

class CShadeButton : public CImageButton
{
public:
    enum
    {
        SHS_NOISE = 0,
        SHS_DIAGSHADE = 1,
        SHS_HSHADE = 2,
        SHS_VSHADE = 3,
        SHS_HBUMP = 4,
        SHS_VBUMP = 5,
        SHS_SOFTBUMP = 6,
        SHS_HARDBUMP = 7,
        SHS_METAL = 8,
    };

    CShadeButton();
    ~CShadeButton() override;

    void ApplyShadeStyle(UINT shadeID = 0, BYTE granularity = 8, BYTE highlight = 10, BYTE coloring = 0,
                         COLORREF color = 0);

    const CDibImage& GetNormalSurface() const { return m_dNormal; }
    const CDibImage& GetHoverSurface() const { return m_dOver; }

    // The fill of a surface as the button makes it (rand() draws included), for tests.
    static void FillSurface(CDibImage& dib, UINT shadeID, BYTE granularity);

protected:
    DWORD OnDrawBackground(CDC* pDC, CRect* pRect) override;
    DWORD OnDrawBorder(CDC* pDC, CRect* pRect) override;

    CDibImage m_dNormal;
    CDibImage m_dDown;
    CDibImage m_dDisabled;
    CDibImage m_dOver;
    CDibImage m_dh;
    CDibImage m_dv;
};
