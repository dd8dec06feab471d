// A list control's column header drawn from the skin's bitmaps, with its texts in the skin's small
// font.
#pragma once

#include "MFCExtention/SkinPiece.h"
#include "framework/Afx.h"

class CSkinHeaderCtrl : public CHeaderCtrl
{
public:
    CSkinHeaderCtrl() = default;

    // The font the header texts are drawn in: the skin's own face, or a fixed stand-in where that
    // face is not installed. Made on first use; the header keeps it.
    CFont* GetSkinFont();
    // The face GetSkinFont settled on.
    const CString& GetSkinFontFace();

protected:
    // The header keeps the skin's font (its height fits the skin's bitmaps) whatever font the list
    // hands it.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);

    CFont m_font;
    CString m_face;
    CSkinPiece m_middle{130}, m_leftEdge{223}, m_rightEdge{191};

    DECLARE_MESSAGE_MAP()
};
