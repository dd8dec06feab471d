/*
 * Sends every message box through one process-wide hook pointer and its context, falling back to
 * MessageBoxW when no hook is set. It also keeps a caption that is computed from the executable's
 * file name on first read unless one was set. The console hook prints the caption and text to
 * standard output as UTF-8. It then turns one line of standard input into a button id.
 */
#include "framework/MessageBoxSeam.h"

#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <new>

namespace {

MessageBoxHook g_hook = nullptr;
void* g_hookContext = nullptr;
wchar_t g_title[MAX_PATH];

void WriteUtf8(FILE* f, LPCWSTR text)
{
    if (!text)
        return;
    // The -1 length makes the count include the terminating null, so n <= 1 means an empty string
    // or a failed conversion, and nothing is written.
    int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (n <= 1)
        return;
    char stackBuf[512];
    // Up to 512 bytes, terminator included, stay on the stack; longer text goes to the heap, and
    // the text is dropped if that allocation fails.
    char* buf = n <= int(sizeof(stackBuf)) ? stackBuf : new (std::nothrow) char[size_t(n)];
    if (!buf)
        return;
    WideCharToMultiByte(CP_UTF8, 0, text, -1, buf, n, nullptr, nullptr);
    // n - 1 leaves the null terminator out of the output.
    fwrite(buf, 1, size_t(n - 1), f);
    if (buf != stackBuf)
        delete[] buf;
}

} // namespace

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook, void* context)
{
    MessageBoxHook old = g_hook;
    g_hook = hook;
    g_hookContext = context;
    return old;
}

int ShowMessageBox(HWND hOwner, LPCWSTR text, LPCWSTR caption, UINT type)
{
    if (g_hook)
        return g_hook(g_hookContext, hOwner, text, caption, type);
    return MessageBoxW(hOwner, text, caption, type);
}

void SetMessageBoxTitle(LPCWSTR title)
{
    g_title[0] = 0;
    if (title)
        lstrcpynW(g_title, title, MAX_PATH);
}

LPCWSTR GetMessageBoxTitle()
{
    // An empty g_title means unset: the default is built once and cached, so
    // SetMessageBoxTitle(nullptr) or an empty title brings the default back.
    if (!g_title[0]) {
        // The program's file name without folder and extension.
        wchar_t path[MAX_PATH];
        DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
        // n == MAX_PATH means the path was truncated; an empty caption is returned instead of a
        // partial name, and nothing is cached, so the next call tries again.
        if (n == 0 || n >= MAX_PATH)
            return L"";
        wchar_t* name = wcsrchr(path, L'\\');
        name = name ? name + 1 : path;
        // Only the last dot is cut, so C:\Apps\Setup.v2.exe gives Setup.v2; a name without a dot
        // is kept whole.
        if (wchar_t* dot = wcsrchr(name, L'.'))
            *dot = 0;
        lstrcpynW(g_title, name, MAX_PATH);
    }
    return g_title;
}

int ConsoleMessageBoxHook(void*, HWND, LPCWSTR text, LPCWSTR caption, UINT type)
{
    UINT buttons = type & MB_TYPEMASK;
    if (caption && *caption) {
        WriteUtf8(stdout, caption);
        fputs(": ", stdout);
    }
    WriteUtf8(stdout, text);
    // Abort/Retry/Ignore and OK-only boxes are not questions: they print a newline and return IDOK
    // without reading input.
    bool question = buttons == MB_YESNO || buttons == MB_YESNOCANCEL || buttons == MB_OKCANCEL ||
                    buttons == MB_RETRYCANCEL;
    fputs(question ? " [y/n] " : "\n", stdout);
    fflush(stdout);
    if (!question)
        return IDOK;
    char line[64];
    // Only the first character counts, so "yes" answers yes; end of input or any other line
    // answers no, and a line longer than 63 characters leaves its rest in stdin for the next
    // prompt.
    bool yes = fgets(line, sizeof(line), stdin) && (line[0] == 'y' || line[0] == 'Y');
    switch (buttons) {
    case MB_OKCANCEL: return yes ? IDOK : IDCANCEL;
    case MB_RETRYCANCEL: return yes ? IDRETRY : IDCANCEL;
    // MB_YESNO and MB_YESNOCANCEL land here, so a Yes/No/Cancel box never returns IDCANCEL.
    default: return yes ? IDYES : IDNO;
    }
}
