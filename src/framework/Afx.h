// Umbrella header of the framework layer.
#pragma once

#include <windows.h>
#include <tchar.h>

#include "framework/Debug.h"
#include "framework/CString.h"
#include "framework/CFile.h"
#include "framework/CFileFind.h"
#include "framework/MessageBoxSeam.h"
#include "framework/AfxMessageBox.h"
#include "framework/CWinThread.h"
