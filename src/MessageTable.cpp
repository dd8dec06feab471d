// placeholder until the loader lands
#include "MessageTable.h"
wchar_t g_szMessages[MESSAGE_SLOTS][MESSAGE_SLOT_UNITS];
