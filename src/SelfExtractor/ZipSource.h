// What the unzip library reads a zip file from: an open file handle, a file by name, or a block
// of memory; with the operations that the library calls on it. Internal to the zip layer.
#pragma once

#include <windows.h>

#include <minizip/ioapi.h>

// Read-ahead of a file source. The unzip library reads headers a few bytes at a time and seeks
// before most reads; each of those would be a system call (and under Wine a slow one). It reads
// in two places by turns, the central directory and an item's local header and data, so two
// windows are kept and a miss refills the one used longer ago.
const DWORD kReadAhead = 65536;

struct ReadWindow {
    DWORD start;     // the window holds the bytes [start, start + length)
    DWORD length;
    unsigned lastUse;
    unsigned char data[kReadAhead];
};

// What the unzip library reads from. Positions are the library's: for a handle, relative to the
// initial offset.
struct ZipSource {
    bool isHandle;
    bool canSeek;
    bool error;
    DWORD initialOffset;
    bool ownsHandle;
    HANDLE file;
    const unsigned char* block;
    DWORD length;
    DWORD position;
    // Handle sources only.
    ReadWindow windows[2];
    unsigned uses;
};

voidpf ZCALLBACK SourceOpen(voidpf, const char* filename, int);
uLong ZCALLBACK SourceRead(voidpf, voidpf stream, void* buf, uLong size);
uLong ZCALLBACK SourceWrite(voidpf, voidpf, const void*, uLong);
long ZCALLBACK SourceTell(voidpf, voidpf stream);
long ZCALLBACK SourceSeek(voidpf, voidpf stream, uLong offset, int origin);
int ZCALLBACK SourceClose(voidpf, voidpf stream);
int ZCALLBACK SourceError(voidpf, voidpf stream);

// True for a zip file that holds only an end-of-central-directory record with no items.
bool IsEmptyZip(ZipSource* s);
// The size of the central directory as the zip's end records give it.
bool CentralDirectorySize(ZipSource* s, ULONGLONG* size);
