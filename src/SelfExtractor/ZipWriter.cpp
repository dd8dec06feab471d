// The writing side of the zip layer: a zip written item by item to a file, a caller's handle or a
// block of memory, closed with its central directory and end record. Items are stored (not
// compressed); with a password their data goes through the traditional zip encryption.
#include "SelfExtractor/ZipLayer.h"

#include <string.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

// One item as its central-directory record will describe it.
struct WrittenItem {
    std::string name;  // ANSI, "/" separators
    DWORD crc;
    DWORD compressedSize;
    DWORD uncompressedSize;
    DWORD offset;      // of its local header
    WORD flags;
    WORD dosTime;
    WORD dosDate;
    DWORD attributes;  // FILE_ATTRIBUTE_* bits, kept as the DOS external attributes
};

struct ZipWriter {
    HANDLE file;             // null when the output is memory or there is none
    bool ownsFile;
    HANDLE mapping;          // memory output: a page-file section, mapped at memory
    unsigned char* memory;
    DWORD capacity;
    DWORD used;              // bytes written so far: where the next record starts
    char* password;
    DWORD keys[3];
    std::vector<WrittenItem> items;
    bool ended;              // the central directory and end record are written
    ZipResult error;         // the first failure; later additions are refused
};

const DWORD kLocalHeader = 0x04034b50, kCentralHeader = 0x02014b50, kEndRecord = 0x06054b50;
const WORD kVersion = 20;        // 2.0: folders and the traditional encryption
const WORD kFlagEncrypted = 0x0001;
const DWORD kEncryptionHeader = 12;
// The end record counts items in 16 bits; the reading side refuses a count that wrapped.
const size_t kMostItems = 0xffff;

ZipResult StoreResult(ZipResult r) { return g_lastZipResult = r; }

ZipWriter* WriterOf(ZipHandle* handle, ZipResult* err)
{
    if (!handle) {
        *err = ZIP_E_ARGS;
        return nullptr;
    }
    if (handle->kind != ZIP_HANDLE_WRITE || !handle->object) {
        *err = ZIP_E_MIXED;
        return nullptr;
    }
    return static_cast<ZipWriter*>(handle->object);
}

// ---- traditional encryption: three keys stepped through the CRC-32 table -----------------

DWORD CrcStep(DWORD crc, unsigned char b)
{
    return (DWORD)get_crc_table()[(crc ^ b) & 0xff] ^ (crc >> 8);
}

void UpdateKeys(DWORD keys[3], unsigned char plain)
{
    keys[0] = CrcStep(keys[0], plain);
    keys[1] = (keys[1] + (keys[0] & 0xff)) * 134775813u + 1;
    keys[2] = CrcStep(keys[2], (unsigned char)(keys[1] >> 24));
}

unsigned char KeyStream(const DWORD keys[3])
{
    unsigned t = (keys[2] | 2) & 0xffff;
    return (unsigned char)((t * (t ^ 1)) >> 8);
}

void StartKeys(ZipWriter* w)
{
    w->keys[0] = 305419896u;
    w->keys[1] = 591751049u;
    w->keys[2] = 878082192u;
    for (const char* p = w->password; *p; ++p)
        UpdateKeys(w->keys, (unsigned char)*p);
}

// ---- output ------------------------------------------------------------------------------

ZipResult WriteRaw(ZipWriter* w, const void* data, DWORD size)
{
    if (size > 0xffffffffu - w->used)
        return ZIP_E_WRITE;  // past what 32-bit offsets can describe
    if (w->memory) {
        if (size > w->capacity - w->used)
            return ZIP_E_MEMSIZE;
        memcpy(w->memory + w->used, data, size);
    } else if (w->file) {
        DWORD written = 0;
        if (!WriteFile(w->file, data, size, &written, nullptr) || written != size)
            return ZIP_E_WRITE;
    } else {
        return ZIP_E_NOTINITED;
    }
    w->used += size;
    return ZIP_OK;
}

ZipResult WriteEncrypted(ZipWriter* w, const unsigned char* data, DWORD size)
{
    unsigned char piece[4096];
    while (size) {
        DWORD n = size < sizeof(piece) ? size : (DWORD)sizeof(piece);
        for (DWORD k = 0; k < n; ++k) {
            piece[k] = data[k] ^ KeyStream(w->keys);
            UpdateKeys(w->keys, data[k]);
        }
        ZipResult r = WriteRaw(w, piece, n);
        if (r != ZIP_OK)
            return r;
        data += n;
        size -= n;
    }
    return ZIP_OK;
}

// Little-endian record fields.
struct Record {
    unsigned char bytes[64];
    DWORD size = 0;
    void U16(unsigned v) { bytes[size++] = (unsigned char)v; bytes[size++] = (unsigned char)(v >> 8); }
    void U32(DWORD v) { U16(v & 0xffff); U16(v >> 16); }
};

// The fields the local header and the central record share, from the flags to the extra field's
// length: the item is stored, with no extra field.
void ItemFields(Record& r, const WrittenItem& item)
{
    r.U16(item.flags);
    r.U16(0);  // stored
    r.U16(item.dosTime);
    r.U16(item.dosDate);
    r.U32(item.crc);
    r.U32(item.compressedSize);
    r.U32(item.uncompressedSize);
    r.U16((unsigned)item.name.size());
    r.U16(0);  // extra field
}

// A header record followed by the item's name.
ZipResult WriteHeader(ZipWriter* w, const Record& r, const WrittenItem& item)
{
    ZipResult e = WriteRaw(w, r.bytes, r.size);
    if (e == ZIP_OK)
        e = WriteRaw(w, item.name.data(), (DWORD)item.name.size());
    return e;
}

// Eleven bytes that differ from item to item, then the CRC's top byte, which readers check.
void EncryptionHeader(const WrittenItem& item, unsigned char header[kEncryptionHeader])
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    DWORD s = (DWORD)now.QuadPart ^ (item.offset * 2654435761u) ^ item.crc;
    for (DWORD k = 0; k + 1 < kEncryptionHeader; ++k) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        header[k] = (unsigned char)(s >> 11);
    }
    header[kEncryptionHeader - 1] = (unsigned char)(item.crc >> 24);
}

ZipResult WriteCentralDirectory(ZipWriter* w)
{
    DWORD start = w->used;
    for (const WrittenItem& item : w->items) {
        Record r;
        r.U32(kCentralHeader);
        r.U16(kVersion);           // made by: host 0 (DOS attributes), version 2.0
        r.U16(kVersion);           // needed to extract
        ItemFields(r, item);
        r.U16(0);                  // comment
        r.U16(0);                  // disk
        r.U16(0);                  // internal attributes
        r.U32(item.attributes);    // external attributes: the DOS bits
        r.U32(item.offset);
        ZipResult e = WriteHeader(w, r, item);
        if (e != ZIP_OK)
            return e;
    }
    Record end;
    end.U32(kEndRecord);
    end.U16(0);
    end.U16(0);
    end.U16((unsigned)w->items.size());
    end.U16((unsigned)w->items.size());
    end.U32(w->used - start);
    end.U32(start);
    end.U16(0);                    // comment
    return WriteRaw(w, end.bytes, end.size);
}

// Writes the central directory once; the first failure of the writer's life is the result.
ZipResult EndAdditions(ZipWriter* w)
{
    if (w->ended)
        return w->error;
    w->ended = true;
    ZipResult r = WriteCentralDirectory(w);
    if (w->error == ZIP_OK)
        w->error = r;
    return w->error;
}

void FreeWriter(ZipWriter* w)
{
    if (w->memory)
        UnmapViewOfFile(w->memory);
    if (w->mapping)
        CloseHandle(w->mapping);
    if (w->ownsFile && w->file)
        CloseHandle(w->file);
    if (w->password) {
        SecureZeroMemory(w->password, strlen(w->password));
        free(w->password);
    }
    delete w;
}

bool ToDosTime(const FILETIME* modified, WORD* dosDate, WORD* dosTime)
{
    FILETIME utc, local;
    if (modified)
        utc = *modified;
    else
        GetSystemTimeAsFileTime(&utc);
    return FileTimeToLocalFileTime(&utc, &local) && FileTimeToDosDateTime(&local, dosDate, dosTime);
}

}  // namespace

ZipHandle* ZipCreateWriter(const void* target, DWORD length, int targetKind, const char* password)
{
    ZipWriter* w = new ZipWriter();
    ZipResult r = ZIP_OK;
    if (targetKind == ZIP_SOURCE_HANDLE) {
        w->file = (HANDLE)target == INVALID_HANDLE_VALUE ? nullptr : (HANDLE)target;
    } else if (targetKind == ZIP_SOURCE_NAME && target) {
        HANDLE h = CreateFileW(static_cast<const wchar_t*>(target), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            r = ZIP_E_NOFILE;
        else
            w->file = h, w->ownsFile = true;
    } else if (targetKind == ZIP_SOURCE_MEMORY && length > 0) {
        w->mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, length, nullptr);
        w->memory = w->mapping ? (unsigned char*)MapViewOfFile(w->mapping, FILE_MAP_ALL_ACCESS, 0, 0, length) : nullptr;
        w->capacity = length;
        if (!w->memory)
            r = ZIP_E_NOMEMORY;
    } else {
        r = ZIP_E_ARGS;
    }
    if (r == ZIP_OK && password) {
        w->password = _strdup(password);
        if (!w->password)
            r = ZIP_E_NOMEMORY;
    }
    ZipHandle* handle = r == ZIP_OK ? (ZipHandle*)malloc(sizeof(ZipHandle)) : nullptr;
    if (r == ZIP_OK && !handle)
        r = ZIP_E_NOMEMORY;
    StoreResult(r);
    if (r != ZIP_OK) {
        FreeWriter(w);
        return nullptr;
    }
    handle->kind = ZIP_HANDLE_WRITE;
    handle->object = w;
    return handle;
}

ZipResult ZipWriterAddItem(ZipHandle* handle, const wchar_t* name, const void* data, DWORD size,
                           const FILETIME* modified)
{
    ZipResult err;
    ZipWriter* w = WriterOf(handle, &err);
    if (!w)
        return StoreResult(err);
    if (w->ended)
        return StoreResult(ZIP_E_ENDED);
    if (w->error != ZIP_OK)
        return StoreResult(ZIP_E_PREVIOUS);
    if (!name || !*name || (size && !data) || w->items.size() >= kMostItems)
        return StoreResult(ZIP_E_ARGS);

    WrittenItem item = {};
    int bytes = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 1 || bytes > 0x10000)
        return StoreResult(ZIP_E_ARGS);
    item.name.resize(bytes);
    WideCharToMultiByte(CP_ACP, 0, name, -1, &item.name[0], bytes, nullptr, nullptr);
    item.name.resize(bytes - 1);
    for (char& c : item.name)
        if (c == '\\')
            c = '/';
    bool folder = item.name.back() == '/';
    if (folder && size)
        return StoreResult(ZIP_E_ARGS);
    if (!ToDosTime(modified, &item.dosDate, &item.dosTime))
        return StoreResult(ZIP_E_ARGS);
    item.attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
    item.crc = (DWORD)crc32(0, static_cast<const Bytef*>(data), size);
    item.uncompressedSize = size;
    bool encrypted = w->password && !folder;
    item.flags = encrypted ? kFlagEncrypted : 0;
    item.compressedSize = size + (encrypted ? kEncryptionHeader : 0);
    if (item.compressedSize < size)
        return StoreResult(ZIP_E_ARGS);
    item.offset = w->used;

    Record r;
    r.U32(kLocalHeader);
    r.U16(kVersion);
    ItemFields(r, item);
    ZipResult e = WriteHeader(w, r, item);
    if (e == ZIP_OK && encrypted) {
        unsigned char header[kEncryptionHeader];
        EncryptionHeader(item, header);
        StartKeys(w);
        e = WriteEncrypted(w, header, kEncryptionHeader);
        if (e == ZIP_OK)
            e = WriteEncrypted(w, static_cast<const unsigned char*>(data), size);
    } else if (e == ZIP_OK && size) {
        e = WriteRaw(w, data, size);
    }
    if (e != ZIP_OK) {
        w->error = e;
        return StoreResult(e);
    }
    w->items.push_back(item);
    return StoreResult(ZIP_OK);
}

ZipResult ZipWriterGetMemory(ZipHandle* handle, const void** memory, DWORD* length)
{
    ZipResult err;
    ZipWriter* w = WriterOf(handle, &err);
    if (!w)
        return StoreResult(err);
    if (!memory || !length)
        return StoreResult(ZIP_E_ARGS);
    if (!w->memory)
        return StoreResult(ZIP_E_NOTMEMORY);
    ZipResult r = EndAdditions(w);
    if (r != ZIP_OK)
        return StoreResult(r);
    *memory = w->memory;
    *length = w->used;
    return StoreResult(ZIP_OK);
}

ZipResult ZipCloseWriter(ZipHandle* handle)
{
    ZipResult err;
    ZipWriter* w = WriterOf(handle, &err);
    if (!w)
        return StoreResult(err);
    // The items added whole are described even after a failed addition, so what was written
    // can still be read; the first failure stays the result.
    ZipResult r = EndAdditions(w);
    FreeWriter(w);
    free(handle);
    return StoreResult(r);
}
