// The numbered message table: every text the user sees, loaded once from the TEXT resource.
#pragma once

#include <stddef.h>
#include <wchar.h>

enum { MESSAGE_SLOTS = 100, MESSAGE_SLOT_UNITS = 1024 };

// The edition's message table: resource 222 of type "Text".
enum { IDR_MESSAGE_TABLE = 222 };

// Slot k is a NUL-terminated UTF-16 text; slots the table does not fill stay empty.
extern wchar_t g_szMessages[MESSAGE_SLOTS][MESSAGE_SLOT_UNITS];

// Fills g_szMessages from a table text: a byte-order mark, then lines "NUMBER<TAB>text" ended by
// CR LF, up to "XEOL", a NUL or the end. "$;" in a text stands for a line break.
void ParseMessageTable(const wchar_t* text, size_t units);
