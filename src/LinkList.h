// A small intrusive list: nodes link themselves into a circular doubly linked ring, and the list
// keeps a head, a cursor and a count over that ring.
#pragma once

class CLinkNode {
public:
    CLinkNode();
    virtual ~CLinkNode();

    // Unlinks this node when it is linked, then links it just before pNode. Returns pNode
    // (null: nothing happens).
    CLinkNode* InsertBefore(CLinkNode* pNode);
    // Joins the neighbours and leaves this node a ring of one.
    CLinkNode* Unlink();

    CLinkNode* m_pPrev;
    CLinkNode* m_pNext;
};

class CLinkList : public CLinkNode {
public:
    CLinkList();
    ~CLinkList() override;

    virtual void RemoveAll();
    virtual int MoveNode(CLinkNode* pNode, int nTo);
    virtual int MoveIndex(int nFrom, int nTo);

    // bKeepCurrent 0: the cursor first moves to the head, so the node ends up last.
    void Add(CLinkNode* pNode, int bKeepCurrent);
    CLinkNode* Remove(CLinkNode* pNode);
    CLinkNode* Next();
    CLinkNode* GetAt(int nIndex);

    CLinkNode* m_pHead;
    CLinkNode* m_pCurrent;
    int m_nCount;

private:
    int MoveTo(CLinkNode* pNode, int nTo);
};
