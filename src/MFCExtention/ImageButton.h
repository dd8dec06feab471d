// An owner-drawn push button: background, border, image (icon pair or bitmap pair with a
// transparent colour), caption and focus rectangle for every state, hover tracking in flat mode,
// sounds on hover and click, and check-box, popup-menu and web-address behaviours.
#pragma once

#include "framework/Afx.h"
#include "MFCExtention/IconMenu.h"

// Status numbers of the setters.
enum : DWORD
{
    // Every setter that succeeds returns this, including those that have nothing to check.
    BTNST_OK = 0,
    BTNST_INVALIDBITMAP = 1,
    BTNST_FAILEDMASK = 2,
    BTNST_INVALIDINDEX = 3,
    // SetPressedStyle returns this for any style other than 0 or 1.
    BTNST_BADPARAM = 6,
};

// nIdOut / hOut values that ask for a copy of the first bitmap.
#define BTNST_AUTO_GRAY (static_cast<UINT>(-2))
// As handle values these are -2 and -3. SetStateBitmaps recognises them and builds a grey or
// darkened copy of the first bitmap.
#define BTNST_AUTO_DARKER (static_cast<UINT>(-3))

class CImageButton : public CButton
{
public:
    // These index m_crColors. IN is used while hovered or pressed, FOCUS while focused, and OUT
    // otherwise, for both background and text.
    enum
    {
        BTNST_COLOR_BK_IN = 0,
        BTNST_COLOR_FG_IN,
        BTNST_COLOR_BK_OUT,
        BTNST_COLOR_FG_OUT,
        BTNST_COLOR_BK_FOCUS,
        BTNST_COLOR_FG_FOCUS,
        BTNST_MAX_COLORS
    };
    // Sets the image's place when there is a caption: left of it, above it, or right of it.
    // Without a caption the image is centred whatever this says.
    enum { ST_ALIGN_HORIZ = 0, ST_ALIGN_VERT = 1, ST_ALIGN_HORIZ_RIGHT = 2 };

    CImageButton();
    ~CImageButton() override;

    DWORD SetFlat(BOOL bFlat = TRUE, BOOL bRepaint = TRUE);
    DWORD SetPressedStyle(BYTE byStyle, BOOL bRepaint = TRUE);
    DWORD SetCheck(int nCheck, BOOL bRepaint = TRUE);
    // Always 0 or 1, as SetCheck and OnClicked store it.
    int GetCheck() const { return m_nCheck; }
    DWORD SetDefaultColors(BOOL bRepaint = TRUE);
    DWORD SetColor(BYTE byIndex, COLORREF crColor, BOOL bRepaint = TRUE);
    DWORD SetDrawBorder(BOOL bEnable = TRUE, BOOL bRepaint = TRUE);
    DWORD UseParentBackground(BOOL bRepaint = TRUE);
    DWORD SetURL(LPCTSTR lpszURL = nullptr);
    DWORD SetStateSound(LPCTSTR lpszSound, HMODULE hMod = nullptr, BOOL bClick = FALSE, BOOL bAsync = TRUE);
    DWORD LoadStateBitmaps(UINT nIdIn, COLORREF crIn, UINT nIdOut = 0, COLORREF crOut = 0);
    // Takes ownership of both bitmaps, which are deleted when replaced or on destruction. Building
    // each mask blackens that bitmap's transparent pixels.
    DWORD SetStateBitmaps(HBITMAP hIn, COLORREF crIn, HBITMAP hOut = nullptr, COLORREF crOut = 0);
    // Icon pair, popup menu, menu-notify target, own cursor and tooltip text: optional extras.
    DWORD SetStateIcons(HICON hIn, HICON hOut = nullptr);
    DWORD SetMenu(UINT nMenu, HWND hParentWnd, BOOL bRepaint = TRUE);
    DWORD SetMenuCallback(HWND hWnd, UINT nMessage, LPARAM lParam = 0);
    // The cursor is owned, and it is destroyed when replaced and in the destructor.
    BOOL SetBtnCursor(HCURSOR hCursor);
    void SetTooltipText(LPCTSTR lpszText, BOOL bActivate = TRUE);
    // Takes effect at the next paint, since no repaint is requested.
    void SetAlign(BYTE byAlign) { m_byAlign = byAlign; }
    void SetFlatFocus(BOOL bDrawFlatFocus) { m_bDrawFlatFocus = bDrawFlatFocus; }

    // Read-only views for the program's tests and derived classes.
    LPCTSTR GetURL() const { return m_szURL; }
    // Empty for a sound from a module, since only file names are copied into the buffer.
    LPCTSTR GetSoundName(BOOL bClick) const { return m_csSounds[bClick ? 1 : 0].szSound; }
    // An index out of range yields 0 instead of reading past the array.
    COLORREF GetColor(BYTE byIndex) const { return byIndex < BTNST_MAX_COLORS ? m_crColors[byIndex] : 0; }
    BOOL IsMouseOver() const { return m_bMouseOnButton; }
    BOOL IsCheckBox() const { return m_bIsCheckBox; }
    CSize GetPressedOffset() const { return CSize(m_ptPressedOffset.x, m_ptPressedOffset.y); }
    // nRecord & 1 keeps any index within the two records.
    HBITMAP GetStateBitmap(int nRecord) const { return m_csBitmaps[nRecord & 1].hBitmap; }
    CToolTipCtrl& GetToolTip() { return m_ToolTip; }
    CIconMenu& GetIconMenu() { return m_menuPopup; }

    // Where the click sound goes; tests replace it (the default plays it).
    typedef BOOL (*PlaySoundFn)(void* ctx, LPCWSTR pszSound, HMODULE hMod, DWORD dwFlags);
    static void SetSoundSeam(PlaySoundFn fn, void* ctx);
    // Where a web address goes; tests replace it (the default opens it with the shell).
    typedef BOOL (*OpenUrlFn)(void* ctx, LPCWSTR pszURL);
    static void SetUrlSeam(OpenUrlFn fn, void* ctx);

protected:
    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;
    virtual DWORD OnDrawBackground(CDC* pDC, CRect* pRect);
    virtual DWORD OnDrawBorder(CDC* pDC, CRect* pRect);
    virtual void DrawTheIcon(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed, BOOL bIsDisabled);
    virtual void DrawTheBitmap(CDC* pDC, BOOL bHasTitle, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed, BOOL bIsDisabled);
    virtual void DrawTheText(CDC* pDC, LPCTSTR lpszText, RECT* rpItem, CRect* rpCaption, BOOL bIsPressed, BOOL bIsDisabled);

    afx_msg UINT OnGetDlgCode();
    HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
    afx_msg void OnSysColorChange();
    afx_msg LRESULT OnSetStyle(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheckMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnGetCheckMsg(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
    afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
    afx_msg void OnEnable(BOOL bEnable);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnCancelMode();
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    BOOL OnClicked();

    void CancelHover();
    void FreeResources(BOOL bCheckForNULL = TRUE);
    void PrepareImageRect(BOOL bHasTitle, RECT* rpItem, CRect* rpTitle, BOOL bIsPressed, DWORD dwWidth,
                          DWORD dwHeight, CRect* rpImage);
    HBITMAP CreateBitmapMask(HBITMAP hSourceBitmap, DWORD dwWidth, DWORD dwHeight, COLORREF crTransColor);
    void PaintBk(CDC* pDC);
    void PlayRecord(int nRecord);

    // When TRUE, a disabled button shows its bitmap embossed through DrawState; otherwise the
    // normal bitmap is drawn.
    BOOL m_bShowDisabledBitmap;
    // Margin between the button edge and the image when a caption is present.
    POINT m_ptImageOrg;
    // Added to the image and caption positions while a button that is not a check box is pressed.
    POINT m_ptPressedOffset;
    BOOL m_bIsFlat;
    // Set only in flat mode while the cursor is over the button, and cleared by CancelHover.
    BOOL m_bMouseOnButton;
    BOOL m_bDrawTransparent;
    // This and the next two flags are refreshed from the draw-item state at the start of each
    // DrawItem, so they are current only during painting.
    BOOL m_bIsPressed;
    BOOL m_bIsFocused;
    BOOL m_bIsDisabled;
    // Decides the code OnGetDlgCode reports and the black frame that OnDrawBackground draws on
    // raised buttons.
    BOOL m_bIsDefault;
    BOOL m_bIsCheckBox;
    BYTE m_byAlign;
    BOOL m_bDrawBorder;
    BOOL m_bDrawFlatFocus;
    COLORREF m_crColors[BTNST_MAX_COLORS];
    // Owns the popup while it is open and receives the chosen command as a posted WM_COMMAND.
    HWND m_hParentWndMenu;
    // TRUE while the popup is open, so DrawItem shows the button pressed.
    BOOL m_bMenuDisplayed;
    CIconMenu m_menuPopup;
    HCURSOR m_hCursor;
    CToolTipCtrl m_ToolTip;
    // Cached copy of the parent background. m_pbmpOldBk is the bitmap that m_dcBk held before
    // m_bmpBk, and it is restored before clean-up.
    CDC m_dcBk;
    CBitmap m_bmpBk;
    CBitmap* m_pbmpOldBk;
    // When FALSE, hover is tracked only while the thread has an active window.
    BOOL m_bAlwaysTrack;
    int m_nCheck;
    // Low five bits of the original style, with a default push button turned into a plain one.
    UINT m_nTypeStyle;
    DWORD m_dwToolTipStyle;
    // An empty string means a click opens nothing.
    TCHAR m_szURL[260];

    // Record 0 is drawn while hovered, pressed or checked, and record 1 otherwise when it is
    // present.
    struct STRUCT_ICONS
    {
        HICON hIcon;
        DWORD dwWidth;
        DWORD dwHeight;
    } m_csIcons[2];

    struct STRUCT_BITMAPS
    {
        HBITMAP hBitmap;
        DWORD dwWidth;
        DWORD dwHeight;
        // Monochrome mask made by CreateBitmapMask, whose set bits mark transparent pixels.
        HBITMAP hMask;
        COLORREF crTransparent;
    } m_csBitmaps[2];

    struct STRUCT_CALLBACK
    {
        HWND hWnd;
        UINT nMessage;
        WPARAM wParam;
        LPARAM lParam;
    } m_csCallbacks;

    // Record 0 holds the hover sound and record 1 the click sound.
    struct STRUCT_SOUND
    {
        TCHAR szSound[260];
        // Points at szSound for a file name or at the caller's string for a module resource; null
        // means silence.
        LPCTSTR lpszSound;
        HMODULE hMod;
        DWORD dwFlags;
    } m_csSounds[2];

    DECLARE_MESSAGE_MAP()
};
