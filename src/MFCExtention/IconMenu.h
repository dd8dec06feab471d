// An owner-drawn menu with an icon column, check marks, radio dots, embossed disabled images and
// right-aligned accelerator texts, loaded from a menu template by itself.
#pragma once

#include "framework/Afx.h"

#include <vector>

// The record behind each owner-drawn item; its address is the item's data value.
struct CIconMenuData
{
    CIconMenuData() = default;
    ~CIconMenuData() { delete pImageList; }
    CIconMenuData(const CIconMenuData&) = delete;
    CIconMenuData& operator=(const CIconMenuData&) = delete;

    void SetText(LPCWSTR s) { text = s ? s : L""; }

    CString text;
    int nImageIndex = -1;
    int nGlobalOffset = -1;
    int nOwnOffset = -1;
    UINT nFlags = 0;
    UINT_PTR nID = 0;
    BOOL bInUse = FALSE;
    CImageList* pImageList = nullptr;
};

class CIconMenu : public CMenu
{
public:
    CIconMenu();
    ~CIconMenu() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    virtual BOOL LoadMenu(UINT nIDResource);
    virtual BOOL LoadMenu(LPCTSTR lpszResourceName);
    virtual BOOL DestroyMenu();

    BOOL AppendODMenu(LPCTSTR lpszText, UINT nFlags, UINT_PTR nID, int nIconNormal);
    LRESULT FindKeyboardShortcut(UINT nChar, UINT nFlags, CMenu* pMenu);
    static BOOL IsMenu(CMenu* pMenu);
    static BOOL IsMenu(HMENU hMenu);
    BOOL GetMenuText(UINT id, CString& string, UINT nFlags);
    // Places an icon for the command in the shared image list (the place is its global offset).
    static int AddSharedIcon(UINT nID, HICON hIcon);
    // Images for checked items that have none of their own. The menu takes the list (it goes with
    // the menu's records) and the submenus of its template draw from it too. An index counts only
    // above 0: nSelected while the item is selected, nUnselected otherwise and in its stead.
    void SetCheckImages(CImageList* pList, int nSelected, int nUnselected);
    // Whether the image ids given to AppendODMenu are icon handles instead of toolbar resource ids.
    void SetIconsAreHandles(BOOL bHandles) { m_bIconsAreHandles = bHandles; }

    // The Windows version code (0..7), computed once.
    static int GetVersionCode();
    // Whether the current desktop theme is the classic one (read once from the registry).
    static BOOL IsClassicTheme();
    // The theme test on a registry value as read (not necessarily terminated): exposed for tests.
    static BOOL ThemeNameIsClassic(const BYTE* pData, DWORD cbData);
    // Whether the standard theme of the one system with a flat menu look is in force (version code
    // 7, classic theme not current). Tests fix the answer to see both looks (1 or 0; -1 asks the
    // system again).
    static void OverrideStandardTheme(int nAnswer);
    static BOOL IsStandardTheme();

    int GetItemCountRecords() const { return int(m_items.size()); }
    const CIconMenuData* GetRecord(int nPos) const
    {
        return nPos >= 0 && nPos < int(m_items.size()) ? m_items[size_t(nPos)] : nullptr;
    }

protected:
    void InsertSpaces();
    void SynchronizeMenu();
    CIconMenu* FindMenuOption(UINT nID, int& nPos);
    CIconMenu* FindOwnedMenu(HMENU hMenu);
    void ReleaseRecords();
    // Takes the check images (deleting a list of its own first) and hands them to its submenus.
    void UseCheckImages(CImageList* pList, BOOL bShared, int nSelected, int nUnselected);
    int AddToolbarImage(UINT nToolbar, UINT nID);
    static void DrawEmbossed(CDC* pDC, CImageList* pList, int nIndex, CPoint pt, COLORREF crBack);
    void DrawClassic(LPDRAWITEMSTRUCT lpDrawItemStruct, CIconMenuData* pData);
    void DrawFlat(LPDRAWITEMSTRUCT lpDrawItemStruct, CIconMenuData* pData);
    // The item's image list and index (its own image first, else the shared list), or null.
    CImageList* ItemImages(const CIconMenuData* pData, int& nIndex) const;
    void DrawCheckMark(CDC* pDC, const CRect& box, UINT nItemID);
    void DrawItemText(CDC* pDC, const CIconMenuData* pData, const CRect& rcText, COLORREF crText, BOOL bShadow);

    std::vector<CIconMenuData*> m_items;
    std::vector<HMENU> m_subMenus;
    std::vector<CIconMenu*> m_ownedSubs;  // submenus made while loading a template
    int m_iconX;
    int m_iconY;
    COLORREF m_bitmapBackground;
    BOOL m_bUseBitmapBackground;
    CImageList* m_checkMaps;
    BOOL m_bCheckMapsShared;
    int m_nSelectedCheck;
    int m_nUnselectedCheck;
    BOOL m_bIconsAreHandles;
    BOOL m_bLoaded;
};
