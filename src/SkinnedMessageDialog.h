// The look the installer's two small skinned dialogs share: the small background, a centred bold
// label and shaded buttons, laid out in pixels.
#pragma once

#include "MFCExtention/MFCExtention.h"

// Lays out and skins a small dialog: 330 x 150 pixels over background 184, centred.
void SkinSmallDialog(CBitmapDialog& dlg);
// A shaded button at (x, y), 100 x 22, with the click sound and black text; caption from a slot.
void SkinSmallButton(CShadeButton& button, int x, int y, int nSlot);
// The message label: the text of a slot, transparent black bold text across the dialog.
void SkinSmallLabel(CLabel& label, int nSlot, int y, int nFontSize);
