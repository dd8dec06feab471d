/*
 * Undoes a failed install by reading back the uninstall log that the extractor wrote and deleting
 * each logged file that was not there before. It then prunes the install folder's empty
 * subfolders. RollBackInstall reports each path on the view's status line and counts the progress
 * bar down. It uses DeleteFolderTree's result to decide whether to remove the folders that the
 * install created.
 */
#include "Rollback.h"

#include "InstallWorker.h"
#include "MessageTable.h"
#include "SelfExtractor/InstallState.h"
#include "SelfExtractor/SelfExtractor.h"
#include "TextNode.h"

#include <direct.h>
#include <stdio.h>

#include <vector>

namespace {

const int kLineUnits = 511;

// The log's lines, up to the end of the file or the first empty line.
void ReadLog(FILE* f, CLinkList& lines)
{
    // The first two bytes are skipped as the byte order mark; a file shorter than that yields no
    // lines.
    unsigned char bom[2];
    if (fread(bom, 1, 2, f) != 2)
        return;
    std::vector<wchar_t> text;
    wchar_t unit;
    // Reads 16-bit units in host order, matching the UTF-16 lines the extractor writes.
    while (fread(&unit, sizeof(unit), 1, f) == 1)
        text.push_back(unit);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos;
        while (end < text.size() && text[end] != L'\n')
            ++end;
        size_t length = end - pos;
        // Handles CRLF endings by dropping the trailing carriage return.
        if (length > 0 && text[pos + length - 1] == L'\r')
            --length;
        // The first empty line ends the reading, so anything after a blank line is ignored.
        if (length == 0)
            break;
        // Lines longer than 511 units are cut to 511 units.
        if (length > size_t(kLineUnits))
            length = kLineUnits;
        CString line(&text[pos], int(length));
        lines.Add(new CTextNode(line, 0), 0);
        pos = end + 1;
    }
}

}  // namespace

void RollBackInstall(CInstallView& view, const CString& strFolderSlash, const CInstallFolders& before)
{
    _wchdir(strFolderSlash);
    CString logPath = strFolderSlash + kUninstallLogName;
    FILE* f = _wfopen(logPath, L"rb");
    if (!f) {
        AfxMessageBox(g_szMessages[MSG_NO_UNINSTALL_LOG], MB_OK);
        return;
    }
    CLinkList lines;
    ReadLog(f, lines);
    fclose(f);

    lines.m_pCurrent = lines.m_pHead;
    for (int i = 0; i < lines.m_nCount; ++i) {
        // The head is taken for the first node and Next() for each later one, which relies on
        // m_pCurrent having been set to the head just above.
        CTextNode* node = static_cast<CTextNode*>(i == 0 ? lines.m_pHead : lines.Next());
        if (!node)
            break;
        LPCTSTR path = node->m_pszText;
        // A file that stood there before the install (an older copy the archive overwrote) stays.
        if (!before.WasThere(path) && CSelfExtractor::FileExists(path, TRUE))
            DeleteFileW(path);
        CString status = CString(path) + g_szMessages[MSG_DELETING];
        view.SetStatus(status);
        // One step down per logged line, clamped so the bar never goes below 0.
        int pos = view.GetProgressPos() - 1;
        view.SetProgressPos(pos < 0 ? 0 : pos);
        Sleep(5);
    }
    view.SetProgressPos(0);
    Sleep(5);

    // The log is not one of its own lines: it stays, and so does the folder that holds it.
    _wchdir(g_szStartDir[0] ? g_szStartDir : L"C:\\");
    if (DeleteFolderTree(strFolderSlash, before)) {
        // Created folders are removed in the order given, and the loop stops at the first one that
        // cannot be removed, for example one that is not empty.
        for (const CString& made : before.GetCreatedFolders())
            if (!RemoveDirectoryW(made))
                break;
    }
}

int DeleteFolderTree(const CString& strFolder, const CInstallFolders& before)
{
    CFileFind find;
    BOOL more = find.FindFile(strFolder + L"\\*.*");
    // A folder that cannot be listed counts as holding no plain file.
    if (!more)
        return 1;
    int files = 0;
    while (more) {
        // With CFileFind, FindNextFile must be called before each item is read; when it returns
        // FALSE, the current item is still the last one.
        more = find.FindNextFile();
        if (find.IsDots())
            continue;
        if (find.IsDirectory()) {
            CString sub = find.GetFilePath();
            // A subfolder is removed only when its own walk reports no plain file and it was not
            // there before.
            if (DeleteFolderTree(sub, before) && !before.WasThere(sub))
                RemoveDirectoryW(sub);
        } else {
            ++files;
        }
    }
    find.Close();
    // Only plain files directly in strFolder count; files deeper down affect only their own
    // folder's result.
    return files ? 0 : 1;
}
