/*
 * Routes ShellOpen to the function installed by SetShellOpenSeam, with its context, or otherwise
 * to ShellExecuteW with the "open" verb.
 */
#include "ShellOpen.h"

#include <shellapi.h>

namespace {
ShellOpenFn g_fn = nullptr;
void* g_context = nullptr;
}  // namespace

BOOL ShellOpen(HWND hOwner, LPCWSTR lpszTarget)
{
    if (g_fn)
        return g_fn(g_context, hOwner, lpszTarget);
    // ShellExecuteW reports success with a value above 32.
    return INT_PTR(ShellExecuteW(hOwner, L"open", lpszTarget, nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

ShellOpenFn SetShellOpenSeam(ShellOpenFn fn, void* context)
{
    ShellOpenFn old = g_fn;
    g_fn = fn;
    g_context = context;
    return old;
}
