/*
 * Wraps a Win32 file handle. Open maps the mode, share and create flags onto one CreateFileW call.
 * The read, write, seek and size methods work on the held handle and return 0, FALSE or -1 when
 * none is open. Open, the destructor and the opening constructor all call Close, so any file
 * already held is closed before another is opened.
 */
#include "framework/CFile.h"

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE) {}

CFile::CFile(LPCTSTR pszFileName, UINT nOpenFlags) : m_hFile(INVALID_HANDLE_VALUE)
{
    // A failed open leaves the object closed and reports nothing.
    Open(pszFileName, nOpenFlags);
}

CFile::~CFile() { Close(); }

BOOL CFile::Open(LPCTSTR pszFileName, UINT nOpenFlags, CFileException* pError)
{
    Close();
    if (!pszFileName) {
        if (pError)
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    DWORD access = 0;
    // The low two bits choose the access. A value that matches none of the three modes is refused
    // with ERROR_INVALID_PARAMETER.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default:
        if (pError)
            pError->m_lOsError = ERROR_INVALID_PARAMETER;
        return FALSE;
    }
    DWORD share = 0;
    // shareCompat and shareExclusive both deny all sharing. Any value in these bits that no case
    // names shares both read and write.
    switch (nOpenFlags & 0x70) {
    case shareCompat:
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    default: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    }
    DWORD create = OPEN_EXISTING;
    // Without modeCreate the file must already exist. With modeCreate, modeNoTruncate keeps an
    // existing file's contents; otherwise the file is emptied.
    if (nOpenFlags & modeCreate)
        create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // The handle is inheritable by child processes unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = CreateFileW(pszFileName, access, share, &sa, create, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError)
            pError->m_lOsError = LONG(GetLastError());
        return FALSE;
    }
    m_hFile = h;
    // The name is kept only after a successful open.
    m_strFileName = pszFileName;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    // 0 means failure, an empty request or end of file. A count shorter than nCount is normal near
    // the end.
    if (m_hFile == INVALID_HANDLE_VALUE || !lpBuf || nCount == 0)
        return 0;
    DWORD got = 0;
    if (!ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        return 0;
    return UINT(got);
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    if (m_hFile == INVALID_HANDLE_VALUE)
        return FALSE;
    // A zero-byte write succeeds without any call, even with a null buffer.
    if (nCount == 0)
        return TRUE;
    if (!lpBuf)
        return FALSE;
    DWORD put = 0;
    // A partial write counts as failure.
    return WriteFile(m_hFile, lpBuf, nCount, &put, nullptr) && put == nCount;
}

LONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // nFrom goes straight to SetFilePointerEx as its move method. The new position is returned, or
    // -1 on failure.
    if (m_hFile == INVALID_HANDLE_VALUE || nFrom > end)
        return -1;
    LARGE_INTEGER dist, pos;
    dist.QuadPart = lOff;
    if (!SetFilePointerEx(m_hFile, dist, &pos, nFrom))
        return -1;
    return pos.QuadPart;
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    // Returns 0 both for an empty file and on error.
    if (m_hFile == INVALID_HANDLE_VALUE || !GetFileSizeEx(m_hFile, &size))
        return 0;
    return ULONGLONG(size.QuadPart);
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero, pos;
    zero.QuadPart = 0;
    // A zero move from the current position reads it without changing it.
    if (m_hFile == INVALID_HANDLE_VALUE || !SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        return 0;
    return ULONGLONG(pos.QuadPart);
}

BOOL CFile::Flush()
{
    return m_hFile != INVALID_HANDLE_VALUE && FlushFileBuffers(m_hFile);
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        CloseHandle(m_hFile);
    // The handle and name are reset either way, so Close can be called again safely.
    m_hFile = INVALID_HANDLE_VALUE;
    m_strFileName.Empty();
}
