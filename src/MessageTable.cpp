#include "MessageTable.h"

#include <stdio.h>
#include <string.h>

wchar_t g_szMessages[MESSAGE_SLOTS][MESSAGE_SLOT_UNITS];

namespace {

const size_t kMaxLine = MESSAGE_SLOT_UNITS - 1;

// One line of the table: "NUMBER<blank>text". The text starts at the first occurrence of its
// first blank-delimited word, so a slot never begins with the blanks after the number.
void HandleLine(const wchar_t* start, size_t length)
{
    wchar_t line[MESSAGE_SLOT_UNITS] = {0};
    if (length > kMaxLine)
        length = kMaxLine;
    wmemcpy(line, start, length);

    int number = -1;
    wchar_t word[MESSAGE_SLOT_UNITS] = {0};
    swscanf(line, L"%d %1023ls", &number, word);
    if (number < 0 || number >= MESSAGE_SLOTS)
        return;

    wchar_t* slot = g_szMessages[number];
    wmemset(slot, 0, MESSAGE_SLOT_UNITS);
    const wchar_t* from = wcsstr(line, word);
    if (!from)
        return;
    size_t out = 0;
    for (const wchar_t* p = from; *p && out < kMaxLine; ++p) {
        if (*p == L'$') {
            if (p[1] != L';')
                break;          // a lone "$" ends the text
            slot[out++] = L'\n';
            ++p;
        } else {
            slot[out++] = *p;
        }
    }
}

bool StartsWithEnd(const wchar_t* p, size_t left)
{
    return left >= 4 && p[0] == L'X' && p[1] == L'E' && p[2] == L'O' && p[3] == L'L';
}

}  // namespace

void ParseMessageTable(const wchar_t* text, size_t units)
{
    if (!text || units == 0)
        return;
    size_t lineStart = 1;       // the first unit is the byte-order mark
    size_t i = 1;
    while (i < units && text[i] != 0 && !StartsWithEnd(text + i, units - i)) {
        if (text[i] == L'\r' && i + 1 < units && text[i + 1] == L'\n') {
            HandleLine(text + lineStart, i - lineStart);
            i += 2;
            lineStart = i;
        } else {
            ++i;
        }
    }
}
