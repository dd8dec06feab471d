// Undoing a failed install: every file of the uninstall log that the install made is deleted,
// then the folders that the install made and that are now empty are removed.
#pragma once

#include "InstallFolders.h"
#include "InstallView.h"

// Reads strFolderSlash + "Ravelstone.inf" back and undoes the install, showing each path on the
// view's status line while the progress bar counts down. Files and folders that stood there
// before the install (as before recorded) stay.
void RollBackInstall(CInstallView& view, const CString& strFolderSlash, const CInstallFolders& before);

// Removes the empty folders under strFolder, bottom up, that were not there before. Returns 1
// when strFolder is left without a plain file of its own, 0 otherwise. Never deletes a file.
int DeleteFolderTree(const CString& strFolder, const CInstallFolders& before);
