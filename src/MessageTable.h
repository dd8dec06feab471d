// The numbered message table: every text the user sees, loaded once from the TEXT resource.
#pragma once

#include <wchar.h>

enum { MESSAGE_SLOTS = 100, MESSAGE_SLOT_UNITS = 1024 };

// Slot k is a NUL-terminated UTF-16 text; slots the table does not fill stay empty.
extern wchar_t g_szMessages[MESSAGE_SLOTS][MESSAGE_SLOT_UNITS];
