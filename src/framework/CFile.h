// Thin file object over a Win32 handle. Failures return FALSE (or 0); nothing throws.
#pragma once

#include <windows.h>
#include "framework/CString.h"

class CFileException;

class CFile
{
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    CFile(LPCTSTR pszFileName, UINT nOpenFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual UINT Read(void* lpBuf, UINT nCount);
    // Returns FALSE when not every byte was written.
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    // Returns the new position, or -1 on failure.
    virtual LONGLONG Seek(LONGLONG lOff, UINT nFrom);
    LONGLONG SeekToBegin() { return Seek(0, begin); }
    LONGLONG SeekToEnd() { return Seek(0, end); }
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual BOOL Flush();
    virtual void Close();
    CString GetFilePath() const { return m_strFileName; }

    HANDLE m_hFile;

protected:
    CString m_strFileName;
};

// Placeholder for the error record callers may pass to Open; it carries the Win32 error code.
class CFileException
{
public:
    LONG m_lOsError = 0;
};
