#pragma once
// A top-level window holding one movie control of a given size, for the viewer program, its tests
// and the window benchmark. Movies come from the program's resources by id, or from a file that is
// put into a scratch copy of the program as a MOVIERESOURCE.
#include <string>
#include <vector>

#include "MovieStatic.h"
#include "WindowDriver.h"
#include "MovieCtrl/win32/SPlayerControl.h"

namespace movieview {

// Makes `bytes` the program's resource `id` (through a scratch copy of this executable loaded as
// data); false with a message on failure.
bool UseMovieBytes(const std::vector<uint8_t>& bytes, int id, std::string* error);
// The movie's own size in pixels from its header; false when it is not a movie.
bool MovieSize(const std::vector<uint8_t>& bytes, int* width, int* height);
// Bytes of MOVIERESOURCE `id` of this program (empty when missing).
std::vector<uint8_t> ResourceMovie(int id);

// A fake clock for stepping frames exactly (the host reads it instead of timeGetTime).
void UseFakeClock(uint32_t start = 1000);
void AdvanceFakeClock(uint32_t ms);
void UseSystemClock();

// What the window's own surface holds now (read through its DC, so drawing that the display has
// not been sent yet is seen too).
windriver::Image CaptureClient(HWND hWnd, const RECT* rect = nullptr);

class Viewer
{
public:
    Viewer();
    ~Viewer();
    // Creates the window with a control of w x h pixels at the screen's top-left corner.
    bool Create(int w, int h);
    void Destroy();
    // Opens the movie of resource id and paints it once.
    int Open(int resourceId, bool highQuality = true);
    // Stops the control's real timers (frames are then stepped with StepFrame).
    void StopRealTimers();
    // One frame step as the renderer makes it: clock ticks of the frame timer's period until the
    // level-0 frame moves; each tick is a WM_TIMER followed by any paint it asked for.
    bool StepFrame();
    // Dispatches messages for ms milliseconds (real time).
    void Pump(DWORD ms);
    // Sends a message to the control and lets paints through.
    LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    HWND Window() const { return m_hFrame; }
    HWND Control() const { return m_control.m_hWnd; }
    CMovieStatic& ControlObject() { return m_control; }
    // The host behind the control, or null when the control has no player.
    SMovieHost* Host();

private:
    HWND m_hFrame;
    CMovieStatic m_control;
};

}  // namespace movieview
