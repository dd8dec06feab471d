// The message table loader: line handling, "$;" breaks, the end marker, and the shipped resource.
#include "MessageTable.h"
#include "MessageTableResource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds a table text the way the resource stores it: byte-order mark first.
std::wstring Table(const std::wstring& body) { return L"\xFEFF" + body; }

class MessageTableTest : public ::testing::Test {
protected:
    void SetUp() override { memset(g_szMessages, 0, sizeof g_szMessages); }
    void Parse(const std::wstring& body)
    {
        std::wstring t = Table(body);
        ParseMessageTable(t.data(), t.size());
    }
    std::wstring Slot(int k) const { return g_szMessages[k]; }
};

TEST_F(MessageTableTest, LinesFillTheirSlotsAndBreaksBecomeLineFeeds)
{
    Parse(L"7\tProcess\r\n3\tA$;B\r\n4\tA$B\r\n20\tends in a tab\t\r\nXEOL\r\n");
    EXPECT_EQ(Slot(7), L"Process");
    EXPECT_EQ(Slot(3), L"A\nB");
    EXPECT_EQ(Slot(4), L"A");                  // a lone "$" ends the text
    EXPECT_EQ(Slot(20), L"ends in a tab\t");    // trailing blanks stay
    EXPECT_EQ(Slot(5), L"");
}

TEST_F(MessageTableTest, EndMarkerStopsAnywhereAndUnfinishedLinesAreDropped)
{
    Parse(L"1\tone\r\n2\ttwo XEOL three\r\n3\tthree\r\n");
    EXPECT_EQ(Slot(1), L"one");
    EXPECT_EQ(Slot(2), L"");
    EXPECT_EQ(Slot(3), L"");

    Parse(L"5\tfive\r\n6\tno line end");
    EXPECT_EQ(Slot(5), L"five");
    EXPECT_EQ(Slot(6), L"");

    Parse(L"8\tbefore nul\r\n");
    std::wstring withNul = Table(L"9\tnine\r\n") + L'\0' + L"10\tten\r\n";
    ParseMessageTable(withNul.data(), withNul.size());
    EXPECT_EQ(Slot(9), L"nine");
    EXPECT_EQ(Slot(10), L"");
}

TEST_F(MessageTableTest, NumbersOutsideTheTableAndLinesWithoutNumberAreIgnored)
{
    Parse(L"100\thundred\r\n-1\tminus\r\nword only\r\n99\tlast\r\n0\tzero\r\nXEOL\r\n");
    EXPECT_EQ(Slot(99), L"last");
    EXPECT_EQ(Slot(0), L"zero");
    for (int k = 1; k < 99; ++k)
        EXPECT_EQ(Slot(k), L"") << k;
}

TEST_F(MessageTableTest, LaterLineReplacesEarlierOne)
{
    Parse(L"12\tfirst much longer text\r\n12\tsecond\r\nXEOL\r\n");
    EXPECT_EQ(Slot(12), L"second");
}

TEST_F(MessageTableTest, TextStartsAtFirstOccurrenceOfItsFirstWord)
{
    // The word "2" occurs first inside the number 12.
    Parse(L"12\t2 apples\r\nXEOL\r\n");
    EXPECT_EQ(Slot(12), L"2\t2 apples");
    // No text: the empty word is found at the start, so the whole line is stored.
    Parse(L"13\r\nXEOL\r\n");
    EXPECT_EQ(Slot(13), L"13");
}

TEST_F(MessageTableTest, OverlongLinesAreCutAndNeverOverrun)
{
    std::wstring longText(5000, L'x');
    Parse(L"14\t" + longText + L"\r\n15\tafter\r\nXEOL\r\n");
    EXPECT_EQ(Slot(14).size(), 1023u - 3u);     // the line is cut at 1023 units, "14\t" included
    EXPECT_EQ(Slot(15), L"after");
    std::wstring longWord = L"16\t" + std::wstring(3000, L'y') + L" z\r\nXEOL\r\n";
    Parse(longWord);
    EXPECT_EQ(Slot(16), std::wstring(1020, L'y'));
}

TEST_F(MessageTableTest, ShippedResourceLoads)
{
    ASSERT_TRUE(LoadMessageTableResource(GetModuleHandleW(NULL)));
    EXPECT_EQ(Slot(7), L"Process");
    EXPECT_EQ(Slot(3), L"If you wish to install the client in a different folder,\nclick Browse or enter the location.");
    EXPECT_EQ(Slot(20), L"Files necessary for installaion of Marrowly are not included.\t");
    EXPECT_EQ(Slot(10), L"Cannot locate the installation information file (\\\"tsRavelstone.inf\\\"). \nPlease reinstall Marrowly.");
    EXPECT_EQ(Slot(55), L"%s\\Velmora\\Marrowly\\");
    EXPECT_NE(Slot(8).find(L"Microsoft\u00AE Internet Explorer"), std::wstring::npos);
    EXPECT_FALSE(Slot(58).empty());
    EXPECT_FALSE(Slot(62).empty());
    EXPECT_FALSE(Slot(63).empty());
    EXPECT_FALSE(Slot(64).empty());
    EXPECT_EQ(Slot(65), L"");
}

}  // namespace
