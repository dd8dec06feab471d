// The folder picker: the shell's folder browser with a preselected folder, a title from the
// message table, a roomier layout without the help button, and OK only for usable folders.
#pragma once

#include <windows.h>

// Message-table slot of the browser's title.
enum { BROWSE_TITLE_SLOT = 42 };

// lpszBuf receives the chosen path (dwBufSize characters, at least MAX_PATH). TRUE when a folder
// was chosen and its path fits.
BOOL BrowseFolder(HWND hWnd, LPCTSTR lpszInitialFolder, LPTSTR lpszBuf, DWORD dwBufSize);
int CALLBACK BrowseCallbackProc(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);
void ScreenToClientRect(HWND hWnd, RECT* pRect);
void MoveWindowRect(HWND hWnd, RECT* pRect, BOOL bRepaint);
