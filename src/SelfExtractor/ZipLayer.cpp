/*
 * Reads zip archives on top of the minizip unzip library. ZipOpenInternal builds a ZipReader over
 * a file name, an open handle or a memory block, checks that the central directory holds exactly
 * the counted items, and wraps the reader in a read handle. ZipGetItem decodes an item's name,
 * attributes and times, caching the last item asked for. ZipExtractItemInternal writes an item to
 * a file under the folder that was current at open, to a caller's handle, or streams it into
 * memory over repeated calls. Every public call clears the failure detail and stores its result,
 * which ZipFormatMessage and ZipFormatDetail turn into text.
 */
#include "SelfExtractor/ZipLayer.h"
#include "SelfExtractor/ZipSource.h"

#include <minizip/unzip.h>
#include <stdarg.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

// Declared by no mingw header; exported by imagehlp.
extern "C" BOOL WINAPI MakeSureDirectoryPathExists(PCSTR dirPath);

// Set by Store at the end of each public reading call; ZipFormatMessage reads it when asked for
// ZIP_LAST_READ_RESULT.
ZipResult g_lastUnzipResult = ZIP_OK;
ZipResult g_lastZipResult = ZIP_OK;

namespace {

// One open archive. It is allocated with calloc, so the pointers start null and the counts start
// at zero; ZipOpenInternal then sets the three indexes to -1. A reader for an empty zip keeps a
// null archive.
struct ZipReader {
    unzFile archive;
    int currentItem;        // open inside the unzip library, -1 = none
    // -1 means the position is unknown, so the next GoToItem rewinds to the first item. Keeping it
    // lets consecutive items be reached without walking the list from the start.
    int position;           // the library's current item
    int itemCount;
    ZipEntryInfo cached;
    // Index of the item held in cached, or -1 for none; ReadItemInfo returns the cached copy
    // without touching the library.
    int cachedIndex;
    // A private copy of the caller's password, freed with the reader; null means no password was
    // given.
    char* password;
    // The folder that was current at open, always ending in a separator; every target name is
    // appended to it.
    wchar_t root[MAX_PATH];
    wchar_t madeFolder[MAX_PATH];  // the folder that the last file item made sure of
    // Allocated by InflateTo on first use and then reused for every later item until FreeReader.
    unsigned char* output;         // inflated data on its way to a file, kOutputPiece bytes
};

// Inflated data goes to the file in pieces of this size: a game's files are mostly large, and
// each write is a system call.
const DWORD kOutputPiece = 262144;

// The reason behind the last failure of a reading call.
wchar_t s_detail[512];

// Each public call starts with this, so the detail only ever describes the call that failed last.
void ClearDetail() { s_detail[0] = 0; }

// Fails with the code and says why.
ZipResult Refuse(ZipResult code, const wchar_t* format, ...)
{
    // _vsnwprintf writes no terminator when the text fills the count, so the last unit is forced
    // to zero afterwards.
    va_list args;
    va_start(args, format);
    _vsnwprintf(s_detail, sizeof(s_detail) / sizeof(s_detail[0]) - 1, format, args);
    va_end(args);
    s_detail[sizeof(s_detail) / sizeof(s_detail[0]) - 1] = 0;
    return code;
}

// Records the result of a public call. The detail is cleared only on success, so a failure keeps
// the reason that Refuse wrote.
ZipResult Store(ZipResult r)
{
    g_lastUnzipResult = r;
    if (r == ZIP_OK)
        ClearDetail();
    return r;
}

// Stored and deflated items are what this layer decodes.
const unsigned kStored = 0, kDeflated = 8;
// Bits of the general-purpose flag in the central directory record.
const unsigned kFlagEncrypted = 0x0001, kFlagStrongEncryption = 0x0040, kFlagUtf8Name = 0x0800;
// Where an item's name is kept before it is decoded: the longest name that may still come to
// fewer than ZIP_NAME_UNITS units.
const unsigned kRawNameBytes = 4 * ZIP_NAME_UNITS;

// Reads a little-endian 16-bit value, as all zip header fields are stored.
unsigned ReadU16(const unsigned char* p) { return p[0] | (p[1] << 8); }

// The items that the end record counts must fill the central directory exactly: a count that
// wrapped at 65,536 (or lies otherwise) would leave items out without a word.
ZipResult CheckItemCount(unzFile archive, ZipSource* s, ULONGLONG count)
{
    // The reader walks all the records, then compares their span with the directory size that the
    // end record gives. Example: first record at 1000, last at 1200, last record with a 10-byte
    // name and no extra or comment gives 1200 - 1000 + 46 + 10 = 256; that passes only when size
    // is 256.
    ULONGLONG size = 0;
    if (!CentralDirectorySize(s, &size))
        return Refuse(ZIP_E_CORRUPT, L"no end of central directory record");
    ULONGLONG extent = 0;
    if (count > 0) {
        if (unzGoToFirstFile(archive) != UNZ_OK)
            return Refuse(ZIP_E_CORRUPT, L"the first central directory record is unreadable");
        ZPOS64_T first = unzGetOffset64(archive);
        for (ULONGLONG k = 1; k < count; ++k)
            if (unzGoToNextFile(archive) != UNZ_OK)
                return Refuse(ZIP_E_CORRUPT, L"central directory record %I64u of %I64u is unreadable", k, count);
        ZPOS64_T last = unzGetOffset64(archive);
        unz_file_info64 fi;
        if (unzGetCurrentFileInfo64(archive, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return Refuse(ZIP_E_CORRUPT, L"the last central directory record is unreadable");
        // 46 bytes is the fixed part of a central directory record; the last record's three
        // variable fields follow it.
        extent = last - first + 46 + fi.size_filename + fi.size_file_extra + fi.size_file_comment;
        // Walking the list moved the library to the last item; this puts it back on the first,
        // where ZipOpenInternal sets position to 0.
        unzGoToFirstFile(archive);
    }
    if (extent < size)
        return Refuse(ZIP_E_CORRUPT, L"the central directory holds more items than the %I64u its end record counts",
                      count);
    if (extent > size)
        return Refuse(ZIP_E_CORRUPT, L"the central directory holds fewer items than the %I64u its end record counts",
                      count);
    return ZIP_OK;
}

// --- helpers ---------------------------------------------------------------------------------

void FreeReader(ZipReader* r)
{
    // Frees only what the reader owns. The unzip handle is closed by the callers before this.
    if (!r)
        return;
    free(r->password);
    free(r->output);
    free(r);
}

// Returns null with ZIP_E_ARGS for a null handle, or with ZIP_E_MIXED for a handle of another
// kind.
ZipReader* ReaderOf(ZipHandle* handle, ZipResult* err)
{
    if (!handle) {
        *err = ZIP_E_ARGS;
        return nullptr;
    }
    if (handle->kind != ZIP_HANDLE_READ) {
        *err = ZIP_E_MIXED;
        return nullptr;
    }
    *err = ZIP_OK;
    return static_cast<ZipReader*>(handle->object);
}

// Abandons any item opened for streaming by ExtractToMemory. Later calls that move the library
// must come after this.
void CloseOpenItem(ZipReader* r)
{
    if (r->currentItem != -1)
        unzCloseCurrentFile(r->archive);
    r->currentItem = -1;
}

// The library moves only forward, so an earlier index costs a rewind. Example: at position 5,
// index 3 rewinds to 0 and steps three times; index 7 steps twice. A failed step leaves position
// at -1, forcing a rewind next time.
bool GoToItem(ZipReader* r, int index)
{
    if (index < r->position || r->position < 0) {
        if (unzGoToFirstFile(r->archive) != UNZ_OK)
            return false;
        r->position = 0;
    }
    while (r->position < index) {
        if (unzGoToNextFile(r->archive) != UNZ_OK) {
            r->position = -1;
            return false;
        }
        ++r->position;
    }
    return true;
}

void UnixToFileTime(long t, FILETIME* ft)
{
    // Shifts seconds from the Unix epoch to the FILETIME epoch and scales them to 100-nanosecond
    // units. A negative time before the shift is kept through the signed cast.
    ULONGLONG v = ((ULONGLONG)((LONGLONG)t + 11644473600LL)) * 10000000ULL;
    ft->dwLowDateTime = (DWORD)v;
    ft->dwHighDateTime = (DWORD)(v >> 32);
}


// The extended time stamp sub-field; only times that lie inside its own data are taken.
void ApplyExtendedTime(const unsigned char* extra, unsigned length, ZipEntryInfo* info)
{
    // A field of four bytes or fewer has no room for a sub-field header and any data.
    if (length <= 4)
        return;
    unsigned at = 0;
    // Steps through the sub-fields as tag, size and data. A size that runs past the field is cut
    // to what remains, so the walk always ends at the field's end.
    while (length - at >= 4) {
        unsigned tag = ReadU16(extra + at);
        unsigned size = ReadU16(extra + at + 2);
        const unsigned char* data = extra + at + 4;
        unsigned avail = length - at - 4;
        if (size > avail)
            size = avail;
        // Bits 0, 1 and 2 of the flags byte mark modification, access and creation times, stored
        // in that order as 4-byte values. Example: flags 0x07 with size 5 gives only the
        // modification time, because the access time would need bytes 5 to 8.
        if (tag == 0x5455 && size >= 1) {
            unsigned flags = data[0];
            unsigned pos = 1;
            FILETIME* slots[3] = {&info->modificationTime, &info->accessTime, &info->creationTime};
            for (int bit = 0; bit < 3; ++bit) {
                if (!(flags & (1u << bit)))
                    continue;
                if (pos + 4 > size)
                    break;
                long t = (long)(int)(data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) |
                                     ((unsigned)data[pos + 3] << 24));
                UnixToFileTime(t, slots[bit]);
                pos += 4;
            }
        }
        at += 4 + size;
    }
}

// Converts a DOS date and time (local) to UTC; false for an invalid stamp.
bool DosToFileTime(uLong dosDate, FILETIME* out)
{
    // The high word holds the date and the low word the time. Example: time 0x6C2A gives hour 13,
    // minute 33 and 20 seconds, since seconds are stored in 2-second steps.
    unsigned date = (unsigned)(dosDate >> 16), time = (unsigned)(dosDate & 0xFFFF);
    SYSTEMTIME st = {};
    st.wYear = (WORD)((date >> 9) + 1980);
    st.wMonth = (WORD)((date >> 5) & 15);
    st.wDay = (WORD)(date & 31);
    st.wHour = (WORD)(time >> 11);
    st.wMinute = (WORD)((time >> 5) & 63);
    st.wSecond = (WORD)((time & 31) * 2);
    // A stored month of 0 or day 0, as in an all-zero stamp, is refused here before any
    // conversion.
    if (st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59)
        return false;
    FILETIME local;
    if (!SystemTimeToFileTime(&st, &local))
        return false;
    return LocalFileTimeToFileTime(&local, out) != 0;
}

DWORD AttributesOf(uLong versionMadeBy, uLong external)
{
    // The high byte of version-made-by names the host. The listed hosts store attribute bits in
    // the low byte that map one to one. Any other host gives a directory and a write bit in the
    // upper 16 bits, and every file from such a host is marked archive.
    unsigned host = (unsigned)(versionMadeBy >> 8) & 0xFF;
    bool dir, readOnly, hidden = false, system = false, archive;
    if (host == 0 || host == 7 || host == 11 || host == 14) {
        readOnly = external & 0x01;
        hidden = external & 0x02;
        system = external & 0x04;
        dir = external & 0x10;
        archive = external & 0x20;
    } else {
        dir = external & 0x40000000;
        readOnly = !(external & 0x00800000);
        archive = true;
    }
    DWORD a = 0;
    if (dir) a |= FILE_ATTRIBUTE_DIRECTORY;
    if (archive) a |= FILE_ATTRIBUTE_ARCHIVE;
    if (hidden) a |= FILE_ATTRIBUTE_HIDDEN;
    if (readOnly) a |= FILE_ATTRIBUTE_READONLY;
    if (system) a |= FILE_ATTRIBUTE_SYSTEM;
    return a;
}

// Index -1 asks for the whole archive: the result is zeroed and its index holds the item count.
ZipResult ReadItemInfo(ZipReader* r, int index, ZipEntryInfo* out)
{
    if (index < -1 || index >= r->itemCount)
        return ZIP_E_ARGS;
    // Reading information moves the library, so a streaming extraction in progress is closed
    // first.
    CloseOpenItem(r);
    if (index != -1 && index == r->cachedIndex) {
        *out = r->cached;
        return ZIP_OK;
    }
    if (index == -1) {
        memset(out, 0, sizeof(*out));
        out->index = r->itemCount;
        return ZIP_OK;
    }
    if (!GoToItem(r, index))
        return ZIP_E_CORRUPT;
    unz_file_info fi;
    char name[kRawNameBytes];
    // The name buffer holds kRawNameBytes bytes. A longer name is refused just below rather than
    // decoded cut.
    if (unzGetCurrentFileInfo(r->archive, &fi, name, sizeof(name), nullptr, 0, nullptr, 0) != UNZ_OK)
        return Refuse(ZIP_E_CORRUPT, L"item %d: unreadable central directory record", index);
    // A name that does not fit with its terminator is refused, not cut.
    if (fi.size_filename >= sizeof(name))
        return Refuse(ZIP_E_ARGS, L"item %d: name of %lu bytes is too long", index, (unsigned long)fi.size_filename);
    name[fi.size_filename] = 0;

    ZipEntryInfo info;
    memset(&info, 0, sizeof(info));
    info.index = index;
    // Names flagged as UTF-8 are UTF-8; all others are in the original PC code page.
    if (fi.size_filename > 0) {
        bool utf8 = (fi.flag & kFlagUtf8Name) != 0;
        // Passing -1 as the length converts the terminator too, so the wide name is always
        // terminated. A result of zero means either no room in ZIP_NAME_UNITS or invalid UTF-8;
        // the last error tells which.
        if (MultiByteToWideChar(utf8 ? CP_UTF8 : 437, utf8 ? MB_ERR_INVALID_CHARS : 0, name, -1, info.name,
                                ZIP_NAME_UNITS) == 0)
            return Refuse(ZIP_E_ARGS, GetLastError() == ERROR_INSUFFICIENT_BUFFER ? L"item %d: name is too long"
                                                                                   : L"item %d: name is not valid UTF-8",
                          index);
    }
    // The local header check also yields the local extra field.
    if (unzOpenCurrentFile2(r->archive, nullptr, nullptr, 1) != UNZ_OK)
        return (fi.compression_method != kStored && fi.compression_method != kDeflated)
                   ? Refuse(ZIP_E_CORRUPT, L"%ls: compression method %lu cannot be decoded", info.name,
                            (unsigned long)fi.compression_method)
                   : Refuse(ZIP_E_CORRUPT, L"%ls: bad local header", info.name);
    // Asked with no buffer, the library returns the length of the local extra field. The item was
    // opened raw, which reads no data and needs no password.
    int extraLength = unzGetLocalExtrafield(r->archive, nullptr, 0);
    unsigned char* extra = nullptr;
    if (extraLength > 0) {
        extra = static_cast<unsigned char*>(malloc((size_t)extraLength));
        if (!extra) {
            unzCloseCurrentFile(r->archive);
            return ZIP_E_NOMEMORY;
        }
        // Every failure after a successful open closes the item again, so the library is never
        // left with an item open that the reader does not know of.
        if (unzGetLocalExtrafield(r->archive, extra, (unsigned)extraLength) != extraLength) {
            free(extra);
            unzCloseCurrentFile(r->archive);
            return ZIP_E_READ;
        }
    }
    unzCloseCurrentFile(r->archive);

    // The DOS stamp fills all three times; an extended time stamp in the local extra field then
    // replaces the times it carries.
    info.attributes = AttributesOf(fi.version, fi.external_fa);
    info.compressedSize = (DWORD)fi.compressed_size;
    info.uncompressedSize = (DWORD)fi.uncompressed_size;
    FILETIME ft;
    if (DosToFileTime(fi.dosDate, &ft))
        info.accessTime = info.creationTime = info.modificationTime = ft;
    if (extra)
        ApplyExtendedTime(extra, (unsigned)extraLength, &info);
    free(extra);

    // Only a fully decoded item is cached, so a failed item is read again on the next call.
    r->cached = info;
    r->cachedIndex = index;
    *out = info;
    return ZIP_OK;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// Creates root + path one folder at a time; an existing folder is no error.
void CreateFolders(const wchar_t* root, const wchar_t* path, size_t length)
{
    // Works on the first length units of path. Example: "a\b\c" recurses on "a\b" and then on "a",
    // so root+"a", root+"a\b" and root+"a\b\c" are created in that order. A path that would not
    // fit under MAX_PATH with the root is skipped without an error.
    if (length == 0)
        return;
    size_t last = length;
    while (last > 0 && !IsSeparator(path[last - 1]))
        --last;
    if (last > 0)
        CreateFolders(root, path, last - 1);
    wchar_t full[MAX_PATH];
    size_t rootLength = wcslen(root);
    if (rootLength + length >= MAX_PATH)
        return;
    memcpy(full, root, rootLength * sizeof(wchar_t));
    memcpy(full + rootLength, path, length * sizeof(wchar_t));
    full[rootLength + length] = 0;
    CreateDirectoryW(full, nullptr);
}

// A zeroed time means it is not known. A null pointer makes SetFileTime leave that time of the
// file as it is.
const FILETIME* Known(const FILETIME& t)
{
    return (t.dwLowDateTime || t.dwHighDateTime) ? &t : nullptr;
}

// Refuses an item, on the library's current position, whose data this layer cannot decode:
// compression methods other than stored and deflated, and encryption without a password.
ZipResult CheckDecodable(ZipReader* r, const wchar_t* name)
{
    // Reads the record at the library's current position, so the caller must have moved there
    // first.
    unz_file_info fi;
    if (unzGetCurrentFileInfo(r->archive, &fi, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Refuse(ZIP_E_CORRUPT, L"%ls: unreadable central directory record", name);
    if (fi.compression_method != kStored && fi.compression_method != kDeflated)
        return Refuse(ZIP_E_CORRUPT, L"%ls: compression method %lu cannot be decoded", name,
                      (unsigned long)fi.compression_method);
    if (fi.flag & kFlagStrongEncryption)
        return Refuse(ZIP_E_PASSWORD, L"%ls: strong encryption cannot be decoded", name);
    if ((fi.flag & kFlagEncrypted) && !r->password)
        return Refuse(ZIP_E_PASSWORD, L"%ls: encrypted, and no password was given", name);
    return ZIP_OK;
}

// Inflates the open item into a file; ZIP_OK at the end of the data with a good checksum.
ZipResult InflateTo(ZipReader* r, HANDLE out)
{
    // Reads until the library returns 0, the end of the item's data. A negative result ends the
    // loop at once, with -106 mapped to ZIP_E_PASSWORD and every other negative result to
    // ZIP_E_FLATE.
    if (!r->output && !(r->output = static_cast<unsigned char*>(malloc(kOutputPiece))))
        return ZIP_E_NOMEMORY;
    unsigned char* buffer = r->output;
    for (;;) {
        int n = unzReadCurrentFile(r->archive, buffer, kOutputPiece);
        if (n == -106)
            return ZIP_E_PASSWORD;
        if (n < 0)
            return ZIP_E_FLATE;
        if (n == 0)
            break;
        DWORD written = 0;
        if (!WriteFile(out, buffer, (DWORD)n, &written, nullptr) || written != (DWORD)n)
            return ZIP_E_WRITE;
    }
    return ZIP_OK;
}

// Opens the item, inflates it into the file and checks it; a good item gets its times.
ZipResult InflateItem(ZipReader* r, const ZipEntryInfo& info, HANDLE out)
{
    // Opens the item for decoding with the reader's password, which may be null. currentItem is
    // set for the time the item is open and reset once it is closed.
    if (unzOpenCurrentFilePassword(r->archive, r->password) != UNZ_OK)
        return Refuse(ZIP_E_CORRUPT, L"%ls: bad local header", info.name);
    r->currentItem = info.index;
    ZipResult result = InflateTo(r, out);
    // The library checks the CRC when the item is closed after all its data was read. So the close
    // result decides success even when inflating went well.
    int closed = unzCloseCurrentFile(r->archive);
    r->currentItem = -1;
    // A checksum that does not match is a corrupt zip, not success.
    if (result == ZIP_OK && closed == UNZ_CRCERROR)
        result = Refuse(ZIP_E_CORRUPT, L"%ls: CRC does not match the data", info.name);
    else if (result == ZIP_OK && closed != UNZ_OK)
        result = ZIP_E_FLATE;
    else if (result == ZIP_E_FLATE)
        Refuse(result, L"%ls: the compressed data is damaged", info.name);
    else if (result == ZIP_E_WRITE)
        Refuse(result, L"%ls: the file cannot be written", info.name);
    // Times are set through the handle before the caller closes it; a failed item gets none.
    if (result == ZIP_OK)
        SetFileTime(out, Known(info.creationTime), Known(info.accessTime), Known(info.modificationTime));
    return result;
}

ZipResult ExtractToFileName(ZipReader* r, const ZipEntryInfo& info, const wchar_t* target)
{
    // A name refused by WhyNameIsRefused fails with the reason that function gives.
    if (const wchar_t* why = WhyNameIsRefused(target))
        return Refuse(ZIP_E_ARGS, L"%ls: %ls", target, why);
    size_t rootLength = wcslen(r->root), targetLength = wcslen(target);
    if (rootLength + targetLength >= MAX_PATH)
        return Refuse(ZIP_E_ARGS, L"%ls: path too long in %ls", target, r->root);
    // A directory item only creates its folders: nothing is opened or decoded, and its times and
    // attributes are not applied.
    if (info.attributes & FILE_ATTRIBUTE_DIRECTORY) {
        CreateFolders(r->root, target, targetLength);
        return ZIP_OK;
    }
    ZipResult decodable = CheckDecodable(r, target);
    if (decodable != ZIP_OK)
        return decodable;
    wchar_t path[MAX_PATH];
    memcpy(path, r->root, rootLength * sizeof(wchar_t));
    memcpy(path + rootLength, target, (targetLength + 1) * sizeof(wchar_t));

    // Drive and folder part, ending in a separator, made to exist.
    wchar_t folder[MAX_PATH];
    // Cuts after the last separator. Example: root "C:\game\" with target "data/maps/x.bin" gives
    // the folder "C:\game\data\maps\" once the slashes are turned into backslashes.
    size_t cut = rootLength + targetLength;
    while (cut > 0 && !IsSeparator(path[cut - 1]))
        --cut;
    memcpy(folder, path, cut * sizeof(wchar_t));
    folder[cut] = 0;
    for (size_t i = 0; i < cut; ++i)
        if (folder[i] == L'/')
            folder[i] = L'\\';
    // The folder goes through the ANSI code page only when it survives the trip unchanged (no
    // default or best-fit characters); other folders are made one by one with their own names.
    char folderAnsi[MAX_PATH];
    // WideCharToMultiByte sets this when a character had no exact ANSI form.
    BOOL lossy = FALSE;
    // Items of one folder mostly follow each other: a folder made sure of once stays.
    if (wcscmp(folder, r->madeFolder) == 0)
        ;
    else if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder, -1, folderAnsi, sizeof(folderAnsi),
                                 nullptr, &lossy) > 0 && !lossy) {
        // MakeSureDirectoryPathExists creates every level up to the last separator. madeFolder is
        // updated only when it succeeds, so a failure is tried again for the next item.
        if (MakeSureDirectoryPathExists(folderAnsi))
            wcscpy(r->madeFolder, folder);
    } else if (cut > rootLength)
        CreateFolders(r->root, target, cut - rootLength - 1);

    // The directory bit is dropped for a file. FILE_ATTRIBUTE_NORMAL is used only when no other
    // bit is left, as CreateFileW requires it to stand alone.
    DWORD attributes = info.attributes & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                                          FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM);
    // CREATE_ALWAYS replaces an existing file. Share mode 0 keeps others out while the data is
    // written.
    HANDLE out = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             attributes ? attributes : FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return Refuse(ZIP_E_NOFILE, L"%ls: cannot be created (error %lu)", target, GetLastError());
    ZipResult result = InflateItem(r, info, out);
    CloseHandle(out);
    if (result != ZIP_OK) {
        // Nothing half-written stays behind.
        SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(path);
    }
    return result;
}

ZipResult ExtractToHandle(ZipReader* r, const ZipEntryInfo& info, HANDLE out)
{
    // Directories write nothing to the handle. The handle stays the caller's to close.
    if (info.attributes & FILE_ATTRIBUTE_DIRECTORY)
        return ZIP_OK;
    ZipResult decodable = CheckDecodable(r, info.name);
    if (decodable != ZIP_OK)
        return decodable;
    return InflateItem(r, info, out);
}

ZipResult ExtractToMemory(ZipReader* r, int index, void* block, DWORD length)
{
    // The first call for an index opens the item and later calls go on reading it; any other index
    // closes the open one. Example: a 300 KB item read in 256 KB blocks gives ZIP_MORE_DATA,
    // ZIP_MORE_DATA, then ZIP_OK on the read that returns nothing.
    if (index != r->currentItem) {
        CloseOpenItem(r);
        if (index < 0 || index >= r->itemCount)
            return ZIP_E_ARGS;
        if (!GoToItem(r, index))
            return ZIP_E_CORRUPT;
        wchar_t item[16];
        // The index was checked to be nonnegative, so "item " and at most ten digits fit in 16
        // units with the terminator.
        _snwprintf(item, 16, L"item %d", index);
        item[15] = 0;
        ZipResult decodable = CheckDecodable(r, item);
        if (decodable != ZIP_OK)
            return decodable;
        if (unzOpenCurrentFilePassword(r->archive, r->password) != UNZ_OK)
            return ZIP_E_CORRUPT;
        r->currentItem = index;
    }
    // Any bytes read give ZIP_MORE_DATA, even on the last piece. The end is only seen on a call
    // that reads nothing, which also closes the item.
    int n = unzReadCurrentFile(r->archive, block, length);
    if (n > 0)
        return ZIP_MORE_DATA;
    int closed = unzCloseCurrentFile(r->archive);
    r->currentItem = -1;
    if (n == -106)
        return ZIP_E_PASSWORD;
    if (n < 0)
        return ZIP_E_FLATE;
    // After this, currentItem is -1, so another call with the same index starts the item again
    // from its beginning.
    return closed == UNZ_CRCERROR ? ZIP_E_CORRUPT : ZIP_OK;
}

const wchar_t* TextOf(ZipResult code)
{
    // Turns each result code into its fixed text; any code not listed gets the generic
    // unknown-code text.
    switch (code) {
    case ZIP_OK: return L"Success";
    case ZIP_E_DUPHANDLE: return L"Zip file error : Couldn't duplicate handle";
    case ZIP_E_NOFILE: return L"Zip file error : Couldn't create/open file";
    case ZIP_E_NOMEMORY: return L"Zip file error : Failed to allocate memory";
    case ZIP_E_WRITE: return L"Zip file error : Error writing to file";
    case ZIP_E_NOTFOUND: return L"Zip file error : File not found in the zipfile";
    case ZIP_MORE_DATA: return L"Zip file error : Still more data to unzip";
    case ZIP_E_CORRUPT: return L"Zip file error : Zipfile is corrupt or not a zipfile";
    case ZIP_E_READ: return L"Zip file error : Error reading file";
    case ZIP_E_PASSWORD: return L"Zip file error : Correct password required";
    case ZIP_E_ARGS: return L"Zip file error : Caller: faulty arguments";
    case ZIP_E_NOTMEMORY: return L"Zip file error : Caller: can only get memory of a memory zipfile";
    case ZIP_E_MEMSIZE: return L"Zip file error : Caller: not enough space allocated for memory zipfile";
    case ZIP_E_PREVIOUS: return L"Zip file error : Caller: there was a previous error";
    case ZIP_E_ENDED: return L"Zip file error : Caller: additions to the zip have already been ended";
    case ZIP_E_MISSIZE: return L"Zip file error : Zip-bug: the anticipated size turned out wrong";
    case ZIP_E_PARTIAL: return L"Zip file error : Caller: the file had already been partially unzipped";
    case ZIP_E_MIXED: return L"Zip file error : Caller: mixing creation and opening of zip";
    case ZIP_E_NOTINITED: return L"Zip file error : Zip-bug: internal initialisation not completed";
    case ZIP_E_SEEK: return L"Zip file error : Zip-bug: trying to seek the unseekable";
    case ZIP_E_NOCHANGE: return L"Zip file error : Zip-bug: tried to change mind, but not allowed";
    case ZIP_E_FLATE: return L"Zip file error : Zip-bug: an internal error during flation";
    default: return L"Zip file error : unknown zip result code";
    }
}

ZipHandle* MakeReadHandle(ZipReader* r)
{
    // If the handle cannot be allocated, the archive and reader are released here, so the caller
    // must not touch them again.
    ZipHandle* h = static_cast<ZipHandle*>(malloc(sizeof(ZipHandle)));
    if (!h) {
        if (r->archive)
            unzClose(r->archive);
        FreeReader(r);
        Store(ZIP_E_NOMEMORY);
        return nullptr;
    }
    h->kind = ZIP_HANDLE_READ;
    h->object = r;
    Store(ZIP_OK);
    return h;
}

}  // namespace

ZipHandle* ZipOpenInternal(const void* source, DWORD length, int sourceKind, const char* password)
{
    // The current folder is read once, here. Every later extraction to a name lands under it, even
    // if the current folder changes afterwards.
    ClearDetail();
    ZipReader* r = static_cast<ZipReader*>(calloc(1, sizeof(ZipReader)));
    if (!r) {
        Store(ZIP_E_NOMEMORY);
        return nullptr;
    }
    r->currentItem = -1;
    r->cachedIndex = -1;
    r->position = -1;
    if (password) {
        size_t n = strlen(password) + 1;
        r->password = static_cast<char*>(malloc(n));
        if (!r->password) {
            FreeReader(r);
            Store(ZIP_E_NOMEMORY);
            return nullptr;
        }
        memcpy(r->password, password, n);
    }
    DWORD rootLength = GetCurrentDirectoryW(MAX_PATH, r->root);
    // Two more units must fit: a separator that may be added and the terminator.
    // GetCurrentDirectoryW returns the size it needs when the buffer is too small, which also
    // fails this check.
    if (rootLength == 0 || rootLength + 2 > MAX_PATH) {
        FreeReader(r);
        Store(ZIP_E_ARGS);
        return nullptr;
    }
    if (!IsSeparator(r->root[rootLength - 1])) {
        r->root[rootLength] = L'\\';
        r->root[rootLength + 1] = 0;
    }

    ZipSource* s = static_cast<ZipSource*>(calloc(1, sizeof(ZipSource)));
    if (!s) {
        FreeReader(r);
        Store(ZIP_E_NOMEMORY);
        return nullptr;
    }
    ZipResult failure = ZIP_OK;
    switch (sourceKind) {
    case ZIP_SOURCE_HANDLE: {
        s->isHandle = true;
        s->file = (HANDLE)source;
        // A handle source reads from the handle's current position, so a zip stored after other
        // data can be read. A handle that cannot seek is refused.
        DWORD pos = SetFilePointer(s->file, 0, nullptr, FILE_CURRENT);
        s->canSeek = !(pos == INVALID_SET_FILE_POINTER && GetLastError() != NO_ERROR);
        if (!s->canSeek)
            failure = ZIP_E_SEEK;
        s->initialOffset = s->canSeek ? pos : 0;
        break;
    }
    // A named file is opened here and owned by the source, which closes it. A null name fails the
    // same way as a file that cannot be opened.
    case ZIP_SOURCE_NAME:
        s->isHandle = true;
        s->ownsHandle = true;
        s->canSeek = true;
        s->file = source ? CreateFileW(static_cast<const wchar_t*>(source), GENERIC_READ, FILE_SHARE_READ,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                         : INVALID_HANDLE_VALUE;
        if (s->file == INVALID_HANDLE_VALUE) {
            s->ownsHandle = false;
            failure = ZIP_E_NOFILE;
        }
        break;
    // A null block gives a zero-length source whatever length was passed.
    case ZIP_SOURCE_MEMORY:
        s->block = static_cast<const unsigned char*>(source);
        s->length = source ? length : 0;
        s->canSeek = true;
        break;
    default:
        failure = ZIP_E_ARGS;
    }
    if (failure != ZIP_OK) {
        free(s);
        FreeReader(r);
        Store(failure);
        return nullptr;
    }

    // The unzip library does all its reading through these functions over the ZipSource.
    zlib_filefunc_def functions;
    functions.zopen_file = SourceOpen;
    functions.zread_file = SourceRead;
    functions.zwrite_file = SourceWrite;
    functions.ztell_file = SourceTell;
    functions.zseek_file = SourceSeek;
    functions.zclose_file = SourceClose;
    functions.zerror_file = SourceError;
    functions.opaque = nullptr;
    if (IsEmptyZip(s)) {
        // The unzip library cannot open a zip file made of its end record alone.
        SourceClose(nullptr, s);
        // The reader comes back with a null archive and zero items. ZipClose and ZipGetItem(-1)
        // work on it, and every other index is refused.
        return MakeReadHandle(r);
    }
    // The source pointer is passed as the file name, which the library hands on to the open
    // function.
    r->archive = unzOpen2(reinterpret_cast<const char*>(s), &functions);
    if (!r->archive) {
        // The library has closed the source already.
        FreeReader(r);
        Store(ZIP_E_NOFILE);
        return nullptr;
    }
    unz_global_info64 global;
    ZipResult counted = ZIP_E_CORRUPT;
    // The count must fit in the int itemCount. After that, every item that the end record counts
    // must be present in the directory.
    if (unzGetGlobalInfo64(r->archive, &global) == UNZ_OK)
        counted = global.number_entry > 0x7FFFFFFF
                      ? Refuse(ZIP_E_CORRUPT, L"%I64u items are too many", (ULONGLONG)global.number_entry)
                      : CheckItemCount(r->archive, s, global.number_entry);
    if (counted != ZIP_OK) {
        unzClose(r->archive);
        FreeReader(r);
        Store(counted);
        return nullptr;
    }
    r->itemCount = (int)global.number_entry;
    // CheckItemCount left the library on the first item.
    r->position = 0;
    return MakeReadHandle(r);
}

ZipHandle* ZipOpenArchive(const wchar_t* fileName, const char* password)
{
    return ZipOpenInternal(fileName, 0, ZIP_SOURCE_NAME, password);
}

// nameCopy, when given, must have room for ZIP_NAME_UNITS units; it is written only on success.
ZipResult ZipGetItem(ZipHandle* handle, int index, ZipEntryInfo* info, wchar_t* nameCopy)
{
    ClearDetail();
    ZipResult err;
    ZipReader* r = ReaderOf(handle, &err);
    if (!r)
        return Store(err);
    if (!info)
        return Store(ZIP_E_ARGS);
    err = ReadItemInfo(r, index, info);
    if (err == ZIP_OK && nameCopy)
        wcscpy(nameCopy, info->name);
    return Store(err);
}

ZipResult ZipExtractItemInternal(ZipHandle* handle, int index, void* target, DWORD length, int targetKind)
{
    ClearDetail();
    ZipResult err;
    ZipReader* r = ReaderOf(handle, &err);
    if (!r)
        return Store(err);
    // A memory target skips ReadItemInfo and the cache, so that an item opened for streaming stays
    // open between calls.
    if (targetKind == ZIP_SOURCE_MEMORY)
        return Store(target ? ExtractToMemory(r, index, target, length) : ZIP_E_ARGS);
    if ((targetKind != ZIP_SOURCE_HANDLE && targetKind != ZIP_SOURCE_NAME) || !target)
        return Store(ZIP_E_ARGS);
    // Every other target closes any streaming item first. The index is checked only after that, so
    // even a bad index ends a stream.
    CloseOpenItem(r);
    if (index < 0 || index >= r->itemCount)
        return Store(ZIP_E_ARGS);
    ZipEntryInfo info;
    err = ReadItemInfo(r, index, &info);
    if (err != ZIP_OK)
        return Store(err);
    // Position the library on the item again: the information may have come from the cache.
    if (!GoToItem(r, index))
        return Store(ZIP_E_CORRUPT);
    if (targetKind == ZIP_SOURCE_HANDLE)
        return Store(ExtractToHandle(r, info, (HANDLE)target));
    return Store(ExtractToFileName(r, info, static_cast<const wchar_t*>(target)));
}

ZipResult ZipExtractItem(ZipHandle* handle, int index, const wchar_t* target)
{
    return ZipExtractItemInternal(handle, index, const_cast<wchar_t*>(target), 0, ZIP_SOURCE_NAME);
}

// Closes any open item and the archive, then frees the reader and the handle; the handle must not
// be used after this.
ZipResult ZipClose(ZipHandle* handle)
{
    ClearDetail();
    ZipResult err;
    ZipReader* r = ReaderOf(handle, &err);
    if (!r)
        return Store(err);
    CloseOpenItem(r);
    if (r->archive)
        unzClose(r->archive);
    FreeReader(r);
    free(handle);
    return Store(ZIP_OK);
}

bool ZipIsReadHandle(ZipHandle* handle)
{
    // A null handle counts as a read handle here.
    return !handle || handle->kind == ZIP_HANDLE_READ;
}

unsigned ZipFormatMessage(ZipResult code, wchar_t* buffer, unsigned units)
{
    // ZIP_LAST_READ_RESULT stands for the result that the last public reading call stored.
    if (code == ZIP_LAST_READ_RESULT)
        code = g_lastUnzipResult;
    const wchar_t* text = TextOf(code);
    unsigned length = (unsigned)wcslen(text);
    if (buffer && units) {
        // Copies as much as fits with a terminator but always returns the full length. Example:
        // "Success" with 5 units copies "Succ" and returns 7.
        unsigned n = length + 1 <= units ? length : units - 1;
        memcpy(buffer, text, n * sizeof(wchar_t));
        buffer[n] = 0;
    }
    return length;
}

unsigned ZipFormatDetail(wchar_t* buffer, unsigned units)
{
    // Gives the reason for the last failure; it is empty after a successful call, since each
    // public call clears it at the start.
    unsigned length = (unsigned)wcslen(s_detail);
    if (buffer && units) {
        unsigned n = length + 1 <= units ? length : units - 1;
        memcpy(buffer, s_detail, n * sizeof(wchar_t));
        buffer[n] = 0;
    }
    return length;
}
