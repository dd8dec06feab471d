// Opening a document or web address with the shell's "open" verb; tests replace where it goes.
#pragma once

#include <windows.h>

typedef BOOL (*ShellOpenFn)(void* context, HWND hOwner, LPCWSTR lpszTarget);

// Opens the target (no parameters, no folder, normal show). FALSE when the shell refused.
BOOL ShellOpen(HWND hOwner, LPCWSTR lpszTarget);
// NULL restores the shell. Returns the previous seam.
ShellOpenFn SetShellOpenSeam(ShellOpenFn fn, void* context = nullptr);
