// Temporary wrapper objects handed out by FromHandle for handles that no wrapper owns. They live
// on the calling thread until its message loop goes idle (AfxCleanupTemporaries); they never
// destroy the handle they wrap.
#pragma once

#include <windows.h>

#include <map>
#include <memory>

void AfxCleanupTemporaries();

namespace fwdetail {

struct TempBase
{
    virtual ~TempBase() {}
};

// The thread's table of temporaries, keyed by kind and handle.
std::map<std::pair<const void*, void*>, std::unique_ptr<TempBase>>& TempTable();

template <class T> struct TempHolder : TempBase
{
    T obj;
    ~TempHolder() override { obj.Detach(); }
};

template <class T> T* TempFromHandle(void* h)
{
    if (!h)
        return nullptr;
    static const char kind = 0;
    auto& slot = TempTable()[{&kind, h}];
    if (!slot) {
        auto holder = std::make_unique<TempHolder<T>>();
        holder->obj.Attach(static_cast<decltype(holder->obj.Detach())>(h));
        slot = std::move(holder);
    }
    return &static_cast<TempHolder<T>*>(slot.get())->obj;
}

} // namespace fwdetail
