/*
 * Message tables chain from a class's map to its base through pfnGetBaseMap. The root map has no
 * entry list, so every search ends there. DispatchToMap walks this chain in order, and OnCmdMsg
 * feeds it commands as WM_COMMAND.
 */
#include "framework/CCmdTarget.h"

namespace {
const AFX_MSGMAP g_rootMap = {nullptr, nullptr};
} // namespace

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() { return &g_rootMap; }
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CCmdTarget::OnCmdMsg(UINT nID, UINT nCode)
{
    LRESULT result = 0;
    return DispatchToMap(WM_COMMAND, nCode, nID, MAKEWPARAM(nID, nCode), 0, &result);
}

BOOL CCmdTarget::DispatchToMap(UINT nMessage, UINT nCode, UINT nID, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Static-colour messages, direct or reflected, match an entry whatever its code.
    bool anyCode = nMessage == WM_CTLCOLORSTATIC || nMessage == WM_REFLECT_BASE + WM_CTLCOLORSTATIC;
    for (const AFX_MSGMAP* map = GetMessageMap(); map && map->lpEntries;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        // Each entry list ends with an entry whose pfn is null.
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn; ++e) {
            if (e->nMessage != nMessage)
                continue;
            if (!anyCode && e->nCode != nCode)
                continue;
            // An entry with nID 0 takes any id. Otherwise the id must lie in nID..nLastID: an
            // entry for 100..105 takes 103 but not 106.
            if (e->nID != 0 && (nID < e->nID || nID > e->nLastID))
                continue;
            if (e->pfn(this, nCode, nID, wParam, lParam, pResult))
                return TRUE;
            // A handler that declines (the _EX forms) lets the search go on.
        }
    }
    return FALSE;
}
