/*
 * Unpacks the zip entries appended to the installer's own executable, or to a second-disk archive,
 * into the install folder. ExtractArchive first has ReadTOC load and check the table at the end of
 * the archive into m_entries, then walks the entries from last to first. For each one,
 * ExtractEntry copies its bytes into a temporary "_pak" file, unzips the items through the zip
 * layer and appends each item's path to the uninstall log. A failure leaves a detail in
 * g_szExtractError and returns an EXTRACT_ code. m_times sums copy, pause and unzip time in
 * performance-counter ticks.
 */
#include "SelfExtractor/SelfExtractor.h"

#include "MessageTable.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/ZipLayer.h"

#include <direct.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace {

// Compared as 10 wide characters, which are the 20 bytes of kSignatureBytes at the very end of the
// archive.
const wchar_t kSignature[] = L"KESTRALVRZ";
const int kSignatureBytes = 20;
const wchar_t kSecondDiskArchive[] = L"InstallData02.VRZ";
const size_t kCopyChunk = 65536;

// Reads a little-endian 32-bit value that starts distanceFromEnd bytes before the end; a distance
// of 24 reads bytes length-24 to length-21.
bool ReadU32(FILE* f, long long distanceFromEnd, unsigned* value)
{
    unsigned char b[4] = {};
    if (_fseeki64(f, -distanceFromEnd, SEEK_END) != 0 || fread(b, 1, 4, f) != 4)
        return false;
    *value = b[0] | (b[1] << 8) | (b[2] << 16) | ((unsigned)b[3] << 24);
    return true;
}

void SetExtractError(LPCTSTR format, ...)
{
    // Zeroing first and limiting the write to 511 units keeps a terminator even when _vsnwprintf
    // truncates and writes none.
    memset(g_szExtractError, 0, sizeof(g_szExtractError));
    va_list args;
    va_start(args, format);
    _vsnwprintf(g_szExtractError, EXTRACT_ERROR_UNITS - 1, format, args);
    va_end(args);
}

// The detail of a zip layer failure: the entry, then the layer's own reason (which names the
// item), or its result text when it gives none.
void SetZipError(LPCTSTR entry, ZipResult result)
{
    wchar_t why[EXTRACT_ERROR_UNITS];
    // A zero from ZipFormatDetail means the layer gave no detail, so the result's text is used
    // instead.
    if (ZipFormatDetail(why, EXTRACT_ERROR_UNITS) == 0)
        ZipFormatMessage(result, why, EXTRACT_ERROR_UNITS);
    SetExtractError(L"%ls: %ls", entry, why);
}

// Raw counter ticks, not seconds; only differences between calls are used.
LONGLONG Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}

}  // namespace

CSelfExtractor::CSelfExtractor() : m_nFiles(0), m_times() {}

CSelfExtractor::~CSelfExtractor() {}

void CSelfExtractor::ResetEntries()
{
    for (int i = 0; i < MAX_ENTRIES; ++i)
        m_entries[i].Reset();
    m_nFiles = 0;
}

int CSelfExtractor::RefuseTOC(FILE* archive, LPCTSTR detail)
{
    // Closes the archive and empties every entry, so a refused table never leaves part of a table
    // behind; the result is always EXTRACT_BAD_TOC.
    SetExtractError(L"%ls", detail);
    fclose(archive);
    ResetEntries();
    return EXTRACT_BAD_TOC;
}

int CSelfExtractor::ReadTOC(CString archivePath)
{
    // Reset first, so that an open failure also leaves m_nFiles at 0.
    ResetEntries();
    FILE* f = _wfopen(archivePath, L"rb");
    if (!f)
        return EXTRACT_CANNOT_OPEN;

    // Room for the longest name the table may hold; zeros past what was read.
    wchar_t buffer[MAX_NAME_UNITS + 1] = {};
    _fseeki64(f, -kSignatureBytes, SEEK_END);
    // Reads the last 20 bytes into the zeroed buffer, so a short read leaves zeros that fail the
    // comparison.
    size_t got = fread(buffer, 1, kSignatureBytes, f);
    (void)got;
    if (wcsncmp(buffer, kSignature, 10) != 0) {
        wchar_t found[11] = {};
        // Ten units are copied into an 11-unit zeroed buffer, so the text in the message always
        // ends in a zero.
        wcsncpy(found, buffer, 10);
        SetExtractError(L"Invalid TOC signature [%ls]", found);
        fclose(f);
        return EXTRACT_BAD_TOC;
    }

    _fseeki64(f, 0, SEEK_END);
    long long length = _ftelli64(f);
    unsigned count = 0;
    // The entry count sits just before the signature, 24 bytes from the end.
    if (!ReadU32(f, 24, &count))
        return RefuseTOC(f, L"Truncated TOC");
    // No entries is not refused through RefuseTOC; m_nFiles is already 0 from the reset.
    if (count == 0) {
        fclose(f);
        return EXTRACT_NO_ENTRIES;
    }
    if (count > MAX_ENTRIES) {
        CString detail;
        detail.Format(L"Too many TOC entries [%u]", count);
        return RefuseTOC(f, detail);
    }

    // d is how many bytes from the end have been read. File order per entry is offset, size, name
    // and name length, followed by the count and the signature, so walking back meets the last
    // entry first. One entry named "a.zip" ends with d = 24 + 4 + 10 + 4 + 4 = 46.
    long long d = 24;
    for (int i = (int)count - 1; i >= 0; --i) {
        unsigned nameUnits = 0, size = 0, offset = 0;
        d += 4;
        // Each step checks d against the file length, so no read can start before byte 0.
        if (d > length || !ReadU32(f, d, &nameUnits))
            return RefuseTOC(f, L"TOC reaches before the start of the file");
        // Caps the name so it fits in the buffer with its trailing zero.
        if (nameUnits > MAX_NAME_UNITS) {
            CString detail;
            detail.Format(L"TOC name too long [%u]", nameUnits);
            return RefuseTOC(f, detail);
        }
        d += 2LL * nameUnits;
        memset(buffer, 0, sizeof(buffer));
        if (d > length || _fseeki64(f, -d, SEEK_END) != 0 ||
            fread(buffer, 2, nameUnits, f) != nameUnits)
            return RefuseTOC(f, L"TOC reaches before the start of the file");
        d += 4;
        if (d > length || !ReadU32(f, d, &size))
            return RefuseTOC(f, L"TOC reaches before the start of the file");
        d += 4;
        if (d > length || !ReadU32(f, d, &offset))
            return RefuseTOC(f, L"TOC reaches before the start of the file");
        m_entries[i].size = (int)size;
        m_entries[i].offset = (int)offset;
        // wcsnlen stops at the first zero unit, so an embedded zero ends the name.
        m_entries[i].name = CString(buffer, (int)wcsnlen(buffer, nameUnits));
        // Values above 0x7FFFFFFF do not fit the int fields they were just cast into, so the whole
        // table is refused.
        if (size > 0x7FFFFFFFu || offset > 0x7FFFFFFFu) {
            CString detail;
            detail.Format(L"Entry too large [%ls]", (LPCTSTR)m_entries[i].name);
            return RefuseTOC(f, detail);
        }
        // A non-null reason from WhyNameIsRefused refuses the whole table.
        if (const wchar_t* why = WhyNameIsRefused(m_entries[i].name)) {
            CString detail;
            detail.Format(L"Invalid entry name [%ls]: %ls", (LPCTSTR)m_entries[i].name, why);
            return RefuseTOC(f, detail);
        }
    }
    // Every entry lies wholly before the table.
    long long tableStart = length - d;
    for (int i = 0; i < (int)count; ++i) {
        // The sum is taken in long long, so two values up to 0x7FFFFFFF cannot overflow. Example:
        // with the table at 1000, offset 900 and size 150 give 1050, and the table is refused.
        if ((long long)m_entries[i].offset + m_entries[i].size > tableStart) {
            CString detail;
            detail.Format(L"Entry runs into the TOC [%ls]", (LPCTSTR)m_entries[i].name);
            return RefuseTOC(f, detail);
        }
    }
    m_nFiles = (int)count;
    fclose(f);
    return EXTRACT_OK;
}

CString CSelfExtractor::GetThisFileName()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return CString(path);
}

CString CSelfExtractor::AddBackslash(CString& path)
{
    // Changes path in place and also returns it; an empty path is left empty.
    int n = path.GetLength();
    if (n > 0 && path[n - 1] != L'\\')
        path += L'\\';
    return path;
}

BOOL CSelfExtractor::FileExists(LPCTSTR path, BOOL resetAttributes)
{
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW(path, &found);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(h);
    // Setting only the archive attribute clears read-only, which would otherwise make DeleteFileW
    // fail.
    if (resetAttributes)
        SetFileAttributesW(path, FILE_ATTRIBUTE_ARCHIVE);
    return TRUE;
}

int CSelfExtractor::ExtractAll(CString folder, ExtractProgressProc progress, void* context)
{
    // The second-disk name is relative, so it resolves against the current directory.
    CString archivePath = g_bSecondDisk ? CString(kSecondDiskArchive) : GetThisFileName();
    return ExtractArchive(archivePath, folder, progress, context);
}

int CSelfExtractor::ExtractArchive(CString archivePath, CString folder, ExtractProgressProc progress,
                                   void* context)
{
    // The folder then ends in a backslash, so entry names can be appended to it directly.
    AddBackslash(folder);
    memset(&m_times, 0, sizeof(m_times));
    int result = ReadTOC(archivePath);
    if (result != EXTRACT_OK)
        return result;
    FILE* archive = _wfopen(archivePath, L"rb");
    if (!archive)
        return EXTRACT_READ_FAILED;

    // Entries go from last to first.
    for (int i = m_nFiles - 1; i >= 0; --i) {
        if (!g_bInstalling) {
            // context is used as the owner window here, so callers must pass an HWND or null as
            // context. Answering No sets g_bInstalling back to 1, and the run goes on.
            if (ShowMessageBox(static_cast<HWND>(context), g_szMessages[MSG_STOP_QUESTION], L"Install",
                               MB_YESNO) == IDYES) {
                fclose(archive);
                return EXTRACT_STOPPED;
            }
            g_bInstalling = 1;
        }
        result = ExtractEntry(archive, i, folder);
        // Progress is reported for a failed entry too, before its result is checked.
        if (progress)
            progress(&m_entries[i], context);
        if (result != EXTRACT_OK) {
            // A broken entry ends the run, so that the caller rolls back; ExtractEntry has said why.
            fclose(archive);
            return result;
        }
    }
    fclose(archive);
    return EXTRACT_OK;
}

int CSelfExtractor::ExtractEntry(FILE* archive, int index, CString folder)
{
    const CSEFileInfo& entry = m_entries[index];
    // For example, "C:\Game\" and "data1.zip" give "C:\Game\data1.zip_pak".
    CString tempPath = folder + entry.name + L"_pak";

    CFile temp;
    if (!temp.Open(tempPath, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) {
        SetExtractError(L"%ls: the temporary file %ls_pak cannot be created", (LPCTSTR)entry.name,
                        (LPCTSTR)entry.name);
        return EXTRACT_CANNOT_CREATE_TEMP;
    }

    // A copy that fails leaves no temporary file behind.
    LONGLONG started = Now(), paused = 0;
    // The buffer is allocated only after a successful seek; a failure of either the seek or the
    // allocation counts as a failed copy.
    bool copied = _fseeki64(archive, entry.offset, SEEK_SET) == 0;
    unsigned char* chunk = copied ? static_cast<unsigned char*>(malloc(kCopyChunk)) : nullptr;
    copied = chunk != nullptr;
    long long remaining = entry.size;
    while (copied && remaining > 0) {
        // Copies at most 64 KiB at a time: 150000 bytes go as 65536, 65536 and 18928.
        size_t n = remaining < (long long)kCopyChunk ? (size_t)remaining : kCopyChunk;
        if (fread(chunk, n, 1, archive) != 1 || !temp.Write(chunk, (UINT)n)) {
            copied = false;
            break;
        }
        remaining -= (long long)n;
        LONGLONG pause = Now();
        // A 1 ms sleep per chunk; the time it takes is counted as pause, not copy.
        Sleep(1);
        paused += Now() - pause;
        ++m_times.pauses;
    }
    free(chunk);
    temp.Close();
    LONGLONG copiedAt = Now();
    m_times.pause += paused;
    // Copy time is the elapsed time minus the pauses.
    m_times.copy += copiedAt - started - paused;
    if (!copied) {
        DeleteFileW(tempPath);
        SetExtractError(L"%ls: the entry's bytes cannot be copied out of the archive", (LPCTSTR)entry.name);
        return EXTRACT_READ_FAILED;
    }

    // Entering the folder lets the item names given to the zip layer resolve inside the install
    // folder.
    _wchdir(folder);
    ZipHandle* zip = ZipOpenArchive(tempPath, nullptr);
    if (!zip) {
        SetZipError(entry.name, g_lastUnzipResult);
        if (FileExists(tempPath, TRUE))
            DeleteFileW(tempPath);
        return EXTRACT_READ_FAILED;
    }

    CString logFolder = folder;
    // Trims every trailing backslash and adds one back, so the log prefix has exactly one.
    logFolder.TrimRight(L'\\');
    logFolder += L'\\';

    ZipEntryInfo info;
    ZipGetItem(zip, -1, &info, nullptr);
    // The item count is read from info.index after asking for item -1.
    int items = info.index;
    for (int k = 0; k < items; ++k) {
        wchar_t name[ZIP_NAME_UNITS] = {};
        ZipResult r = ZipGetItem(zip, k, &info, name);
        if (r == ZIP_OK)
            r = ZipExtractItem(zip, k, info.name);
        if (r != ZIP_OK) {
            SetZipError(entry.name, r);
            ZipClose(zip);
            wchar_t text[255];
            // Besides recording the detail, this shows the result's text to the user before
            // cleaning up.
            ZipFormatMessage(r, text, 255);
            AfxMessageBox(text, MB_OK);
            if (FileExists(tempPath, TRUE))
                DeleteFileW(tempPath);
            return EXTRACT_READ_FAILED;
        }
        if (g_fpUninstallLog) {
            // Each line is the folder plus the item name, with forward slashes turned into
            // backslashes and a CRLF ending, written as UTF-16 units with no terminator. This is
            // the form that the rollback reads back.
            CString line = logFolder + info.name;
            line.Replace(L'/', L'\\');
            line += L"\r\n";
            fwrite((LPCTSTR)line, sizeof(wchar_t), (size_t)line.GetLength(), g_fpUninstallLog);
        }
    }
    ZipClose(zip);
    // The temporary copy is removed once all items are unpacked.
    if (FileExists(tempPath, TRUE))
        DeleteFileW(tempPath);
    // Unzip time runs from the end of the copy.
    m_times.unzip += Now() - copiedAt;
    return EXTRACT_OK;
}
