/*
 * Adapts the player-control interface to one SMovieHost member. Nearly every method forwards
 * straight to the host: window and DC setup, the frame and caret timers, mouse input, and the
 * movie commands. Since the host lives inside the control, destroying the control destroys the
 * host. Because the host holds non-copyable native bits, the control cannot be copied either.
 */
#pragma once
// The one implementation of the player-control interface: a Windows host held by value.
#include "MovieCtrl/win32/IPlayerControl.h"
#include "MovieCtrl/win32/SMovieHost.h"

class SPlayerControl : public IPlayerControl
{
public:
    SPlayerControl() {}
    ~SPlayerControl() override {}

    void AttachWindow(HWND hWnd) override { m_host.AttachWindow(hWnd); }
    HDC GetPlayerDC() override { return m_host.GetPlayerDC(); }
    void SetPlayerDC(HDC hDC) override { m_host.SetPlayerDC(hDC); }
    // The frame timer's tick advances the movie, with true passed to AdvanceFrames.
    void OnFrameTimer() override { m_host.AdvanceFrames(true); }
    int UpdateCursor() override { return m_host.UpdateCursor(); }
    void OnCaretTimer() override { m_host.BlinkCaret(); }
    void Repaint(int left, int top, int right, int bottom) override;
    // Keys never reach the movie.
    void KeyInput(int, int) override {}
    // The interface's int flag for the left button becomes a bool, so any nonzero value counts as
    // down.
    void MouseMove(int x, int y, int leftDown) override { m_host.HandleMouseMove(x, y, leftDown != 0); }
    // The host's result is passed back unchanged.
    int Open(const char* name) override { return m_host.ControlOpen(name); }
    void FreeBuffer() override { m_host.FreeBuffer(); }
    void MouseUp(int x, int y) override { m_host.HandleMouseUp(x, y); }
    void MouseDown(int x, int y) override { m_host.HandleMouseDown(x, y); }
    void ZoomIn() override { m_host.ControlZoomIn(); }
    void ZoomOut() override { m_host.ControlZoomOut(); }
    void ShowAll() override { m_host.ControlShowAll(); }
    void HighQuality() override { m_host.ControlHighQuality(); }
    void LowQuality() override { m_host.ControlLowQuality(); }
    void Play() override { m_host.ControlPlay(); }
    void Loop() override { m_host.ControlLoop(); }
    void Rewind() override { m_host.ControlRewind(); }
    void Forward() override { m_host.ControlForward(); }
    void Back() override { m_host.ControlBack(); }
    // Runs the loads the host held back while a movie was streaming in, in the order they were
    // asked for.
    void RunDeferred() override { m_host.RunDeferredLoads(); }
    HWND AttachedWindow() const override { return m_host.Window(); }

    // Tests look inside.
    SMovieHost& Host() { return m_host; }

private:
    SMovieHost m_host;
};
