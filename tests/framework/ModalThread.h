// A dialog run modally on a thread of its own while a test drives it.
#pragma once

#include "framework/Afx.h"

#include <atomic>
#include <thread>

// Runs a dialog modally on its own thread.
template <class Dlg> struct ModalThread
{
    Dlg& dlg;
    std::atomic<INT_PTR> result{-2};
    std::thread thread;
    explicit ModalThread(Dlg& d) : dlg(d)
    {
        thread = std::thread([this] { result = dlg.DoModal(); });
    }
    INT_PTR Join()
    {
        if (thread.joinable())
            thread.join();
        return result;
    }
    // A test that stopped early (a failed assertion) leaves its dialog open: close it, or the
    // join would wait for ever.
    ~ModalThread()
    {
        for (int i = 0; result == -2 && thread.joinable() && i < 500; ++i) {
            if (HWND w = dlg.m_hWnd)
                PostMessageW(w, WM_CLOSE, 0, 0);
            Sleep(20);
        }
        Join();
    }
};
