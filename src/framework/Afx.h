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
#include "framework/Geometry.h"
#include "framework/Gdi.h"
#include "framework/CDC.h"
#include "framework/MessageMap.h"
#include "framework/CWnd.h"
#include "framework/CDialog.h"
#include "framework/DataExchange.h"
#include "framework/Controls.h"
#include "framework/CWinApp.h"
