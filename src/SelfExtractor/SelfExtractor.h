// The installer archive: whole zip files followed by a table of contents at the end of the file
// (records read backwards, then the entry count and the signature "KESTRALVRZ"). The reader lists
// the entries and extracts each one into a folder through the zip layer.
#pragma once

#include "framework/Afx.h"

#include <stdio.h>

// Extraction result codes.
enum {
    EXTRACT_CANNOT_OPEN = 1000,
    EXTRACT_BAD_TOC = 1001,
    EXTRACT_OK = 1002,
    EXTRACT_NO_ENTRIES = 1004,
    EXTRACT_CANNOT_CREATE_TEMP = 1005,
    EXTRACT_READ_FAILED = 1006,
    EXTRACT_STOPPED = 1008,
};

// The message slot that holds the stop question.
enum { MSG_STOP_QUESTION = 44 };

class CSEFileInfo
{
public:
    CSEFileInfo() : size(0), offset(0) {}
    void Reset()
    {
        size = 0;
        name = L"";
    }

    CString name;
    int size;
    int offset;
};

// Called after each entry, from the last to the first, also for an entry that failed.
typedef void (*ExtractProgressProc)(CSEFileInfo* entry, void* context);

// Where the time of the last extraction went, in performance-counter ticks: copying the entries
// into their temporary files (pauses not counted), the pauses between copied chunks, and
// unzipping the items (failed entries not counted).
struct CExtractTimes
{
    LONGLONG copy;
    LONGLONG pause;
    LONGLONG unzip;
    int pauses;
};

class CSelfExtractor
{
public:
    enum { MAX_ENTRIES = 512, MAX_NAME_UNITS = 1000 };

    CSelfExtractor();
    virtual ~CSelfExtractor();

    int ReadTOC(CString archivePath);
    void ResetEntries();
    int GetFileCount() const { return m_nFiles; }
    const CSEFileInfo& GetEntry(int i) const { return m_entries[i]; }

    // Extracts the running installer's archive (or "InstallData02.VRZ" in the current folder for
    // the second disk) into the folder. The context is the window that owns the stop question.
    int ExtractAll(CString folder, ExtractProgressProc progress, void* context);
    // The same for a named archive.
    int ExtractArchive(CString archivePath, CString folder, ExtractProgressProc progress, void* context);
    int ExtractEntry(FILE* archive, int index, CString folder);

    const CExtractTimes& GetTimes() const { return m_times; }

    static CString GetThisFileName();
    static CString AddBackslash(CString& path);
    static BOOL FileExists(LPCTSTR path, BOOL resetAttributes);

private:
    int RefuseTOC(FILE* archive, LPCTSTR detail);

    CSEFileInfo m_entries[MAX_ENTRIES];
    int m_nFiles;
    CExtractTimes m_times;
};
