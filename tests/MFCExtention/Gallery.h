// The control gallery: one skinned dialog with every skinned control in each of its states,
// run modally on a thread of its own while a test drives it.
#pragma once

#include "MFCExtention/MFCExtention.h"
#include "GalleryIds.h"
#include "ModalThread.h"

#include <atomic>
#include <functional>
#include <thread>

// A label whose blink phase a test can pin, so captures are the same every time.
class CPinnedLabel : public CLabel
{
public:
    void PinPhase(BOOL bOn)
    {
        if (m_bTimer)
            KillTimer(1);
        m_bTimer = FALSE;
        m_bState = bOn;
        Invalidate();
    }
};

class CGalleryDlg : public CBitmapDialog
{
public:
    CGalleryDlg() : CBitmapDialog(IDD_GALLERY) {}
    ~CGalleryDlg() override;

    CLabel title;
    CShadeButton buttons[6];
    CShadeButton checks[4];
    CLabel checkLabel, radioLabel;
    CLabel solid, transparent, raised, sunken3d, rotated, link, centred, bordered;
    CPinnedLabel blink;
    CImageListCtrl list;
    CStatic placeholders[5];
    CLabel progressText;
    CBitmapProgress* progress[4] = {};
    CBitmap* skin = nullptr;
    CLabel folderLabel;
    CEditTrans folder;
    CShadeButton browse;

    std::atomic<bool> ready{false};
    std::atomic<int> clicks{0};
    std::atomic<int> linkNotifies{0};
    std::atomic<int> listChanges{0};
    std::function<void(CGalleryDlg*)> onInit;

    // Runs fn on the dialog's own thread (window shapes and timers belong to that thread).
    void OnUiThread(const std::function<void()>& fn)
    {
        ::SendMessageW(m_hWnd, WM_APP + 1, 0, reinterpret_cast<LPARAM>(&fn));
    }

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnButton(UINT nID) { (void)nID; ++clicks; }
    void OnLinkNotify(NMHDR*, LRESULT* pResult)
    {
        ++linkNotifies;
        *pResult = 0;
    }
    void OnListChanged(NMHDR*, LRESULT* pResult)
    {
        ++listChanges;
        *pResult = 0;
    }
    afx_msg void OnDestroy();
    LRESULT OnRun(WPARAM, LPARAM lParam)
    {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

