/*
 * Converts text between UTF-8 and UTF-16 and turns Unix paths into Wine's Z: form.
 * PathFromEnvironment ties these together: it names an unset or empty variable through Narrow in
 * its exception and passes a value on through ToWindowsPath.
 */
#include "text_and_paths.h"

#include <windows.h>

#include <stdexcept>
#include <vector>

namespace quorvex::winebed {

std::wstring Widen(std::string_view utf8) {
    // The conversion call treats a zero length as an error, so empty text returns early.
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // Without an output buffer the call only measures.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, text.data(), length);
    return text;
}

std::string Narrow(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring ToWindowsPath(std::wstring_view path) {
    if (path.empty() || path.front() != L'/') return std::wstring(path);
    // "/work/x.exe" becomes "Z:\work\x.exe".
    std::wstring windows = L"Z:";
    for (wchar_t c : path) windows += (c == L'/') ? L'\\' : c;
    return windows;
}

std::wstring PathFromEnvironment(std::wstring_view name) {
    const auto value = EnvironmentValue(name);
    if (!value || value->empty())
        throw std::runtime_error("environment variable " + Narrow(name) + " is not set");
    return ToWindowsPath(*value);
}

}  // namespace quorvex::winebed
