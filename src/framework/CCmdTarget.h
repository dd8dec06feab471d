// The root of everything that has a message table: windows, and the application object, which
// gets the commands that no window handled.
#pragma once

#include "framework/MessageMap.h"

// Marks message handlers.
#define afx_msg

class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // A command (menu, accelerator or button click, nCode 0) looked up in the tables; TRUE when a
    // handler ran.
    BOOL OnCmdMsg(UINT nID, UINT nCode);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    // Looks the message up in the tables from this class to the base; TRUE when a handler ran.
    BOOL DispatchToMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
};
