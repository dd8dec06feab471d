// Base of the installer's dialogs: a background bitmap in place of the dialog face, a window shape
// (from a region resource, traced from the bitmap, or the plain rectangle), static children drawn
// transparently over the bitmap, and dragging the window by its body.
#pragma once

#include "framework/Afx.h"

class CBitmapDialog : public CDialog
{
public:
    CBitmapDialog(UINT nIDTemplate, CWnd* pParent = nullptr, LPCTSTR lpszBitmapResource = nullptr,
                  UINT nBitmapResID = 0, DWORD dwIgnored = 0, CBitmap* pBitmap = nullptr);
    ~CBitmapDialog() override;

    BOOL SetBitmap(UINT nResID, UINT nRegionResID);
    BOOL LoadBitmap(LPCTSTR lpszResourceName, LPCTSTR lpszFileName);
    BOOL CopyBitmap(CBitmap* pSource);
    void AttachBitmap(CBitmap* pBitmap);
    void ReleaseBitmap();
    void SetShaped(BOOL bShaped);
    void SetTransparentColor(COLORREF cr);
    void BuildWindowRegion(BOOL bScan, UINT nRegionResID, LPCTSTR lpszSaveFile);

    BOOL HasBitmap() const { return m_bHasBitmap; }
    CBitmap* GetBitmap() const { return m_pBitmap; }

protected:
    void CommonConstruct(LPCTSTR lpszBitmapResource, UINT nBitmapResID, DWORD dwIgnored, CBitmap* pBitmap);

    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

    BOOL m_bShaped;

public:
    BOOL m_bTransparentStatics;

protected:
    HBRUSH m_hHollowBrush;
    COLORREF m_crTransparent;

public:
    BOOL m_bDragAnywhere;

protected:
    BOOL m_bOwnsBitmap;
    BOOL m_bHasBitmap;
    CBitmap* m_pBitmap;

private:
    void ApplyRegion(HRGN hRgn);
    HRGN TraceRegion();
    static void SaveRegion(HRGN hRgn, LPCTSTR lpszFile, BOOL* pbApply);

    DECLARE_MESSAGE_MAP()
};
