// Checks on a window-region block (the layout GetRegionData writes) before it reaches the system.
#pragma once

#include <windows.h>

// TRUE when the block of the given size holds a well-formed rectangle list: a 32-byte header of
// type RDH_RECTANGLES whose rectangle count fits the block, and no rectangle turned inside out.
BOOL IsValidRegionData(const void* pData, DWORD dwSize);
