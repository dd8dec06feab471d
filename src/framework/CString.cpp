/*
 * Implements a copy-on-write wide string. Each non-empty value lives in one malloc block: a Data_
 * header holding reference count, length and capacity, followed by the characters and a
 * terminator, with m_pchData pointing at the characters. Copies share the block by raising the
 * count, and mutators first get a private buffer through CopyBeforeWrite, Reserve, Assign or
 * AllocBuffer. Release lowers the count and frees the block at zero. Empty strings point at one
 * static record whose count of -1 keeps it out of counting, and a failed malloc never throws.
 */
#include "framework/CString.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// The one shared empty string: never freed, never written.
struct EmptyData
{
    // Mirrors the Data_ header followed by one character, so Data() on the empty string reads
    // count -1, length 0 and capacity 0, and chars() lands on the terminator ch.
    long nRefs;
    int nLength;
    int nAlloc;
    TCHAR ch;
};
// The -1 count makes the copy constructor and operator= skip the increment, and Release skips this
// record by pointer comparison, so nothing writes to it.
EmptyData g_empty = {-1, 0, 0, 0};
LPTSTR EmptyChars() { return &g_empty.ch; }

// Largest string we will build (characters); beyond this an operation leaves the string empty.
const int kMaxLength = 0x3FFFFFF0 / int(sizeof(TCHAR));

int SafeLen(LPCTSTR psz) { return psz ? int(wcslen(psz)) : 0; }

} // namespace

CString::CString() : m_pchData(EmptyChars()) {}

CString::CString(const CString& s) : m_pchData(s.m_pchData)
{
    if (Data()->nRefs >= 0)
        InterlockedIncrement(&Data()->nRefs);
}

CString::CString(LPCTSTR psz) : m_pchData(EmptyChars())
{
    // A small number in place of a pointer is a resource id of a string.
    if (psz && !IS_INTRESOURCE(psz)) {
        Assign(psz, SafeLen(psz));
    } else if (psz) {
        // With a buffer size of 0, LoadStringW stores a read-only pointer to the resource text in
        // p and returns its length; that text is not terminated, so it is copied by count, and an
        // unknown id leaves the string empty.
        const TCHAR* p = nullptr;
        int n = LoadStringW(GetModuleHandleW(nullptr), UINT(ULONG_PTR(psz)), reinterpret_cast<LPWSTR>(&p), 0);
        if (n > 0 && p)
            Assign(p, n);
    }
}

CString::CString(LPCTSTR pch, int nLength) : m_pchData(EmptyChars())
{
    if (pch && nLength > 0)
        Assign(pch, nLength);
}

CString::CString(TCHAR ch, int nRepeat) : m_pchData(EmptyChars())
{
    // Counts outside 1..kMaxLength give an empty string; the capacity check below catches a failed
    // allocation, which leaves the empty record with capacity 0.
    if (nRepeat > 0 && nRepeat <= kMaxLength) {
        AllocBuffer(nRepeat);
        if (Data()->nAlloc >= nRepeat) {
            for (int i = 0; i < nRepeat; ++i)
                m_pchData[i] = ch;
        }
    }
}

CString::~CString() { Release(); }

void CString::Release()
{
    if (m_pchData != EmptyChars()) {
        Data_* d = Data();
        if (InterlockedDecrement(&d->nRefs) <= 0)
            free(d);
    }
    m_pchData = EmptyChars();
}

// Gives this string a fresh unshared buffer of nLen characters (contents undefined).
// On allocation failure the string is left empty.
void CString::AllocBuffer(int nLen)
{
    Release();
    if (nLen <= 0 || nLen > kMaxLength)
        return;
    Data_* d = static_cast<Data_*>(malloc(sizeof(Data_) + (size_t(nLen) + 1) * sizeof(TCHAR)));
    if (!d)
        return;
    d->nRefs = 1;
    d->nLength = nLen;
    d->nAlloc = nLen;
    d->chars()[nLen] = 0;
    m_pchData = d->chars();
}

void CString::Assign(LPCTSTR pch, int nLen)
{
    if (nLen <= 0) {
        Release();
        return;
    }
    // The source may live inside our own buffer.
    if (Data()->nRefs == 1 && Data()->nAlloc >= nLen) {
        // memmove because pch may overlap the destination, as when TrimLeft passes m_pchData + i.
        memmove(m_pchData, pch, size_t(nLen) * sizeof(TCHAR));
        m_pchData[nLen] = 0;
        Data()->nLength = nLen;
        return;
    }
    // keep holds a reference to the old buffer until the copy is done, because pch may point into
    // it and AllocBuffer releases it first; on allocation failure the length stays 0 and nothing
    // is copied.
    CString keep(*this);
    AllocBuffer(nLen);
    if (GetLength() == nLen)
        memcpy(m_pchData, pch, size_t(nLen) * sizeof(TCHAR));
}

// Makes the buffer unshared and able to hold nLen characters, keeping the contents.
void CString::Reserve(int nLen)
{
    Data_* d = Data();
    if (d->nRefs == 1 && d->nAlloc >= nLen)
        return;
    if (nLen > kMaxLength)
        return;
    int nAlloc = nLen;
    // Only an unshared buffer gets 50% headroom: reserving 12 over a capacity of 10 allocates 18,
    // while a private copy of a shared string gets exactly nLen. The half limit keeps nLen + nLen
    // / 2 under kMaxLength.
    if (d->nRefs == 1 && nAlloc < kMaxLength / 2)
        nAlloc = nLen + nLen / 2;  // growth in place amortises appends
    Data_* nd = static_cast<Data_*>(malloc(sizeof(Data_) + (size_t(nAlloc) + 1) * sizeof(TCHAR)));
    if (!nd)
        return;
    nd->nRefs = 1;
    nd->nLength = d->nLength;
    nd->nAlloc = nAlloc;
    // Every caller here passes at least the current length, which this copy of the old length plus
    // terminator needs.
    memcpy(nd->chars(), m_pchData, (size_t(d->nLength) + 1) * sizeof(TCHAR));
    Release();
    m_pchData = nd->chars();
}

void CString::CopyBeforeWrite()
{
    if (Data()->nRefs > 1)
        Reserve(GetLength());
}

void CString::Append(LPCTSTR pch, int nLen)
{
    if (nLen <= 0)
        return;
    int nOld = GetLength();
    // Written as a subtraction so that nOld + nLen cannot overflow int before the limit check.
    if (nLen > kMaxLength - nOld)
        return;
    CString keep(*this);  // pch may point into our own buffer
    Reserve(nOld + nLen);
    Data_* d = Data();
    if (d->nAlloc < nOld + nLen)
        return;
    memmove(m_pchData + nOld, pch, size_t(nLen) * sizeof(TCHAR));
    d->nLength = nOld + nLen;
    m_pchData[d->nLength] = 0;
}

CString& CString::operator=(const CString& s)
{
    // Equal pointers mean the same buffer, including self-assignment, so nothing changes;
    // otherwise this starts sharing the source buffer, whose count is raised unless it is the
    // empty record.
    if (m_pchData != s.m_pchData) {
        LPTSTR p = s.m_pchData;
        if (Data_* sd = reinterpret_cast<Data_*>(p) - 1; sd->nRefs >= 0)
            InterlockedIncrement(&sd->nRefs);
        Release();
        m_pchData = p;
    }
    return *this;
}

CString& CString::operator=(LPCTSTR psz)
{
    Assign(psz, SafeLen(psz));
    return *this;
}

CString& CString::operator=(TCHAR ch)
{
    Assign(&ch, 1);
    return *this;
}

void CString::Empty() { Release(); }

TCHAR CString::GetAt(int nIndex) const
{
    // An index equal to the length reads the terminator 0; other out-of-range indexes also give 0.
    if (nIndex < 0 || nIndex > GetLength())
        return 0;
    return m_pchData[nIndex];
}

void CString::SetAt(int nIndex, TCHAR ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

const CString& CString::operator+=(const CString& s)
{
    Append(s.m_pchData, s.GetLength());
    return *this;
}

const CString& CString::operator+=(LPCTSTR psz)
{
    Append(psz, SafeLen(psz));
    return *this;
}

const CString& CString::operator+=(TCHAR ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, LPCTSTR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(LPCTSTR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(const CString& a, TCHAR b)
{
    CString r(a);
    r += b;
    return r;
}

CString operator+(TCHAR a, const CString& b)
{
    CString r(a);
    r += b;
    return r;
}

int CString::Compare(LPCTSTR psz) const { return wcscmp(m_pchData, psz ? psz : L""); }

int CString::CompareNoCase(LPCTSTR psz) const { return _wcsicmp(m_pchData, psz ? psz : L""); }

// A negative nFirst yields a count above the length, which Mid clamps: "hello".Mid(-2) gives
// "hello".
CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength() - nFirst); }

// Out-of-range arguments are clamped to the string.
CString CString::Mid(int nFirst, int nCount) const
{
    int n = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nFirst > n)
        nFirst = n;
    if (nCount < 0)
        nCount = 0;
    if (nCount > n - nFirst)
        nCount = n - nFirst;
    // The whole string comes back as a shared copy; otherwise "hello".Mid(3, 10) clamps the count
    // to 2 and gives "lo".
    if (nFirst == 0 && nCount == n)
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const { return Mid(0, nCount); }

CString CString::Right(int nCount) const
{
    int n = GetLength();
    if (nCount < 0)
        nCount = 0;
    if (nCount > n)
        nCount = n;
    // Example: "hello".Right(3) becomes Mid(2, 3), which is "llo".
    return Mid(n - nCount, nCount);
}

void CString::MakeUpper()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    CharUpperBuffW(m_pchData, DWORD(GetLength()));
}

void CString::MakeLower()
{
    if (IsEmpty())
        return;
    CopyBeforeWrite();
    CharLowerBuffW(m_pchData, DWORD(GetLength()));
}

void CString::TrimRight(LPCTSTR pszTargets)
{
    int n = GetLength();
    while (n > 0 && wcschr(pszTargets, m_pchData[n - 1]))
        --n;
    if (n != GetLength()) {
        CopyBeforeWrite();
        m_pchData[n] = 0;
        Data()->nLength = n;
    }
}

void CString::TrimRight(TCHAR chTarget)
{
    TCHAR set[2] = {chTarget, 0};
    // A zero target is ignored rather than passed on as an empty set.
    if (chTarget)
        TrimRight(set);
}

void CString::TrimRight() { TrimRight(L" \t\r\n\v\f"); }

void CString::TrimLeft(LPCTSTR pszTargets)
{
    int i = 0;
    int n = GetLength();
    while (i < n && wcschr(pszTargets, m_pchData[i]))
        ++i;
    // Shifts the rest down through Assign, which moves in place when the buffer is unshared.
    if (i > 0)
        Assign(m_pchData + i, n - i);
}

void CString::TrimLeft(TCHAR chTarget)
{
    TCHAR set[2] = {chTarget, 0};
    if (chTarget)
        TrimLeft(set);
}

void CString::TrimLeft() { TrimLeft(L" \t\r\n\v\f"); }

int CString::Replace(TCHAR chOld, TCHAR chNew)
{
    // Returning before CopyBeforeWrite when nothing matches avoids copying a shared buffer for no
    // change.
    if (chOld == chNew || Find(chOld) < 0)
        return 0;
    CopyBeforeWrite();
    int count = 0;
    for (int i = 0; i < GetLength(); ++i) {
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++count;
        }
    }
    return count;
}

int CString::Replace(LPCTSTR pszOld, LPCTSTR pszNew)
{
    int nOld = SafeLen(pszOld);
    if (nOld == 0)
        return 0;
    int nNew = SafeLen(pszNew);
    CString result;
    int count = 0;
    int pos = 0;
    // Matches do not overlap, because the search resumes after each hit: replacing "aa" in "aaa"
    // counts one and keeps the last a.
    for (;;) {
        int hit = Find(pszOld, pos);
        if (hit < 0)
            break;
        result.Append(m_pchData + pos, hit - pos);
        result.Append(pszNew, nNew);
        pos = hit + nOld;
        ++count;
    }
    if (count) {
        result.Append(m_pchData + pos, GetLength() - pos);
        *this = result;
    }
    return count;
}

int CString::Remove(TCHAR ch)
{
    if (Find(ch) < 0)
        return 0;
    CopyBeforeWrite();
    int n = GetLength();
    int out = 0;
    // Compacts in place: "a,b,,c" with ',' becomes "abc" and 3 is returned.
    for (int i = 0; i < n; ++i) {
        if (m_pchData[i] != ch)
            m_pchData[out++] = m_pchData[i];
    }
    m_pchData[out] = 0;
    Data()->nLength = out;
    return n - out;
}

int CString::Find(TCHAR ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // Searching for 0 would find the terminator, so it reports no match.
    if (nStart >= GetLength() || ch == 0)
        return -1;
    const TCHAR* p = wcschr(m_pchData + nStart, ch);
    return p ? int(p - m_pchData) : -1;
}

int CString::Find(LPCTSTR pszSub, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    if (nStart > GetLength() || !pszSub)
        return -1;
    const TCHAR* p = wcsstr(m_pchData + nStart, pszSub);
    return p ? int(p - m_pchData) : -1;
}

int CString::ReverseFind(TCHAR ch) const
{
    const TCHAR* p = wcsrchr(m_pchData, ch);
    // wcsrchr with 0 returns the terminator; the ch test turns that into -1.
    return (p && ch) ? int(p - m_pchData) : -1;
}

void CString::Format(LPCTSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

// The Windows runtime's formatter: %s in a wide format is a wide string. It reports -1 when the
// buffer is too small, so the buffer grows until the whole result fits.
void CString::FormatV(LPCTSTR pszFormat, va_list args)
{
    if (!pszFormat) {
        Empty();
        return;
    }
    CString out;
    // Capacity runs 256, 512, 1024 and so on, ending with one try at kMaxLength.
    for (int cap = 256; cap <= kMaxLength; cap = cap < kMaxLength / 2 ? cap * 2 : kMaxLength) {
        LPTSTR buf = out.GetBuffer(cap);
        if (out.Data()->nAlloc < cap)
            break;  // out of memory
        va_list copy;
        // Each try needs a fresh copy of args because _vsnwprintf consumes the list it is given.
        va_copy(copy, args);
        int n = _vsnwprintf(buf, size_t(cap), pszFormat, copy);
        va_end(copy);
        // n equal to cap means the output filled every slot without a terminator, so that also
        // counts as too small.
        if (n >= 0 && n < cap) {
            out.ReleaseBuffer(n);
            *this = out;
            return;
        }
        if (cap == kMaxLength)
            break;
    }
    Empty();
}

LPTSTR CString::GetBuffer(int nMinBufLength)
{
    if (nMinBufLength < GetLength())
        nMinBufLength = GetLength();
    // Even an empty request gets a writable buffer: callers may write the terminator.
    Reserve(nMinBufLength > 0 ? nMinBufLength : 1);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    // Still on the empty record because GetBuffer could not allocate, so there is no length to
    // set.
    if (Data()->nRefs < 0)
        return;
    CopyBeforeWrite();
    if (nNewLength < 0)
        nNewLength = int(wcsnlen(m_pchData, size_t(Data()->nAlloc)));
    if (nNewLength > Data()->nAlloc)
        nNewLength = Data()->nAlloc;
    Data()->nLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

LPTSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    LPTSTR p = GetBuffer(nNewLength);
    if (Data()->nRefs > 0 && Data()->nAlloc >= nNewLength) {
        Data()->nLength = nNewLength;
        m_pchData[nNewLength] = 0;
    }
    return p;
}
