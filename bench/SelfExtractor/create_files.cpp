// create_files COUNT FOLDER [PER_FOLDER]
// Makes COUNT small files under FOLDER with the system calls that extracting one tiny zip item
// makes (create, write 9 bytes, set the times, close), and nothing else: no zip, no log. With
// PER_FOLDER the files go into sub-folders of that many files each, else all into FOLDER itself.
// Prints the seconds taken by each 1,000 files, then the total: what the system itself costs per
// file as a folder fills, next to which the extractor's own cost can be told.
#include <windows.h>

#include <stdio.h>
#include <wchar.h>

namespace {

double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to, const LARGE_INTEGER& frequency)
{
    return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3 || argc > 4) {
        printf("usage: create_files COUNT FOLDER [PER_FOLDER]\n");
        return 2;
    }
    int count = _wtoi(argv[1]);
    int perFolder = argc > 3 ? _wtoi(argv[3]) : 0;
    const wchar_t* root = argv[2];
    if (count <= 0 || perFolder < 0 || !CreateDirectoryW(root, nullptr)) {
        printf("bad count, or the folder cannot be made (it must not exist)\n");
        return 2;
    }
    static const char kData[] = "item 123\n";
    FILETIME stamp;
    GetSystemTimeAsFileTime(&stamp);

    LARGE_INTEGER frequency, start, mark, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    mark = start;
    for (int i = 0; i < count; ++i) {
        wchar_t path[MAX_PATH];
        if (perFolder) {
            if (i % perFolder == 0) {
                _snwprintf(path, MAX_PATH, L"%ls\\d%04d", root, i / perFolder);
                path[MAX_PATH - 1] = 0;
                CreateDirectoryW(path, nullptr);
            }
            _snwprintf(path, MAX_PATH, L"%ls\\d%04d\\f%06d.txt", root, i / perFolder, i);
        } else {
            _snwprintf(path, MAX_PATH, L"%ls\\f%06d.txt", root, i);
        }
        path[MAX_PATH - 1] = 0;
        HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            printf("file %d cannot be created (error %lu)\n", i, GetLastError());
            return 1;
        }
        DWORD written = 0;
        bool ok = WriteFile(file, kData, sizeof(kData) - 1, &written, nullptr) && written == sizeof(kData) - 1 &&
                  SetFileTime(file, &stamp, &stamp, &stamp);
        CloseHandle(file);
        if (!ok) {
            printf("file %d cannot be written (error %lu)\n", i, GetLastError());
            return 1;
        }
        if ((i + 1) % 1000 == 0) {
            QueryPerformanceCounter(&now);
            printf("files %d seconds %.3f\n", i + 1, Seconds(mark, now, frequency));
            mark = now;
        }
    }
    QueryPerformanceCounter(&now);
    printf("total %d seconds %.3f\n", count, Seconds(start, now, frequency));
    return 0;
}
