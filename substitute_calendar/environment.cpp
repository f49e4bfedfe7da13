#include "environment.h"

#include <windows.h>

namespace qvx {

std::wstring EnvironmentText(const wchar_t* name) {
    DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    while (size > 0) {
        std::wstring value(size, L'\0');
        const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
        if (length < size) {
            value.resize(length);
            return value;
        }
        size = length;  // grew in between; try again with the new size
    }
    return {};
}

}  // namespace qvx
