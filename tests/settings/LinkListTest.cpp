/*
 * Tests CLinkList, a ring of CLinkNode objects with a head, a cursor and a count, and CTextNode, a
 * node holding a copied text. Named nodes count their destructions in g_deleted, which shows which
 * nodes the list deletes itself. Order walks from the head for m_nCount steps, because the ring
 * has no end.
 */
#include "LinkList.h"
#include "TextNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int g_deleted = 0;

struct Named : CLinkNode {
    explicit Named(char c) : name(c) {}
    ~Named() override { ++g_deleted; }
    char name;
};

std::string Order(CLinkList& list)
{
    std::string s;
    CLinkNode* p = list.m_pHead;
    // The count bounds the walk, since following m_pNext from the tail returns to the head.
    for (int i = 0; i < list.m_nCount && p != NULL; ++i, p = p->m_pNext)
        s += static_cast<Named*>(p)->name;
    return s;
}

struct ListOfThree : ::testing::Test {
    void SetUp() override
    {
        g_deleted = 0;
        for (Named* n : {a, b, c})
            list.Add(n, 0);
    }
    // Allocated by the fixture and handed to the list in SetUp; whatever the list still holds is
    // deleted by its destructor.
    Named* a = new Named('A');
    Named* b = new Named('B');
    Named* c = new Named('C');
    CLinkList list;
};

TEST_F(ListOfThree, AddKeepsOrderAndNextWraps)
{
    EXPECT_EQ("ABC", Order(list));
    EXPECT_EQ(3, list.m_nCount);
    // The head's m_pPrev is the tail, which closes the ring.
    EXPECT_EQ(a->m_pPrev, c);
    list.m_pCurrent = a;
    // Next steps on from m_pCurrent and wraps from the tail back to the head.
    EXPECT_EQ(b, list.Next());
    EXPECT_EQ(c, list.Next());
    EXPECT_EQ(a, list.Next());
}

TEST_F(ListOfThree, RemoveMovesHeadAndEmpties)
{
    EXPECT_EQ(a, list.Remove(a));
    EXPECT_EQ(b, list.m_pHead);
    EXPECT_EQ("BC", Order(list));
    // A removed node is linked to itself.
    EXPECT_EQ(a, a->m_pNext);
    // Remove hands the node back without deleting it; the caller owns it.
    delete a;
    delete list.Remove(b);
    delete list.Remove(c);
    EXPECT_EQ(NULL, list.m_pHead);
    EXPECT_EQ(NULL, list.m_pCurrent);
    EXPECT_EQ(0, list.m_nCount);
    EXPECT_EQ(NULL, list.Remove(NULL));
}

TEST_F(ListOfThree, GetAtOutOfRangeKeepsCursor)
{
    // A successful GetAt moves the cursor to the node it returns, while a failed one leaves the
    // cursor where it was.
    EXPECT_EQ(c, list.GetAt(2));
    EXPECT_EQ(NULL, list.GetAt(3));
    EXPECT_EQ(NULL, list.GetAt(-1));
    EXPECT_EQ(c, list.m_pCurrent);
    EXPECT_EQ(NULL, CLinkList().GetAt(0));
}

TEST_F(ListOfThree, Moves)
{
    EXPECT_EQ(1, list.MoveNode(c, 0));
    EXPECT_EQ("CAB", Order(list));
    EXPECT_EQ(1, list.MoveNode(c, 2));
    EXPECT_EQ("ABC", Order(list));
    // A at index 0 moved to index 2 turns ABC into BCA.
    EXPECT_EQ(1, list.MoveIndex(0, 2));
    EXPECT_EQ("BCA", Order(list));
    EXPECT_EQ(3, list.m_nCount);
    // Refused: same place, out of range, the head to the front, a null node.
    EXPECT_EQ(0, list.MoveIndex(1, 1));
    EXPECT_EQ(0, list.MoveIndex(3, 0));
    EXPECT_EQ(0, list.MoveIndex(0, 0));
    EXPECT_EQ(0, list.MoveNode(NULL, 1));
    EXPECT_EQ(0, list.MoveNode(a, 3));
    EXPECT_EQ("BCA", Order(list));
}

TEST_F(ListOfThree, DestructorDeletesWhatIsLeft)
{
    {
        CLinkList other;
        // Add(Remove(...)) moves a node from one list to another; the block's end then deletes B
        // and C with the other list.
        other.Add(list.Remove(b), 0);
        other.Add(list.Remove(c), 0);
    }
    EXPECT_EQ(2, g_deleted);
    EXPECT_EQ("A", Order(list));
    // RemoveAll deletes the last node, A, bringing the count of deletions to three.
    list.RemoveAll();
    EXPECT_EQ(3, g_deleted);
    EXPECT_EQ(0, list.m_nCount);
}

TEST(LinkNode, InsertBeforeRelinks)
{
    Named x('X'), y('Y'), z('Z');
    // A null target changes nothing: x remains a ring of one.
    EXPECT_EQ(NULL, x.InsertBefore(NULL));
    EXPECT_EQ(&x, x.m_pNext);
    y.InsertBefore(&x);  // ring X Y
    z.InsertBefore(&x);  // ring X Y Z
    EXPECT_EQ(&z, y.m_pNext);
    z.InsertBefore(&y);  // taken out first: ring X Z Y
    EXPECT_EQ(&z, x.m_pNext);
    EXPECT_EQ(&y, z.m_pNext);
    EXPECT_EQ(&x, y.m_pNext);
}

TEST(TextNode, KeepsWholePathsAndCutsLongerTexts)
{
    // Paths of 256 to 259 units are legal and must be kept whole to be found again.
    for (size_t n : {255u, 256u, 259u}) {
        const std::wstring path(n, L'p');
        CTextNode node(path.c_str(), 7);
        EXPECT_EQ(path, node.m_pszText) << n;
        // The length counts the terminator.
        EXPECT_EQ(static_cast<int>(n) + 1, node.m_nLength);
        EXPECT_EQ(7u, node.m_dwUser);
    }
    const std::wstring longer(300, L'q');
    CTextNode node(longer.c_str(), 0);
    EXPECT_EQ(CTextNode::MAX_TEXT_UNITS, node.m_nLength);
    // Longer texts are cut to MAX_TEXT_UNITS - 1 characters plus the terminator.
    EXPECT_EQ(longer.substr(0, CTextNode::MAX_TEXT_UNITS - 1), node.m_pszText);

    node.SetText(L"");
    EXPECT_EQ(1, node.m_nLength);
    EXPECT_EQ(L'\0', node.m_pszText[0]);
    node.SetText(L"keep");
    // A null text leaves the old text in place.
    node.SetText(NULL);
    EXPECT_STREQ(L"keep", node.m_pszText);
    node.SetText(node.m_pszText + 1);  // its own text
    EXPECT_STREQ(L"eep", node.m_pszText);
    EXPECT_EQ(NULL, CTextNode(NULL, 0).m_pszText);
}

TEST(TextNode, ListOfPathsInLogOrder)
{
    CLinkList list;
    const wchar_t* paths[] = {L"C:\\Game\\a.dat", L"C:\\Game\\b.dat", L"C:\\Game\\"};
    for (const wchar_t* p : paths)
        list.Add(new CTextNode(p, 0), 0);
    // The walk starts at the cursor and must meet the first path first, so three Adds leave the
    // cursor on the head.
    CLinkNode* p = list.m_pCurrent;
    for (int i = 0; i < list.m_nCount; ++i, p = list.Next())
        EXPECT_STREQ(paths[i], static_cast<CTextNode*>(p)->m_pszText);
}

}  // namespace
