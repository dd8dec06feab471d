// A flicker-free stand-in for a device context: drawing goes to an off-screen bitmap that is
// copied to the real DC when the object goes.
#pragma once

#include "framework/Afx.h"

class CMemDC : public CDC
{
public:
    explicit CMemDC(CDC* pDC, const CRect* pRect = nullptr);
    ~CMemDC() override;
    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    CBitmap m_bitmap;
    CBitmap* m_oldBitmap;
    CDC* m_pDC;
    CRect m_rect;
    BOOL m_bMemDC;
};
