// One owner for every kind of Windows handle: released by going out of scope.
#pragma once

#include <windows.h>

#include <utility>

namespace quorvex::win32 {

template <typename T, auto Close, T Empty = T{}>
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(T value) : value_(value) {}
    UniqueHandle(UniqueHandle&& other) noexcept : value_(std::exchange(other.value_, Empty)) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        Reset(std::exchange(other.value_, Empty));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { Reset(); }

    T Get() const { return value_; }
    explicit operator bool() const { return value_ != Empty; }
    void Reset(T value = Empty) {
        if (value_ != Empty) Close(value_);
        value_ = value;
    }

    // For out-parameters: drops the current value first.
    T* Put() {
        Reset();
        return &value_;
    }

private:
    T value_ = Empty;
};

using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueMenu = UniqueHandle<HMENU, &DestroyMenu>;
using UniqueRegKey = UniqueHandle<HKEY, &RegCloseKey>;
using UniqueLocalMemory = UniqueHandle<HLOCAL, &LocalFree>;
// A kernel object. CreateFile reports failure as INVALID_HANDLE_VALUE, the others as null:
// adopt the former through OwnFileHandle so that both read as empty.
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;

inline UniqueKernelHandle OwnFileHandle(HANDLE file) {
    return UniqueKernelHandle(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

}  // namespace quorvex::win32
