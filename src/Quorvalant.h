// The application object: the Unicode-layer gate, then the main dialog, run modally.
#pragma once

#include "framework/Afx.h"

// The Unicode layer's library, null until the loader hook has run (or when it cannot load).
extern HMODULE g_hUnicows;
// Loads "unicows.dll" for the layer and for the start-up gate.
extern "C" HMODULE __stdcall LoadUnicowsProc(void);
// The layer's documented hook pointer: it calls the hook when it needs its library.
extern "C" HMODULE(__stdcall* _PfnLoadUnicows)(void);
// The start-up gate: loads the layer; when it cannot, shows "Could not load unicows.dll" (no
// owner) and returns FALSE.
BOOL PassUnicodeLayerGate();

class CQuorvalantApp : public CWinApp
{
public:
    CQuorvalantApp();
    ~CQuorvalantApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
