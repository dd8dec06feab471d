// A fresh folder under the temporary path, removed with its contents at the end of a test.
#pragma once

#include "framework/Afx.h"

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    // Full path of a name inside the folder.
    CString operator/(LPCTSTR name) const { return m_path + L"\\" + name; }
    const CString& path() const { return m_path; }

private:
    static void RemoveTree(const CString& folder);
    CString m_path;
};
