// Flat classic-look buttons drawn by the program: raised 3-D edges from the button colours, sunken
// when pressed. The base draws push buttons; the check box, radio and toggle classes add their
// own behaviour. Each takes an existing button over (subclassing) or creates one.
#pragma once

#include "framework/Afx.h"

// Looks: the ordinary one, the radio button's, and a variant with a brighter light edge and a
// window-frame outline.
#define BEVEL_TYPE_NORMAL 1
#define BEVEL_TYPE_RADIO 2
#define BEVEL_TYPE_SOFT 3

class CBevelButton : public CButton
{
public:
    CBevelButton();
    ~CBevelButton() override;
    BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

    // The look (BEVEL_TYPE_*); the colours and pens are rebuilt.
    void SetBevelType(int nType, BOOL bRedraw = TRUE);
    int GetBevelType() const { return m_nType; }
    BOOL IsPressed() const { return m_bPressed; }
    // The button kind it was made with (BS_PUSHBUTTON, BS_AUTOCHECKBOX, ...); it is drawn by us.
    UINT GetKindStyle() const { return m_nKindStyle; }
    // 0 highlight, 1 light, 2 face, 3 between face and shadow, 4 shadow, 5 dark shadow,
    // 6 between shadow and dark shadow.
    COLORREF GetBevelColor(int nIndex) const { return nIndex >= 0 && nIndex < 7 ? m_colors[nIndex] : CLR_INVALID; }
    // The square of the check mark in client coordinates (12 x 12).
    CRect GetCheckRect() const;

protected:
    enum { clrHighlight, clrLight, clrFace, clrFaceShadow, clrShadow, clrDkShadow, clrShadowDark, clrCount };

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    // Raised or sunken 2-pixel edge and the face inside; bChecked fills a latched button lighter.
    virtual void DrawBevel(CDC* pDC, CRect r, BOOL bSunken, BOOL bChecked, BOOL bDisabled);
    virtual void DrawCheckMark(CDC* pDC, const CRect& box, int nCheck, BOOL bPressed, BOOL bDisabled);
    virtual void DrawRadioMark(CDC* pDC, const CRect& box, int nCheck, BOOL bPressed, BOOL bDisabled);
    void DrawCaption(CDC* pDC, CRect r, UINT nFormat, BOOL bDisabled, BOOL bFocus);
    // Whether the push look shows pushed in: held down, or a latched state.
    virtual BOOL IsLatched() const { return FALSE; }

    void BuildColors();
    void FreePens();
    // Repaints after a state change: the whole push-like button, else only the check mark.
    void Redraw();
    BOOL IsCheckStyle() const;
    BOOL IsRadioStyle() const;
    BOOL IsAutoRadioStyle() const { return m_nKindStyle == BS_AUTORADIOBUTTON; }
    void NotifyClicked();

    // Press tracking shared by the check box and the radio button: a press by the mouse is
    // followed while the pointer moves; End...Press says whether the press ends in a click.
    void BeginMousePress();
    void FollowMousePress(CPoint point);
    BOOL EndMousePress(CPoint point);
    void BeginSpacePress(UINT nChar, UINT nFlags);
    BOOL EndSpacePress(UINT nChar);

    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg void OnSysColorChange();
    LRESULT OnSetCheck(WPARAM wParam, LPARAM);
    LRESULT OnGetCheck(WPARAM, LPARAM) { return m_nCheck; }
    LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);

    int m_nType;
    UINT m_nKindStyle;
    BOOL m_bPressed;
    int m_nCheck;
    BOOL m_bMouseDown;  // a press by the mouse is being followed
    BOOL m_bSpaceDown;  // a press by the space bar is being followed
    COLORREF m_colors[clrCount];
    CPen m_pens[clrCount];

    DECLARE_MESSAGE_MAP()
};
