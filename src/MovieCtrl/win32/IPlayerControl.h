#pragma once
// What the movie control sees of the player: one abstract interface, so the window control never
// touches the engine itself. The one implementation wraps the Windows host (SPlayerControl).
#include <windows.h>

class IPlayerControl
{
public:
    virtual ~IPlayerControl() {}

    // Stores the window the player draws into and loads the cursors.
    virtual void AttachWindow(HWND hWnd) = 0;
    // The device context lent by the message handler now running (a null one is an impossible state).
    virtual HDC GetPlayerDC() = 0;
    // Lends a device context for the length of one handler; null takes it back.
    virtual void SetPlayerDC(HDC hDC) = 0;
    virtual void OnFrameTimer() = 0;
    // Non-zero when a cursor was set.
    virtual int UpdateCursor() = 0;
    virtual void OnCaretTimer() = 0;
    // Draws the rectangle (pixels) at once.
    virtual void Repaint(int left, int top, int right, int bottom) = 0;
    virtual void KeyInput(int key, int modifiers) = 0;
    virtual void MouseMove(int x, int y, int leftDown) = 0;
    virtual int Open(const char* name) = 0;
    virtual void FreeBuffer() = 0;
    virtual void MouseUp(int x, int y) = 0;
    virtual void MouseDown(int x, int y) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ShowAll() = 0;
    virtual void HighQuality() = 0;
    virtual void LowQuality() = 0;
    virtual void Play() = 0;
    virtual void Loop() = 0;
    virtual void Rewind() = 0;
    virtual void Forward() = 0;
    virtual void Back() = 0;

    // Work the host put off until the message loop is back in charge (loads a movie asked for
    // while another was streaming in); the control calls it for the host's deferred message.
    virtual void RunDeferred() = 0;
    // The window attached, or null.
    virtual HWND AttachedWindow() const = 0;
};

// A new player control, or null when memory runs out.
IPlayerControl* CreatePlayerControl();
