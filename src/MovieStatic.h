#pragma once
// The main dialog's movie control: a static control that owns one player and turns window
// messages (paint, timers, mouse, keys, palette, commands) into player-control calls, with the
// device context the player is to use lent for the length of each call.
#include "framework/Afx.h"
#include "MovieCtrl/win32/MovieHost.h"

// Commands of the control's menu (resource 129).
enum
{
    ID_MOVIE_ZOOMIN = 0x8003,
    ID_MOVIE_ZOOMOUT = 0x8004,
    ID_MOVIE_SHOWALL = 0x8005,
    ID_MOVIE_HIGHQUALITY = 0x8006,
    ID_MOVIE_PLAY = 0x8007,
    ID_MOVIE_LOOP = 0x8008,
    ID_MOVIE_REWIND = 0x8009,
    ID_MOVIE_FORWARD = 0x800A,
    ID_MOVIE_BACK = 0x800B,
    ID_MOVIE_ABOUT = 0x800C,
};

// Virtual keys passed on to the player: a key at position i goes on as key code i + 1.
extern const UINT g_keyTable[19];

class CMovieStatic : public CStatic
{
public:
    CMovieStatic();
    ~CMovieStatic() override;

    // Closes the player; the next OpenMovie makes a new one.
    void DestroyPlayer();
    // Opens the movie whose resource id stands in MovieResourceId (the name selects nothing).
    int OpenMovie(const char* name);

    IPlayerControl* m_pPlayerControl;
    int m_nZoom;
    int m_bHighQuality;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnPaint();
    afx_msg void OnDestroy();
    afx_msg void OnTimer(UINT_PTR nIDEvent);
    afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnActivateApp(BOOL bActive, DWORD dwThreadID);
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint point);
    afx_msg void OnZoomIn();
    afx_msg void OnZoomOut();
    afx_msg void OnShowAll();
    afx_msg void OnHighQuality();
    afx_msg void OnPlay();
    afx_msg void OnLoop();
    afx_msg void OnRewind();
    afx_msg void OnForward();
    afx_msg void OnBack();
    afx_msg void OnAbout();
    afx_msg LRESULT OnMovieDeferred(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    // Creates the player when there is none and attaches the window when it has none.
    bool EnsurePlayer(bool attach);
    // Lends the control's DC to the player; EndDC gives it back (when the player still exists).
    void BeginDC();
    void EndDC();
    // Realizes the identity palette in the control's DC; true when entries changed.
    bool RealizeIdentityPalette();
};
