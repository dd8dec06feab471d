// File helpers the installer's tests share.
#pragma once

#include <string>

namespace installer_test {

bool Exists(const std::wstring& path);
// Deletes a folder with everything in it, read-only files included.
void RemoveTree(const std::wstring& dir);

} // namespace installer_test
