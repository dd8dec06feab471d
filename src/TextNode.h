// A list node that carries a copy of a UTF-16 text (a path of the uninstall log).
#pragma once

#include "LinkList.h"

#include <stdint.h>
#include <wchar.h>

class CTextNode : public CLinkNode {
public:
    // Units kept, terminator included: a whole path of the platform's longest length.
    enum { MAX_TEXT_UNITS = 260 };

    CTextNode(const wchar_t* pszText, uint32_t dwUser);
    ~CTextNode() override;

    // Null: nothing changes. Otherwise keeps at most MAX_TEXT_UNITS - 1 units and a terminator.
    void SetText(const wchar_t* pszText);

    wchar_t* m_pszText;
    uint32_t m_dwUser;
    int m_nLength;  // buffer units, terminator included
};
