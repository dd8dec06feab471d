// Handle-based reading of zip files: open, list items, extract an item under a root folder with
// its attributes and time stamps, describe a result code, close.
#pragma once

#include <windows.h>

typedef DWORD ZipResult;

enum : ZipResult {
    ZIP_OK = 0,
    ZIP_LAST_READ_RESULT = 1,  // for ZipFormatMessage: the last result of the reading side
    ZIP_E_DUPHANDLE = 0x100,
    ZIP_E_NOFILE = 0x200,
    ZIP_E_NOMEMORY = 0x300,
    ZIP_E_WRITE = 0x400,
    ZIP_E_NOTFOUND = 0x500,
    ZIP_MORE_DATA = 0x600,
    ZIP_E_CORRUPT = 0x700,
    ZIP_E_READ = 0x800,
    ZIP_E_PASSWORD = 0x1000,
    ZIP_E_ARGS = 0x10000,
    ZIP_E_NOTMEMORY = 0x20000,
    ZIP_E_MEMSIZE = 0x30000,
    ZIP_E_PREVIOUS = 0x40000,
    ZIP_E_ENDED = 0x50000,
    ZIP_E_MISSIZE = 0x60000,
    ZIP_E_PARTIAL = 0x70000,
    ZIP_E_MIXED = 0x80000,
    ZIP_E_NOTINITED = 0x1000000,
    ZIP_E_SEEK = 0x2000000,
    ZIP_E_NOCHANGE = 0x4000000,
    ZIP_E_FLATE = 0x5000000,
};

enum { ZIP_NAME_UNITS = 260 };

// Source kinds for ZipOpenInternal, target kinds for ZipExtractItemInternal.
enum { ZIP_SOURCE_HANDLE = 1, ZIP_SOURCE_NAME = 2, ZIP_SOURCE_MEMORY = 3 };

enum { ZIP_HANDLE_READ = 1, ZIP_HANDLE_WRITE = 2 };

struct ZipHandle {
    int kind;
    void* object;
};

struct ZipEntryInfo {
    int index;                       // for index -1: the number of items
    wchar_t name[ZIP_NAME_UNITS];    // as stored, "/" separators
    DWORD attributes;                // FILE_ATTRIBUTE_* bits
    FILETIME accessTime;             // UTC; all zero = not known
    FILETIME creationTime;
    FILETIME modificationTime;
    DWORD compressedSize;
    DWORD uncompressedSize;
};

extern ZipResult g_lastUnzipResult;
extern ZipResult g_lastZipResult;

ZipHandle* ZipOpenArchive(const wchar_t* fileName, const char* password);
ZipHandle* ZipOpenInternal(const void* source, DWORD length, int sourceKind, const char* password);
ZipResult ZipGetItem(ZipHandle* handle, int index, ZipEntryInfo* info, wchar_t* nameCopy);
ZipResult ZipExtractItem(ZipHandle* handle, int index, const wchar_t* target);
ZipResult ZipExtractItemInternal(ZipHandle* handle, int index, void* target, DWORD length, int targetKind);
ZipResult ZipClose(ZipHandle* handle);
bool ZipIsReadHandle(ZipHandle* handle);

// The writing side (results in g_lastZipResult): a zip made item by item, stored, encrypted with
// the traditional zip encryption when a password is given. Targets as for extraction: an open
// file handle (not closed; a null handle makes a writer without output), a file name (created,
// replacing a file there) or a block of memory of the given capacity, kept in a file mapping.
ZipHandle* ZipCreateWriter(const void* target, DWORD length, int targetKind, const char* password);
// A name ending in "/" adds a folder (no data). A null time stamps the item now.
ZipResult ZipWriterAddItem(ZipHandle* handle, const wchar_t* name, const void* data, DWORD size,
                           const FILETIME* modified);
// Memory writers only: ends the additions (writes the central directory) and hands out the
// zip, valid until the writer is closed.
ZipResult ZipWriterGetMemory(ZipHandle* handle, const void** memory, DWORD* length);
// Ends the additions unless that was done, then frees the writer: 0x400 for a failed write,
// 0x30000 for memory that is too small, 0x1000000 for a writer without output.
ZipResult ZipCloseWriter(ZipHandle* handle);
// Returns the length of the full text in units; copies what fits when a buffer is given.
unsigned ZipFormatMessage(ZipResult code, wchar_t* buffer, unsigned units);

// The reason of the last failed reading call, naming the item where there is one ("" after a
// success or when the result code says all). Returns the length of the full text in units.
unsigned ZipFormatDetail(wchar_t* buffer, unsigned units);

// Why a relative item or entry name cannot be written under its root (an absolute path, a drive
// or stream colon, a ".." part, a device name such as NUL or COM1, a character no file name may
// hold), or null when it can.
const wchar_t* WhyNameIsRefused(const wchar_t* name);
bool IsContainedName(const wchar_t* name);
