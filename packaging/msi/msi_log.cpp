#include "msi_log.h"

namespace quorvex::msi {
namespace {

void Send(MSIHANDLE install, INSTALLMESSAGE kind, const std::wstring& text) {
    const UniqueMsiHandle record(MsiCreateRecord(0));
    MsiRecordSetStringW(record.Get(), 0, (L"QuorvexV3_SysTray: " + text).c_str());
    MsiProcessMessage(install, kind, record.Get());
}

}  // namespace

void Log(MSIHANDLE install, const std::wstring& text) { Send(install, INSTALLMESSAGE_INFO, text); }

void ShowError(MSIHANDLE install, const std::wstring& text) {
    Send(install, static_cast<INSTALLMESSAGE>(INSTALLMESSAGE_ERROR | MB_OK | MB_ICONERROR), text);
}

std::wstring Formatted(MSIHANDLE install, const wchar_t* text) {
    const UniqueMsiHandle record(MsiCreateRecord(0));
    MsiRecordSetStringW(record.Get(), 0, text);
    DWORD size = 0;
    wchar_t none[1] = {};
    MsiFormatRecordW(install, record.Get(), none, &size);
    std::wstring out(size + 1, L'\0');
    size = static_cast<DWORD>(out.size());
    if (MsiFormatRecordW(install, record.Get(), out.data(), &size) != ERROR_SUCCESS) return {};
    out.resize(size);
    return out;
}

}  // namespace quorvex::msi
