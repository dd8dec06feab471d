/*
 * The node owns a heap copy of its text. SetText replaces that copy and the destructor frees it.
 */
#include "TextNode.h"

#include <stddef.h>
#include <string.h>

CTextNode::CTextNode(const wchar_t* pszText, uint32_t dwUser)
    : m_pszText(NULL), m_dwUser(dwUser), m_nLength(0)
{
    SetText(pszText);
}

CTextNode::~CTextNode()
{
    delete[] m_pszText;
}

void CTextNode::SetText(const wchar_t* pszText)
{
    if (pszText == NULL)
        return;
    // Longer texts are cut: a 300-unit text keeps 259 units, and m_nLength becomes 260.
    const size_t nUnits = wcsnlen(pszText, MAX_TEXT_UNITS - 1);
    wchar_t* pszCopy = new wchar_t[nUnits + 1]();
    memcpy(pszCopy, pszText, nUnits * sizeof(wchar_t));
    delete[] m_pszText;  // after the copy: the text may be this node's own
    m_pszText = pszCopy;
    m_nLength = static_cast<int>(nUnits) + 1;
}
