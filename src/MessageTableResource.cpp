/*
 * Finds the message-table resource in the given module, locks its data and passes it to
 * ParseMessageTable with its size converted from bytes to UTF-16 units.
 */
#include "MessageTableResource.h"

#include "MessageTable.h"
#include "framework/Afx.h"

bool LoadMessageTableResource(HMODULE module)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_MESSAGE_TABLE), L"Text");
    ASSERT(found != NULL);
    if (!found)
        return false;
    HGLOBAL loaded = LoadResource(module, found);
    const wchar_t* text = loaded ? static_cast<const wchar_t*>(LockResource(loaded)) : NULL;
    ASSERT(text != NULL);
    if (!text)
        return false;
    ParseMessageTable(text, SizeofResource(module, found) / sizeof(wchar_t));
    return true;
}
