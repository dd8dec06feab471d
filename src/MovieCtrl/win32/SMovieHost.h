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

    SNativeBits m_native;
    int m_streaming;  // loads in progress (a movie's first frames run its actions inside one)
    std::vector<Deferred> m_deferred;
    bool m_loadPosted;
};

// The host's millisecond clock (timeGetTime); a viewer that steps frames itself may replace it.
typedef uint32_t (*SMovieClock)();
void SetMovieHostClock(SMovieClock clock);
