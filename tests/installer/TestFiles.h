// File helpers the installer's tests share.
#pragma once

#include <string>
#include <vector>

namespace installer_test {

bool Exists(const std::wstring& path);
// Deletes a folder with everything in it, read-only files included.
void RemoveTree(const std::wstring& dir);
// The names in a folder (no dot entries), sorted.
std::vector<std::wstring> Entries(const std::wstring& dir);

} // namespace installer_test
