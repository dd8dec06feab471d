#pragma once
// The player in a Windows child window: timers, invalidation, the client rectangle, movies from
// the program's MOVIERESOURCE resources, host commands, cursors and the off-screen bits.
#include <windows.h>

#include <string>
#include <vector>

#include "MovieCtrl/player/Player.h"
#include "MovieCtrl/win32/SNativeBits.h"

// Cursor kinds the player asks for: arrow, help, cross, I-beam.
const int kMovieCursorKinds = 4;

class SMovieHost : public movie::SPlayer
{
public:
    SMovieHost();
    ~SMovieHost() override;

    void AttachWindow(HWND hWnd);
    HWND Window() const { return m_hWnd; }
    HDC GetPlayerDC();
    void SetPlayerDC(HDC hDC) { m_hDC = hDC; }
    // A tick of the frame timer. Its period is a tenth of the frame interval, so most ticks find
    // no frame due: unless the caller lent a DC, the window's own DC is taken only by a tick that
    // draws, and given back at its end.
    void FrameTick();
    // Loads put off while a movie was streaming in, in the order asked.
    void RunDeferredLoads();
    size_t DeferredLoads() const { return m_deferred.size(); }
    bool Streaming() const { return m_streaming > 0; }

    // ---- Host operations ----
    int StartTimers(int32_t frameMs, int32_t caretMs) override;
    void StopTimers() override;
    void InvalidateWindow() override;
    void GetWindowClientRect(movie::SRect* out) override;
    void ResizeToMovie(int32_t, int32_t) override {}
    void HostGetURLPost(const char*, const char*, uint32_t, const uint8_t*, movie::SLoadRequest*) override {}
    void HostGetURL(const char* url, const char* window, movie::SLoadRequest* request) override;
    movie::SStreamRecord* HostAbortStream(movie::SStreamRecord* stream) override;
    void HostCommand(const char* command, const char* args) override;
    void UpdateHostState(const movie::SHostState& state) override;
    int UpdateCursor() override;
    uint32_t HostTime() override;
    bool CreateHostBits(movie::CBitBuffer* bits, const movie::SRect& client) override;
    void BltBits(const movie::SRect& pixels) override;
    void BltRects(const movie::SRect* rects, int count) override;
    void BltWhite() override;

    HCURSOR m_cursors[kMovieCursorKinds];
    HWND m_hWnd;
    UINT_PTR m_frameTimer;
    UINT_PTR m_caretTimer;
    HDC m_hDC;
    HMENU m_hSavedMenu;

private:
    struct Deferred
    {
        std::string url, window;
        movie::SLoadRequest* request;  // the load's target; the player frees it when the load ends
    };
    void PostDeferred(WPARAM what);
    // The DC to draw into: the one lent, or inside FrameTick the window's, taken at first use.
    HDC DrawingDC();

    SNativeBits m_native;
    int m_streaming;  // loads in progress (a movie's first frames run its actions inside one)
    std::vector<Deferred> m_deferred;
    bool m_loadPosted;
    bool m_dcOnDemand;  // inside FrameTick without a lent DC
    bool m_dcTaken;     // m_hDC is the window's, taken by DrawingDC
};

// The host's millisecond clock (timeGetTime); a viewer that steps frames itself may replace it.
typedef uint32_t (*SMovieClock)();
void SetMovieHostClock(SMovieClock clock);
