/*
 * Gives a CBitmapDialog and its controls the shared small skinned look. The dialog is sized and
 * loses its caption before the background bitmap goes on. Buttons and the label then take their
 * captions from the g_szMessages slots the caller chooses. CEndInstallDialog calls these from
 * OnInitDialog, after DoDataExchange has bound its controls.
 */
#include "SkinnedMessageDialog.h"

#include "MessageTable.h"
#include "resource.h"

void SkinSmallDialog(CBitmapDialog& dlg)
{
    dlg.MoveWindow(0, 0, 330, 150, FALSE);
    CRect client;
    dlg.GetClientRect(&client);
    // The client rect is read while the caption still stands, so it is the size the window shrinks
    // to once the caption goes. The move further down restores 330 x 150.
    dlg.ModifyStyle(WS_CAPTION, 0, SWP_FRAMECHANGED);
    dlg.MoveWindow(&client, FALSE);
    dlg.SetShaped(FALSE);
    dlg.SetTransparentColor(255);
    dlg.m_bTransparentStatics = TRUE;
    dlg.m_bDragAnywhere = TRUE;
    dlg.SetBitmap(IDB_SMALL_BACKGROUND, 0);
    dlg.MoveWindow(0, 0, 330, 150, FALSE);
    // A rectangular window: no shape left over from its smaller size before the last move.
    dlg.SetWindowRgn(nullptr, FALSE);
    dlg.CenterWindow();
}

void SkinSmallButton(CShadeButton& button, int x, int y, int nSlot)
{
    button.MoveWindow(x, y, 100, 22, FALSE);
    button.SetStateSound(MAKEINTRESOURCEW(IDR_CLICK_SOUND), AfxGetInstanceHandle(), TRUE, FALSE);
    button.ApplyShadeStyle(2, 8, 10, 0, 0);
    button.SetColor(1, 0, TRUE);
    button.SetColor(3, 0, TRUE);
    button.SetColor(5, 0, TRUE);
    // nSlot indexes g_szMessages directly, so it must name an existing slot.
    button.SetWindowText(g_szMessages[nSlot]);
}

void SkinSmallLabel(CLabel& label, int nSlot, int y, int nFontSize)
{
    label.SetText(g_szMessages[nSlot]);
    label.SetTransparent(TRUE);
    label.SetTextColor(0);
    label.MoveWindow(0, y, 330, 50, FALSE);
    label.SetFontSize(nFontSize);
    label.SetFontBold(TRUE);
}
