/*
 * Implements a list over a circular ring of nodes, where a node whose m_pNext points at itself
 * counts as unlinked; every node starts that way and Unlink returns it to that state. CLinkList
 * keeps a head, a cursor and a count: Add inserts just before the cursor, so the Move functions
 * place the cursor first and then call Add. Remove moves the head and the cursor off the node it
 * takes out. RemoveAll deletes every node it removes, so nodes still in the list when the list is
 * destroyed must be heap objects.
 */
#include "LinkList.h"

#include <stddef.h>

CLinkNode::CLinkNode() : m_pPrev(this), m_pNext(this) {}

CLinkNode::~CLinkNode()
{
    // A node in a ring of one has no neighbours to join.
    if (m_pNext != this)
        Unlink();
}

CLinkNode* CLinkNode::InsertBefore(CLinkNode* pNode)
{
    if (pNode == NULL)
        return NULL;
    if (m_pNext != this)
        Unlink();
    // Splices this node between pNode's predecessor and pNode. For ring A→B→A, inserting X before
    // A gives A→B→X→A, so inserting before the head makes X the last node.
    m_pNext = pNode;
    m_pPrev = pNode->m_pPrev;
    pNode->m_pPrev->m_pNext = this;
    pNode->m_pPrev = this;
    return pNode;
}

CLinkNode* CLinkNode::Unlink()
{
    m_pPrev->m_pNext = m_pNext;
    m_pNext->m_pPrev = m_pPrev;
    m_pPrev = m_pNext = this;
    return this;
}

CLinkList::CLinkList() : m_pHead(NULL), m_pCurrent(NULL), m_nCount(0) {}

CLinkList::~CLinkList()
{
    if (m_pHead != NULL)
        RemoveAll();
    m_nCount = 0;
}

void CLinkList::Add(CLinkNode* pNode, int bKeepCurrent)
{
    // With the cursor reset to the head, Add links the node just before the head, that is, at the
    // end.
    if (!bKeepCurrent)
        m_pCurrent = m_pHead;
    if (pNode == NULL)
        return;
    ++m_nCount;
    if (m_pHead == NULL) {
        // A node still in another ring is detached first, so the new head is a ring of one.
        if (pNode->m_pNext != pNode)
            pNode->Unlink();
        m_pHead = m_pCurrent = pNode;
        return;
    }
    // A kept cursor may be null after a walk that never started; link before the head then.
    pNode->InsertBefore(m_pCurrent != NULL ? m_pCurrent : m_pHead);
}

CLinkNode* CLinkList::Remove(CLinkNode* pNode)
{
    if (pNode == NULL)
        return NULL;
    // A lone node clears the head and cursor only when it is the head; the count still drops.
    if (pNode->m_pNext == pNode) {
        if (m_pHead == pNode)
            m_pHead = m_pCurrent = NULL;
    } else {
        if (m_pHead == pNode)
            m_pHead = pNode->m_pNext;
        if (m_pCurrent == pNode)
            m_pCurrent = pNode->m_pNext;
        pNode->Unlink();
    }
    // The count never goes below zero.
    if (m_nCount > 0)
        --m_nCount;
    return pNode;
}

CLinkNode* CLinkList::Next()
{
    // The ring is circular, so Next wraps from the last node back to the head.
    if (m_pCurrent != NULL)
        m_pCurrent = m_pCurrent->m_pNext;
    return m_pCurrent;
}

CLinkNode* CLinkList::GetAt(int nIndex)
{
    if (m_pHead == NULL || nIndex < 0 || nIndex >= m_nCount)
        return NULL;
    m_pCurrent = m_pHead;
    for (int i = 0; i < nIndex; ++i)
        m_pCurrent = m_pCurrent->m_pNext;
    return m_pCurrent;
}

void CLinkList::RemoveAll()
{
    while (m_pHead != NULL) {
        // Remove advances a cursor that points at the removed node, so deletion runs round the
        // ring until the last node clears the head.
        CLinkNode* pNode = m_pCurrent != NULL ? m_pCurrent : m_pHead;
        delete Remove(pNode);
    }
}

int CLinkList::MoveTo(CLinkNode* pNode, int nTo)
{
    const bool bWasHead = pNode == m_pHead;
    if (bWasHead && nTo < 1)
        return 0;
    m_pCurrent = m_pHead;
    // Remove lowers the count and Add raises it again, so a move leaves the count unchanged.
    Remove(pNode);
    if (nTo < 1) {
        m_pCurrent = m_pHead;
        Add(pNode, 1);
        // Add put the node last, before the head; making it the head puts it first.
        m_pHead = pNode;
    } else {
        // For A,B,C,D moving A to 2: after removal B,C,D, the cursor walks two steps to D, and Add
        // gives B,C,A,D with A at index 2.
        m_pCurrent = m_pHead;
        for (int i = 0; i < nTo && m_pCurrent != NULL; ++i)
            m_pCurrent = m_pCurrent->m_pNext;
        Add(pNode, 1);
    }
    return 1;
}

int CLinkList::MoveIndex(int nFrom, int nTo)
{
    // A negative nTo passes this test and is placed at the front by MoveTo.
    if (nFrom == nTo || nFrom < 0 || nFrom >= m_nCount || nTo > m_nCount - 1)
        return 0;
    return MoveTo(GetAt(nFrom), nTo);
}

int CLinkList::MoveNode(CLinkNode* pNode, int nTo)
{
    if (pNode == NULL || nTo > m_nCount - 1)
        return 0;
    return MoveTo(pNode, nTo);
}
