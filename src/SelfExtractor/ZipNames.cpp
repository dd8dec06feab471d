// Which relative names may be written under a folder. A name is refused when Windows would put the
// file somewhere else than root + name (an absolute path, a drive or stream colon, a ".." part or
// a part that Windows shortens to one), when it names a device instead of a file (NUL, COM1, ...,
// with or without an extension), or when it holds a character that no file name may hold.
#include "SelfExtractor/ZipLayer.h"

#include <wchar.h>

namespace {

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

bool SameLetters(const wchar_t* part, size_t length, const wchar_t* upper)
{
    size_t n = wcslen(upper);
    if (length != n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        wchar_t c = part[i];
        if (c >= L'a' && c <= L'z')
            c = (wchar_t)(c - L'a' + L'A');
        if (c != upper[i])
            return false;
    }
    return true;
}

// Windows takes a part as a device by the letters before its first dot, trailing spaces ignored.
bool IsDeviceName(const wchar_t* part, size_t length)
{
    size_t base = 0;
    while (base < length && part[base] != L'.')
        ++base;
    while (base > 0 && part[base - 1] == L' ')
        --base;
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (SameLetters(part, base, device))
            return true;
    if (base == 4 && (SameLetters(part, 3, L"COM") || SameLetters(part, 3, L"LPT"))) {
        wchar_t digit = part[3];
        // Superscript one, two and three count as digits here too.
        return (digit >= L'1' && digit <= L'9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    }
    return false;
}

// "..", and parts of dots and spaces only that Windows shortens (". .", "...", ".. ").
bool ClimbsOut(const wchar_t* part, size_t length)
{
    if (length < 2)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (part[i] != L'.' && part[i] != L' ')
            return false;
    return true;
}

bool IsForbiddenCharacter(wchar_t c)
{
    return c < 0x20 || c == L'<' || c == L'>' || c == L'"' || c == L'|' || c == L'?' || c == L'*';
}

}  // namespace

const wchar_t* WhyNameIsRefused(const wchar_t* name)
{
    if (!name)
        return L"no name";
    if (IsSeparator(name[0]))
        return L"absolute path";
    const wchar_t* part = name;
    for (const wchar_t* p = name;; ++p) {
        if (*p == L':')
            return L"drive or stream name";
        if (*p != 0 && IsForbiddenCharacter(*p))
            return L"character not allowed in file names";
        if (*p == 0 || IsSeparator(*p)) {
            size_t length = (size_t)(p - part);
            if (ClimbsOut(part, length))
                return L"climbs out of the folder";
            if (IsDeviceName(part, length))
                return L"device name";
            if (*p == 0)
                return nullptr;
            part = p + 1;
        }
    }
}

bool IsContainedName(const wchar_t* name)
{
    return WhyNameIsRefused(name) == nullptr;
}
