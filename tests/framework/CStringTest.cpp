/*
 * Unit tests that pin down the CString behaviour the program relies on. They cover printf-style
 * formatting with wide and narrow arguments, construction and bounds-tolerant access,
 * copy-on-write sharing between copies, searching, substring clamping, editing, case and
 * comparison, and the GetBuffer/ReleaseBuffer protocol. Each test builds its own strings and
 * checks them through the implicit LPCTSTR conversion, so no state passes between tests.
 */
#include "framework/Afx.h"

#include <gtest/gtest.h>

#include <string>

TEST(CStringFormat, WideRuntimeConversions)
{
    CString s;
    // In this wide Format, %s takes a wide string, %hs forces a narrow one and %ls a wide one,
    // while %X prints upper-case hex with no prefix.
    s.Format(L"%s|%d|%X|%ls|%hs|%c", L"wide", -42, 0xBEEFu, L"long", "narrow", L'z');
    EXPECT_STREQ(L"wide|-42|BEEF|long|narrow|z", s);
    // Width 5 with one decimal pads 12.3 to five characters with a leading space, and %% yields a
    // literal percent sign.
    s.Format(L"%5.1f%%", 12.34);
    EXPECT_STREQ(L" 12.3%", s);
}

TEST(CStringFormat, LongResultsAreNotTruncated)
{
    std::wstring big(100000, L'q');
    CString s;
    s.Format(L"<%s>%d", big.c_str(), 7);
    // One hundred thousand 'q' plus '<', '>' and the digit 7 make 100003 characters, so the result
    // must grow far beyond any fixed first buffer.
    ASSERT_EQ(100003, s.GetLength());
    EXPECT_EQ(L'<', s[0]);
    EXPECT_EQ(L'>', s[100001]);
    EXPECT_EQ(L'7', s[100002]);
    EXPECT_EQ(std::wstring(L"<") + big + L">7", std::wstring(s));
    // Exactly the first buffer size, and one past it.
    for (int n : {255, 256, 257, 511, 512}) {
        s.Format(L"%s", std::wstring(size_t(n), L'a').c_str());
        EXPECT_EQ(n, s.GetLength());
    }
}

TEST(CStringBasics, ConstructionAndAccess)
{
    CString empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_STREQ(L"", empty);
    // A null pointer constructs an empty string rather than failing.
    EXPECT_STREQ(L"", CString(static_cast<LPCTSTR>(nullptr)));
    // The count form copies only the first three characters, and the character form repeats one
    // character three times.
    EXPECT_STREQ(L"abc", CString(L"abcdef", 3));
    EXPECT_STREQ(L"xxx", CString(L'x', 3));
    CString s(L"hello");
    EXPECT_EQ(5, s.GetLength());
    EXPECT_EQ(L'e', s.GetAt(1));
    s.SetAt(0, L'J');
    EXPECT_STREQ(L"Jello", s);
    s.SetAt(99, L'!');  // ignored
    EXPECT_STREQ(L"Jello", s);
    s.Empty();
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringBasics, CopiesAreIndependent)
{
    CString a(L"shared");
    CString b = a;
    EXPECT_EQ(static_cast<LPCTSTR>(a), static_cast<LPCTSTR>(b));  // shared until written
    // Each mutating call below (SetAt, +=, MakeUpper, GetBuffer, Replace, Remove, TrimRight) must
    // detach from the shared buffer before writing, which the checks on a confirm.
    b.SetAt(0, L'S');
    EXPECT_STREQ(L"shared", a);
    EXPECT_STREQ(L"Shared", b);
    CString c = a;
    c += L"!";
    EXPECT_STREQ(L"shared", a);
    c = a;
    c.MakeUpper();
    EXPECT_STREQ(L"shared", a);
    EXPECT_STREQ(L"SHARED", c);
    CString d = a;
    LPTSTR p = d.GetBuffer(10);
    p[0] = L'X';
    d.ReleaseBuffer();
    EXPECT_STREQ(L"shared", a);
    EXPECT_STREQ(L"Xhared", d);
    CString e = a;
    // Traced: shared becomes zhared, removing h gives zared, and trimming the trailing d gives
    // zare.
    e.Replace(L's', L'z');
    e.Remove(L'h');
    e.TrimRight(L'd');
    EXPECT_STREQ(L"shared", a);
    EXPECT_STREQ(L"zare", e);
}

TEST(CStringBasics, SelfAppendAndAssign)
{
    CString s(L"ab");
    // Appending a string to itself must read the source before the buffer is reallocated, so ab
    // becomes abab.
    s += s;
    EXPECT_STREQ(L"abab", s);
    s = s.Mid(1);
    EXPECT_STREQ(L"bab", s);
    // The source points into the string's own buffer, so it must be copied before that buffer is
    // released; skipping the first character of bab leaves ab.
    s = static_cast<LPCTSTR>(s) + 1;
    EXPECT_STREQ(L"ab", s);
    // Self-assignment must keep the content.
    s = s;
    EXPECT_STREQ(L"ab", s);
}

TEST(CStringSearch, FindAndReverseFind)
{
    CString s(L"a\\b\\c.txt");
    // The backslashes are at indexes 1 and 3, so a start of 2 skips the first and a start of 4
    // skips both; a start past the end fails, and a negative start counts as 0.
    EXPECT_EQ(1, s.Find(L'\\'));
    EXPECT_EQ(3, s.Find(L'\\', 2));
    EXPECT_EQ(-1, s.Find(L'\\', 4));
    EXPECT_EQ(-1, s.Find(L'a', 100));
    EXPECT_EQ(0, s.Find(L'a', -5));
    EXPECT_EQ(5, s.Find(L".txt"));
    EXPECT_EQ(-1, s.Find(L".txt", 6));
    // An empty pattern matches at index 0, while searching an empty string finds nothing.
    EXPECT_EQ(0, s.Find(L""));
    EXPECT_EQ(3, s.ReverseFind(L'\\'));
    EXPECT_EQ(-1, s.ReverseFind(L'z'));
    EXPECT_EQ(-1, CString().Find(L'a'));
}

TEST(CStringSearch, SubstringsClampOutOfRangeArguments)
{
    CString s(L"abcdef");
    EXPECT_STREQ(L"cdef", s.Mid(2));
    EXPECT_STREQ(L"cd", s.Mid(2, 2));
    // A negative start is clamped to 0 without shrinking the count, so (-3, 3) gives the first
    // three characters; starts past the end and negative counts give empty strings.
    EXPECT_STREQ(L"abc", s.Mid(-3, 3));
    EXPECT_STREQ(L"", s.Mid(10));
    EXPECT_STREQ(L"", s.Mid(10, 2));
    EXPECT_STREQ(L"ef", s.Mid(4, 100));
    EXPECT_STREQ(L"", s.Mid(2, -1));
    EXPECT_STREQ(L"ab", s.Left(2));
    EXPECT_STREQ(L"", s.Left(-1));
    EXPECT_STREQ(L"abcdef", s.Left(50));
    EXPECT_STREQ(L"ef", s.Right(2));
    EXPECT_STREQ(L"", s.Right(-2));
    EXPECT_STREQ(L"abcdef", s.Right(50));
}

TEST(CStringEdit, ReplaceRemoveTrim)
{
    CString s(L"one two one");
    // Replace returns the number of matches it replaced.
    EXPECT_EQ(2, s.Replace(L"one", L"three"));
    EXPECT_STREQ(L"three two three", s);
    EXPECT_EQ(2, s.Replace(L"three", L""));
    EXPECT_STREQ(L" two ", s);
    // An empty search string replaces nothing and returns 0.
    EXPECT_EQ(0, s.Replace(L"", L"x"));
    EXPECT_EQ(0, s.Replace(L"zzz", L"x"));
    CString aa(L"aaaa");
    // Matches are taken left to right without overlapping or rescanning the inserted text: aaaa
    // holds two aa, each becomes a, and aa remains.
    EXPECT_EQ(2, aa.Replace(L"aa", L"a"));
    EXPECT_STREQ(L"aa", aa);
    CString path(L"a/b/c");
    EXPECT_EQ(2, path.Replace(L'/', L'\\'));
    EXPECT_STREQ(L"a\\b\\c", path);
    EXPECT_EQ(2, path.Remove(L'\\'));
    EXPECT_STREQ(L"abc", path);
    CString t(L" \t pad \r\n");
    // With no argument, TrimRight strips trailing whitespace, including tabs, carriage returns and
    // newlines.
    t.TrimRight();
    EXPECT_STREQ(L" \t pad", t);
    t.TrimLeft();
    EXPECT_STREQ(L"pad", t);
    CString dots(L"..x..");
    dots.TrimLeft(L'.');
    // Trimming accepts either a single character or a string of characters.
    dots.TrimRight(L".");
    EXPECT_STREQ(L"x", dots);
    CString blank(L"   ");
    // A string of only whitespace trims down to empty.
    blank.TrimRight();
    EXPECT_TRUE(blank.IsEmpty());
}

TEST(CStringEdit, CaseAndComparison)
{
    // Case mapping reaches beyond ASCII: the accented capital maps to its lower-case form and
    // back.
    CString s(L"MiXeD \u00C4");
    s.MakeLower();
    EXPECT_STREQ(L"mixed \u00E4", s);
    s.MakeUpper();
    EXPECT_STREQ(L"MIXED \u00C4", s);
    CString a(L"abc");
    EXPECT_TRUE(a == L"abc");
    EXPECT_TRUE(L"abc" == a);
    EXPECT_TRUE(a != CString(L"abd"));
    EXPECT_TRUE(a < CString(L"abd"));
    EXPECT_TRUE(a >= L"abc");
    EXPECT_LT(a.Compare(L"abd"), 0);
    EXPECT_EQ(0, a.CompareNoCase(L"ABC"));
    EXPECT_GT(a.Compare(L""), 0);
    // Concatenation works with a literal on the left, a lone character in the middle and a CString
    // on the right.
    EXPECT_STREQ(L"x-abc-y", L"x-" + a + L'-' + CString(L"y"));
    EXPECT_STREQ(L"\\abc", L'\\' + a);
}

TEST(CStringBuffer, GetBufferReleaseBuffer)
{
    CString s;
    // GetBuffer hands out writable room for at least MAX_PATH characters, and ReleaseBuffer with
    // no argument measures up to the terminating null, giving 7 here.
    LPTSTR p = s.GetBuffer(MAX_PATH);
    ASSERT_NE(nullptr, p);
    lstrcpyW(p, L"C:\\game");
    s.ReleaseBuffer();
    EXPECT_EQ(7, s.GetLength());
    EXPECT_STREQ(L"C:\\game", s);
    // GetBuffer(0) on a non-empty string still exposes its text; a terminator written at index 2
    // and a release with -1 cut the length to 2.
    p = s.GetBuffer(0);
    p[2] = 0;
    s.ReleaseBuffer(-1);
    EXPECT_STREQ(L"C:", s);
    // GetBufferSetLength makes room for four characters, and ReleaseBuffer(4) keeps all four,
    // giving C:\x.
    p = s.GetBufferSetLength(4);
    p[2] = L'\\';
    p[3] = L'x';
    s.ReleaseBuffer(4);
    EXPECT_STREQ(L"C:\\x", s);
    s.GetBuffer(100);
    // An explicit length shorter than the text truncates it, so three characters of C:\x remain.
    s.ReleaseBuffer(3);
    EXPECT_STREQ(L"C:\\", s);
    CString e;
    // Even an empty string's GetBuffer(0) has room for the terminator.
    e.GetBuffer(0)[0] = 0;
    e.ReleaseBuffer();
    EXPECT_TRUE(e.IsEmpty());
}
