#include "MovieCtrl/win32/SPlayerControl.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace {

// Engine traces go to the debugger output.
void DebugTraceSink(const char* line)
{
    wchar_t wide[1024];
    // A line longer than the 1024-character buffer makes the conversion return 0, and it is then
    // dropped.
    int n = ::MultiByteToWideChar(CP_ACP, 0, line, -1, wide, 1024);
    if (n <= 0)
        return;
    wide[1023] = 0;
    ::OutputDebugStringW(wide);
}

}  // namespace

void SPlayerControl::Repaint(int left, int top, int right, int bottom)
{
    movie::SRect r;
    r.xmin = left;
    r.xmax = right;
    r.ymin = top;
    r.ymax = bottom;
    m_host.InvalidateStageRect(r);
}

IPlayerControl* CreatePlayerControl()
{
    // The sink is set on every call, before the control is made, so traces from constructing the
    // host already reach the debugger.
    movie::SetTraceSink(&DebugTraceSink);
    // Returns null when allocation fails, instead of throwing.
    return new (std::nothrow) SPlayerControl;
}
