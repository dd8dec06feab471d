/*
 * Owns each thread's table of temporary wrappers; AfxCleanupTemporaries empties only the calling
 * thread's table.
 */
#include "framework/TempMap.h"

namespace fwdetail {

std::map<std::pair<const void*, void*>, std::unique_ptr<TempBase>>& TempTable()
{
    thread_local std::map<std::pair<const void*, void*>, std::unique_ptr<TempBase>> table;
    return table;
}

} // namespace fwdetail

void AfxCleanupTemporaries() { fwdetail::TempTable().clear(); }
