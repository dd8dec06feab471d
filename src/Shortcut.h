// Shell links of the install: the launcher on the desktop and in the Programs menu, the
// internet shortcut on the desktop and the uninstaller in the Programs menu.
#pragma once

#include <wchar.h>

// Makes pszName + ".lnk" in the special folder nFolder (a CSIDL), opening pszTarget in
// pszWorkDir (with its trailing backslash); with bIcon the link shows pszWorkDir + the game's
// icon. Links in the Programs menus go into the subfolder that message slot 55 names. The caller
// has initialised COM on this thread. Nothing is reported: a link that cannot be made is skipped.
void CreateShortcut(const wchar_t* pszName, const wchar_t* pszTarget, const wchar_t* pszWorkDir,
                    int nFolder, int bIcon);

// The four links of an install into pszFolder (with its trailing backslash), in order.
void CreateInstallShortcuts(const wchar_t* pszFolder);
