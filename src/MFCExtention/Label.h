// A static text that paints itself: its own colour and font, solid or transparent background,
// raised or sunken 3-D text, blinking, rotated text, and a link mode. Setters chain.
#pragma once

#include "framework/Afx.h"

// Notification code a link label sends its parent when clicked (without the shell).
#define NM_LINKCLICK 0x8200

class CLabel : public CStatic
{
public:
    CLabel();
    ~CLabel() override;

    virtual CLabel& SetBkColor(COLORREF crBkgnd);
    virtual CLabel& SetTextColor(COLORREF crText);
    virtual CLabel& SetText(const CString& strText);
    virtual CLabel& SetFontBold(BOOL bBold);
    virtual CLabel& SetFontName(const CString& strFont);
    virtual CLabel& SetFontUnderline(BOOL bSet);
    virtual CLabel& SetFontItalic(BOOL bSet);
    virtual CLabel& SetFontSize(int nSize);
    virtual CLabel& SetSunken(BOOL bSet);
    virtual CLabel& SetBorder(BOOL bSet);
    virtual CLabel& SetTransparent(BOOL bSet);
    virtual CLabel& SetBlinkText(BOOL bBlink);
    virtual CLabel& SetBlinkBackground(BOOL bBlink);
    virtual CLabel& SetLink(BOOL bLink, BOOL bOpenWithShell);
    virtual CLabel& SetLinkCursor(HCURSOR hCursor);
    virtual CLabel& SetText3D(BOOL bSet, int nType = 0);
    virtual CLabel& SetRotationAngle(UINT nAngle, BOOL bRotation);
    virtual CLabel& SetText3DHiliteColor(COLORREF cr3DHiliteColor);

    const LOGFONTW& GetLogFont() const { return m_lf; }
    COLORREF GetTextColor() const { return m_crText; }
    BOOL IsTransparent() const { return m_bTransparent; }
    BOOL GetBlinkPhase() const { return m_bState; }
    int GetBlinkType() const { return m_Type; }

    // Where a link label's text goes; tests replace it (the default opens it with the shell).
    typedef BOOL (*OpenLinkFn)(void* ctx, LPCWSTR pszTarget);
    static void SetOpenSeam(OpenLinkFn fn, void* ctx);

protected:
    void ReconstructFont();
    void RedrawNow();
    afx_msg void OnPaint();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnSetText(WPARAM wParam, LPARAM lParam);

    COLORREF m_crText;
    COLORREF m_cr3DHiliteColor;
    HBRUSH m_hwndBrush;
    HBRUSH m_hBackBrush;
    LOGFONTW m_lf;
    CFont m_font;
    BOOL m_bState;
    BOOL m_bTimer;
    BOOL m_bLink;
    BOOL m_bTransparent;
    BOOL m_bFont3d;
    BOOL m_bToolTips;
    BOOL m_bRotation;
    int m_Type;
    HCURSOR m_hCursor;
    int m_3dType;

    DECLARE_MESSAGE_MAP()
};
