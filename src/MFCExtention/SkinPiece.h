// One bitmap of the skin, loaded from the program's resources on first use and drawn at its own
// size or stretched.
#pragma once

#include "framework/Afx.h"

class CSkinPiece
{
public:
    explicit CSkinPiece(UINT nResID) : m_nResID(nResID) {}

    // Draws the bitmap with its top-left corner at (x, y), stretched to cx by cy (a size of 0 or less
    // keeps the bitmap's own in that direction). FALSE when the resource is missing.
    BOOL Draw(CDC* pDC, int x, int y, int cx = 0, int cy = 0);
    // The bitmap's own size (0 by 0 when the resource is missing).
    CSize GetSize();

private:
    BOOL Load();

    UINT m_nResID;
    BOOL m_bTried = FALSE;
    CBitmap m_bitmap;
    CSize m_size;
};
