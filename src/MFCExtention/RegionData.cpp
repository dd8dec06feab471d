/*
 * Reads the header and each rectangle by copy, so the block needs no alignment. The count is
 * bounded by dividing the bytes after the header, so a large nCount cannot overflow.
 */
#include "MFCExtention/RegionData.h"

#include <cstring>

BOOL IsValidRegionData(const void* pData, DWORD dwSize)
{
    if (!pData || dwSize < sizeof(RGNDATAHEADER))
        return FALSE;
    RGNDATAHEADER hdr;
    std::memcpy(&hdr, pData, sizeof(hdr));
    if (hdr.dwSize != sizeof(RGNDATAHEADER) || hdr.iType != RDH_RECTANGLES)
        return FALSE;
    // 32 + 16 x count must fit, computed without overflow.
    if (hdr.nCount > (dwSize - sizeof(RGNDATAHEADER)) / sizeof(RECT))
        return FALSE;
    const BYTE* p = static_cast<const BYTE*>(pData) + sizeof(RGNDATAHEADER);
    for (DWORD i = 0; i < hdr.nCount; ++i) {
        RECT r;
        std::memcpy(&r, p + i * sizeof(RECT), sizeof(r));
        // Empty rectangles pass; only reversed edges fail.
        if (r.right < r.left || r.bottom < r.top)
            return FALSE;
    }
    return TRUE;
}
