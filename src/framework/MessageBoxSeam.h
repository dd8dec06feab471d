// Every message box of the program goes through this one seam. Tests install a hook that
// records the box and answers it; console tools install the standard-input answerer.
#pragma once

#include <windows.h>

// Returns the button the user pressed (IDOK, IDYES, IDNO, ...).
typedef int (*MessageBoxHook)(void* context, HWND hOwner, LPCWSTR text, LPCWSTR caption, UINT type);

// Installs a hook (NULL restores the real message box) and returns the previous one.
MessageBoxHook SetMessageBoxHook(MessageBoxHook hook, void* context = nullptr);

// Shows a message box through the seam.
int ShowMessageBox(HWND hOwner, LPCWSTR text, LPCWSTR caption, UINT type);

// Caption used by AfxMessageBox; the program's name unless set.
void SetMessageBoxTitle(LPCWSTR title);
LPCWSTR GetMessageBoxTitle();

// Hook for console tools: prints caption and text to standard output and reads the answer from
// standard input ("y"/"n"; an empty line or end of input answers no, or OK for an OK-only box).
int ConsoleMessageBoxHook(void* context, HWND hOwner, LPCWSTR text, LPCWSTR caption, UINT type);
