// The skinned-list gallery dialog, run modally on a thread of its own while a test drives it.
#pragma once

#include "MFCExtention/MFCExtention.h"
#include "ListGalleryIds.h"
#include "ModalThread.h"

#include <atomic>
#include <functional>
#include <thread>

class CListGalleryDlg : public CDialog
{
public:
    CListGalleryDlg() : CDialog(IDD_LIST_GALLERY) {}

    CSkinListCtrl files, license, shortList;
    std::atomic<bool> ready{false};
    std::atomic<int> fileChanges{0};
    std::atomic<int> lastColumnClick{-1};
    std::function<void(CListGalleryDlg*)> onInit;

    // Runs fn on the dialog's own thread (captures and timers belong to that thread).
    void OnUiThread(const std::function<void()>& fn)
    {
        ::SendMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(&fn));
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    afx_msg BOOL OnEraseBkgnd(CDC* pDC);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnFileChanged(NMHDR*, LRESULT* pResult)
    {
        ++fileChanges;
        *pResult = 0;
    }
    void OnColumnClick(NMHDR* pNMHDR, LRESULT*) { lastColumnClick = reinterpret_cast<NMLISTVIEW*>(pNMHDR)->iSubItem; }
    LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }

    CBrush m_back;
    CFont m_titleFont;
    DECLARE_MESSAGE_MAP()
};

