/*
 * Writes traces and assertion reports to the debugger output. Each failed assertion atomically
 * increments a process-wide counter, logs "file(line)", and returns whether a debugger is attached
 * so that ASSERT can break.
 */
#include "framework/Debug.h"

#include "framework/CString.h"

#include <stdio.h>

namespace {
volatile LONG g_assertFailures = 0;
}

void AfxTrace(LPCWSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    CString text;
    text.FormatV(pszFormat, args);
    va_end(args);
    OutputDebugStringW(text);
}

BOOL AfxAssertFailedLine(LPCSTR pszFile, int nLine)
{
    InterlockedIncrement(&g_assertFailures);
    char text[MAX_PATH + 64];
    _snprintf(text, sizeof(text), "Assertion failed: %s(%d)\n", pszFile ? pszFile : "?", nLine);
    text[sizeof(text) - 1] = 0;
    OutputDebugStringA(text);
    return IsDebuggerPresent();
}

long AfxAssertFailureCount() { return g_assertFailures; }
