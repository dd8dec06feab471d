#include "MFCExtention/EditTrans.h"

BEGIN_MESSAGE_MAP(CEditTrans, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
    ON_CONTROL_REFLECT(EN_UPDATE, OnUpdate)
    ON_CONTROL_REFLECT(EN_KILLFOCUS, OnUpdate)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CEditTrans::CEditTrans() : m_TextColor(RGB(0, 0, 0)), m_BackColor(COLORREF(-1)) {}

CEditTrans::~CEditTrans()
{
    if (m_Brush.m_hObject == ::GetStockObject(NULL_BRUSH))
        m_Brush.Detach();
}

HBRUSH CEditTrans::CtlColor(CDC* pDC, UINT)
{
    // A stock brush is only let go of, never deleted.
    if (m_Brush.m_hObject == ::GetStockObject(NULL_BRUSH))
        m_Brush.Detach();
    m_Brush.DeleteObject();
    if (m_BackColor == COLORREF(-1)) {
        m_Brush.Attach(::GetStockObject(NULL_BRUSH));
        pDC->SetBkMode(TRANSPARENT);
    } else {
        m_Brush.CreateSolidBrush(m_BackColor);
        pDC->SetBkColor(m_BackColor);
    }
    pDC->SetTextColor(m_TextColor);
    return static_cast<HBRUSH>(m_Brush.m_hObject);
}

void CEditTrans::OnUpdate() { RepaintBehind(); }

void CEditTrans::OnLButtonDown(UINT nFlags, CPoint point)
{
    RepaintBehind();
    CEdit::OnLButtonDown(nFlags, point);
}

void CEditTrans::RepaintBehind()
{
    CWnd* parent = GetParent();
    if (!parent || !m_hWnd)
        return;
    CRect r;
    GetWindowRect(&r);
    parent->ScreenToClient(&r);
    r.DeflateRect(2, 2);
    // With erase: the skinned parent paints its bitmap in the erase step, and without it the old
    // glyphs would stay behind the transparent text.
    parent->InvalidateRect(&r, TRUE);
}
