/*
 * Adapts a ZipSource to the unzip library's file callbacks. The library receives the source
 * pointer as its "file name" and then reads, seeks and tells through it. Memory sources copy from
 * the block. Handle sources read through two 64 KiB windows, and large reads bypass them.
 * Positions are offsets from the initial offset and are held at or below 0x7FFFFFFF so they fit
 * the library's long. IsEmptyZip and CentralDirectorySize probe the end records through the same
 * callbacks and clear the error flag afterwards.
 */
#include "SelfExtractor/ZipSource.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Reads from the handle at the source's position, without the buffer.
bool ReadHandleAt(ZipSource* s, DWORD at, void* buf, DWORD size, DWORD* got)
{
    // A seek and a plain read: under Wine a read with an offset of its own costs a server call.
    *got = 0;
    // With no high part, the offset is limited to 31 bits. A return equal to
    // INVALID_SET_FILE_POINTER is only a failure when GetLastError reports one.
    if (SetFilePointer(s->file, (LONG)(s->initialOffset + at), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        GetLastError() != NO_ERROR)
        return false;
    return ReadFile(s->file, buf, size, got, nullptr) != 0;
}

unsigned ReadU16(const unsigned char* p) { return p[0] | (p[1] << 8); }

ULONGLONG ReadU64(const unsigned char* p)
{
    ULONGLONG v = 0;
    // Starts from the last byte, so the bytes 01 00 00 00 00 00 00 00 give 1.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

unsigned ReadU32(const unsigned char* p) { return ReadU16(p) | ((unsigned)ReadU16(p + 2) << 16); }

}  // namespace


voidpf ZCALLBACK SourceOpen(voidpf, const char* filename, int)
{
    // The "file name" handed to the library is the source itself.
    return (voidpf)filename;
}

uLong ZCALLBACK SourceRead(voidpf, voidpf stream, void* buf, uLong size)
{
    ZipSource* s = static_cast<ZipSource*>(stream);
    if (s->isHandle) {
        unsigned char* out = static_cast<unsigned char*>(buf);
        uLong done = 0;
        // Each pass does one of three things: copies what a window holds at the position, reads
        // straight into the caller's buffer, or refills a window and loops to copy from it. A
        // short total means end of file or an error.
        while (done < size) {
            ReadWindow* hit = nullptr;
            for (ReadWindow& w : s->windows)
                if (s->position >= w.start && s->position - w.start < w.length)
                    hit = &w;
            if (hit) {
                hit->lastUse = ++s->uses;
                DWORD from = s->position - hit->start;
                DWORD n = hit->length - from;
                if (n > size - done)
                    n = (DWORD)(size - done);
                memcpy(out + done, hit->data + from, n);
                done += n;
                s->position += n;
                continue;
            }
            DWORD got = 0;
            if (size - done >= kReadAhead) {
                // Large reads go straight into the caller's memory.
                if (!ReadHandleAt(s, s->position, out + done, (DWORD)(size - done), &got)) {
                    s->error = true;
                    break;
                }
                done += got;
                s->position += got;
                break;
            }
            // The window used longer ago is replaced, window 0 on a tie. Its length is zeroed
            // before the read, so a failed read leaves nothing that could match later.
            ReadWindow* w = s->windows[0].lastUse <= s->windows[1].lastUse ? &s->windows[0] : &s->windows[1];
            w->length = 0;
            w->start = s->position;
            w->lastUse = ++s->uses;
            if (!ReadHandleAt(s, s->position, w->data, kReadAhead, &got)) {
                s->error = true;
                break;
            }
            w->length = got;
            if (got == 0)
                break;
        }
        return done;
    }
    // SourceSeek keeps a memory position at most length, so remain cannot wrap.
    DWORD remain = s->length - s->position;
    DWORD n = size < remain ? size : remain;
    memcpy(buf, s->block + s->position, n);
    s->position += n;
    return n;
}

// Sources are read-only, so writes deliver no bytes.
uLong ZCALLBACK SourceWrite(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

long ZCALLBACK SourceTell(voidpf, voidpf stream)
{
    ZipSource* s = static_cast<ZipSource*>(stream);
    if (s->isHandle && !s->canSeek)
        return 0;
    return (long)s->position;
}

long ZCALLBACK SourceSeek(voidpf, voidpf stream, uLong offset, int origin)
{
    ZipSource* s = static_cast<ZipSource*>(stream);
    if (s->isHandle && !s->canSeek)
        return 29;
    DWORD end = s->length;
    // For a handle, the end is the file's current size less the initial offset. It is refused when
    // the file is shorter than that offset or the rest exceeds 0x7FFFFFFF.
    if (s->isHandle && origin == ZLIB_FILEFUNC_SEEK_END) {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(s->file, &size) || size.QuadPart < s->initialOffset ||
            size.QuadPart - s->initialOffset > 0x7FFFFFFF)
            return -1;
        end = (DWORD)(size.QuadPart - s->initialOffset);
    }
    LONGLONG target;
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET: target = (LONGLONG)offset; break;
    // The offset is taken as signed, so (uLong)-22 from SEEK_END lands 22 bytes before the end.
    case ZLIB_FILEFUNC_SEEK_CUR: target = (LONGLONG)s->position + (LONG)offset; break;
    case ZLIB_FILEFUNC_SEEK_END: target = (LONGLONG)end + (LONG)offset; break;
    default: return s->isHandle ? 19 : -1;
    }
    // A file may be read past its end (the read then delivers nothing); memory may not.
    if (target < 0 || (!s->isHandle && target > (LONGLONG)s->length) || target > 0x7FFFFFFF)
        return -1;
    s->position = (DWORD)target;
    return 0;
}

int ZCALLBACK SourceClose(voidpf, voidpf stream)
{
    ZipSource* s = static_cast<ZipSource*>(stream);
    // A handle the source does not own stays open. The ZipSource itself is freed and must not be
    // used afterwards.
    if (s->isHandle && s->ownsHandle)
        CloseHandle(s->file);
    free(s);
    return 0;
}

int ZCALLBACK SourceError(voidpf, voidpf stream)
{
    ZipSource* s = static_cast<ZipSource*>(stream);
    // Memory sources never report an error. The flag stays set until a probe clears it.
    return (s->isHandle && s->error) ? 1 : 0;
}


// True for a zip file that holds only an end-of-central-directory record with no items.
bool IsEmptyZip(ZipSource* s)
{
    if (SourceSeek(nullptr, s, 0, ZLIB_FILEFUNC_SEEK_END) != 0)
        return false;
    long size = SourceTell(nullptr, s);
    unsigned char end[22];
    // The whole file must be one end record plus its comment. Both entry counts (offsets 8 and 10)
    // must be zero, and the comment length at offset 20 must equal size - 22, so a 30-byte file
    // needs a comment length of 8.
    bool empty = size >= 22 && size <= 22 + 0xFFFF && SourceSeek(nullptr, s, 0, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
                 SourceRead(nullptr, s, end, sizeof(end)) == sizeof(end) && memcmp(end, "PK\5\6", 4) == 0 &&
                 ReadU16(end + 8) == 0 && ReadU16(end + 10) == 0 && (long)ReadU16(end + 20) == size - 22;
    // Rewinds and clears the error so the probe's reads leave nothing for the library to see.
    SourceSeek(nullptr, s, 0, ZLIB_FILEFUNC_SEEK_SET);
    s->error = false;
    return empty;
}

// The size of the central directory as the end records give it, found the way the unzip library
// finds them: the last end-of-central-directory signature in the file's last 64 KiB and 22 bytes,
// and the ZIP64 end record when a locator before it points at one.
bool CentralDirectorySize(ZipSource* s, ULONGLONG* size)
{
    if (SourceSeek(nullptr, s, 0, ZLIB_FILEFUNC_SEEK_END) != 0)
        return false;
    long length = SourceTell(nullptr, s);
    if (length < 22)
        return false;
    // A 1000-byte file is read whole and scanned from offset 978 down, so the last signature found
    // wins.
    long tailLength = length < 0xFFFF + 22 ? length : 0xFFFF + 22;
    unsigned char* tail = static_cast<unsigned char*>(malloc((size_t)tailLength));
    bool found = false;
    if (tail && SourceSeek(nullptr, s, (uLong)(length - tailLength), ZLIB_FILEFUNC_SEEK_SET) == 0 &&
        SourceRead(nullptr, s, tail, (uLong)tailLength) == (uLong)tailLength) {
        for (long at = tailLength - 22; at >= 0 && !found; --at) {
            if (memcmp(tail + at, "PK\5\6", 4) != 0)
                continue;
            found = true;
            *size = ReadU32(tail + at + 12);
            unsigned char locator[20], record[56];
            // The locator is the 20 bytes ending where the end record starts. Its offset 8 gives
            // where the ZIP64 record is, and that record's 64-bit size at offset 40 replaces the
            // 32-bit size.
            long locatorAt = length - tailLength + at - 20;
            if (locatorAt >= 0 && SourceSeek(nullptr, s, (uLong)locatorAt, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
                SourceRead(nullptr, s, locator, 20) == 20 && memcmp(locator, "PK\6\7", 4) == 0) {
                ULONGLONG recordAt = ReadU64(locator + 8);
                if (recordAt < (ULONGLONG)length &&
                    SourceSeek(nullptr, s, (uLong)recordAt, ZLIB_FILEFUNC_SEEK_SET) == 0 &&
                    SourceRead(nullptr, s, record, 56) == 56 && memcmp(record, "PK\6\6", 4) == 0)
                    *size = ReadU64(record + 40);
            }
        }
    }
    free(tail);
    // The position is left wherever the last read stopped, so callers seek before reading again.
    s->error = false;
    return found;
}
