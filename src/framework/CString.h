// Reference-counted wide string with copy-on-write.
#pragma once

#include <windows.h>
#include <tchar.h>
#include <stdarg.h>

// Value type whose copies share one counted buffer until one of them writes; the only member is a
// pointer past a Data_ header, so conversion to LPCTSTR needs no copy.
class CString
{
public:
    CString();
    CString(const CString& s);
    CString(LPCTSTR psz);
    CString(LPCTSTR pch, int nLength);
    CString(TCHAR ch, int nRepeat = 1);
    ~CString();

    CString& operator=(const CString& s);
    CString& operator=(LPCTSTR psz);
    CString& operator=(TCHAR ch);

    int GetLength() const { return Data()->nLength; }
    BOOL IsEmpty() const { return GetLength() == 0; }
    void Empty();

    TCHAR GetAt(int nIndex) const;
    // Out-of-range indexes read 0 rather than failing.
    TCHAR operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, TCHAR ch);
    // The pointer stays valid only while this string is alive and unmodified, since mutators may
    // move it to a new buffer.
    operator LPCTSTR() const { return m_pchData; }

    const CString& operator+=(const CString& s);
    const CString& operator+=(LPCTSTR psz);
    const CString& operator+=(TCHAR ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, TCHAR b);
    friend CString operator+(TCHAR a, const CString& b);

    int Compare(LPCTSTR psz) const;
    int CompareNoCase(LPCTSTR psz) const;

    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;

    void MakeUpper();
    void MakeLower();
    void TrimRight();
    void TrimRight(TCHAR chTarget);
    void TrimRight(LPCTSTR pszTargets);
    void TrimLeft();
    void TrimLeft(TCHAR chTarget);
    void TrimLeft(LPCTSTR pszTargets);

    int Replace(TCHAR chOld, TCHAR chNew);
    int Replace(LPCTSTR pszOld, LPCTSTR pszNew);
    int Remove(TCHAR ch);

    int Find(TCHAR ch) const { return Find(ch, 0); }
    int Find(TCHAR ch, int nStart) const;
    int Find(LPCTSTR pszSub) const { return Find(pszSub, 0); }
    int Find(LPCTSTR pszSub, int nStart) const;
    int ReverseFind(TCHAR ch) const;

    void Format(LPCTSTR pszFormat, ...);
    void FormatV(LPCTSTR pszFormat, va_list args);

    // The buffer holds at least nMinBufLength characters plus the terminator.
    LPTSTR GetBuffer(int nMinBufLength = 0);
    // -1: the length is up to the first terminator.
    void ReleaseBuffer(int nNewLength = -1);
    // Makes the buffer writable with room for nNewLength characters and sets the length to it,
    // with negatives becoming 0; characters past the old length hold whatever the allocation
    // contained until written.
    LPTSTR GetBufferSetLength(int nNewLength);

private:
    struct Data_
    {
        // -1 only for the shared empty record; otherwise the number of CString objects sharing the
        // buffer.
        long nRefs;
        // Characters in use, excluding the terminator; never above nAlloc.
        int nLength;
        // Characters the block can hold, not counting the terminator slot.
        int nAlloc;
        // The characters start right after the header in the same allocation.
        TCHAR* chars() { return reinterpret_cast<TCHAR*>(this + 1); }
    };
    // Steps back one header from the character pointer; this works for the empty record too
    // because its layout matches.
    Data_* Data() const { return reinterpret_cast<Data_*>(m_pchData) - 1; }
    void Release();
    void AllocBuffer(int nLen);
    void Assign(LPCTSTR pch, int nLen);
    void Append(LPCTSTR pch, int nLen);
    void CopyBeforeWrite();
    void Reserve(int nLen);

    LPTSTR m_pchData;
};

// Comparisons are case-sensitive through Compare, and a null LPCTSTR compares as the empty string.
inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCTSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCTSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCTSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCTSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
inline bool operator<(const CString& a, LPCTSTR b) { return a.Compare(b) < 0; }
inline bool operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
inline bool operator>(const CString& a, LPCTSTR b) { return a.Compare(b) > 0; }
inline bool operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
inline bool operator<=(const CString& a, LPCTSTR b) { return a.Compare(b) <= 0; }
inline bool operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
inline bool operator>=(const CString& a, LPCTSTR b) { return a.Compare(b) >= 0; }
