// The logical palette a background bitmap is shown with on palette screens.
#pragma once

#include "framework/Afx.h"

// Fills pal from the colour table of the DIB section hDib (bitmaps of up to 256 colours); a
// bitmap with more colours gets the halftone palette.
void CreateDibPalette(HBITMAP hDib, CPalette& pal);
