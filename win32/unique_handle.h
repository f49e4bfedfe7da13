// Owners for Windows handles: released by going out of scope.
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
        reset(std::exchange(other.value_, Empty));
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    T get() const { return value_; }
    explicit operator bool() const { return value_ != Empty; }
    void reset(T value = Empty) {
        if (value_ != Empty) Close(value_);
        value_ = value;
    }

private:
    T value_ = Empty;
};

using UniqueIcon = UniqueHandle<HICON, &DestroyIcon>;
using UniqueMenu = UniqueHandle<HMENU, &DestroyMenu>;
using UniqueWindow = UniqueHandle<HWND, &DestroyWindow>;
using UniqueKernelHandle = UniqueHandle<HANDLE, &CloseHandle>;

}  // namespace quorvex::win32
