// Loading the message table from the program's resources.
#pragma once

#include <windows.h>

// Finds TEXT resource 222 in the module and fills the message table from it. A missing resource
// is a program error: it asserts, leaves the table as it is and returns false.
bool LoadMessageTableResource(HMODULE module);
