// Assertions and traces. A failed assertion names its file and line in the debugger output and
// breaks into the debugger only when one is attached; then the program goes on.
#pragma once

#include <windows.h>

// Writes the formatted text (wide format, %s = wide string) to the debugger output.
void AfxTrace(LPCWSTR pszFormat, ...);
// Reports a failed assertion; returns TRUE when a debugger is attached and should break.
BOOL AfxAssertFailedLine(LPCSTR pszFile, int nLine);
// Number of failed assertions so far (tests read it).
long AfxAssertFailureCount();

#define AFX_DEBUG_BREAK() \
    do { if (IsDebuggerPresent()) DebugBreak(); } while (0)

#define ASSERT(f) \
    do { if (!(f) && AfxAssertFailedLine(__FILE__, __LINE__)) DebugBreak(); } while (0)
#define VERIFY(f) ASSERT(f)
#define TRACE AfxTrace
#define TRACE0(sz) AfxTrace(L"%s", sz)
#define TRACE1(sz, p1) AfxTrace(sz, p1)
#define TRACE2(sz, p1, p2) AfxTrace(sz, p1, p2)
#define TRACE3(sz, p1, p2, p3) AfxTrace(sz, p1, p2, p3)
