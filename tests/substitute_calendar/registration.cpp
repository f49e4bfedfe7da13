#include "registration.h"

#include "calendar_ids.h"
#include "unique_handle.h"
#include "wide_text.h"

#include <quorvex.h>

#include <vector>

namespace quorvex::substitute {
namespace {

const wchar_t* const kProgId = win32::AsWide(kCalendarProgId);
constexpr wchar_t kClassName[] = L"Quorvex calendar application";
constexpr wchar_t kTypeLibName[] = L"Quorvex calendar application";
constexpr wchar_t kTypeLibVersion[] = L"1.0";
// The automation (typelib) marshaler.
constexpr wchar_t kTypeLibMarshaler[] = L"{00020424-0000-0000-C000-000000000046}";
#ifdef _WIN64
constexpr wchar_t kTypeLibPlatform[] = L"win64";
#else
constexpr wchar_t kTypeLibPlatform[] = L"win32";
#endif
// A 64-bit server on 64-bit Windows also serves 32-bit clients: their marshaler reads the win32
// type library entry only, and the interface keys of the 32-bit registry view.
#ifdef _WIN64
constexpr bool kServesOtherView = true;
#else
constexpr bool kServesOtherView = false;
#endif

std::wstring GuidText(REFGUID guid) {
    wchar_t text[40];
    StringFromGUID2(guid, text, 40);
    return text;
}

struct Value {
    std::wstring key;   // below the Classes root
    std::wstring name;  // empty: the key's default value
    std::wstring data;
};

std::vector<Value> InterfaceValues() {
    const std::wstring libid = GuidText(LIBID_QuorvexV3);
    const std::pair<REFIID, const wchar_t*> interfaces[] = {
        {IID_IQuorvexCalendar, L"IQuorvexCalendar"},
        {IID_IQuorvexAboutBox, L"IQuorvexAboutBox"},
    };
    std::vector<Value> values;
    for (const auto& [iid, name] : interfaces) {
        const std::wstring key = L"Interface\\" + GuidText(iid);
        values.push_back({key, L"", name});
        values.push_back({key + L"\\ProxyStubClsid32", L"", kTypeLibMarshaler});
        values.push_back({key + L"\\ProxyStubClsid", L"", kTypeLibMarshaler});
        values.push_back({key + L"\\TypeLib", L"", libid});
        values.push_back({key + L"\\TypeLib", L"Version", kTypeLibVersion});
    }
    return values;
}

std::vector<Value> RegistryValues(const std::wstring& exePath) {
    const std::wstring clsid = GuidText(CLSID_Quorvex);
    const std::wstring libid = GuidText(LIBID_QuorvexV3);
    const std::wstring classKey = L"CLSID\\" + clsid;
    const std::wstring libKey = L"TypeLib\\" + libid + L"\\" + kTypeLibVersion;
    const std::wstring folder = exePath.substr(0, exePath.find_last_of(L"\\/"));

    std::vector<Value> values = {
        {kProgId, L"", kClassName},
        {std::wstring(kProgId) + L"\\CLSID", L"", clsid},
        {classKey, L"", kClassName},
        {classKey + L"\\LocalServer32", L"", L"\"" + exePath + L"\""},
        {classKey + L"\\ProgID", L"", kProgId},
        {classKey + L"\\TypeLib", L"", libid},
        {libKey, L"", kTypeLibName},
        {libKey + L"\\0\\" + kTypeLibPlatform, L"", exePath},
        {libKey + L"\\FLAGS", L"", L"0"},
        {libKey + L"\\HELPDIR", L"", folder},
    };
    if (kServesOtherView) values.push_back({libKey + L"\\0\\win32", L"", exePath});
    for (auto& value : InterfaceValues()) values.push_back(std::move(value));
    return values;
}

LONG WriteValue(HKEY classes, const Value& value) {
    win32::UniqueRegKey k;
    LONG rc = RegCreateKeyExW(classes, value.key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, k.Put(), nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    return RegSetValueExW(k.Get(), value.name.empty() ? nullptr : value.name.c_str(), 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(value.data.c_str()),
                          static_cast<DWORD>((value.data.size() + 1) * sizeof(wchar_t)));
}

LONG OpenClasses(HKEY root, REGSAM access, win32::UniqueRegKey& classes) {
    return RegCreateKeyExW(root, L"Software\\Classes", 0, nullptr, 0, access, nullptr, classes.Put(), nullptr);
}

// view: 0 for this process's own registry view, or KEY_WOW64_32KEY.
LONG WriteAll(HKEY root, const std::vector<Value>& values, REGSAM view = 0) {
    win32::UniqueRegKey classes;
    LONG rc = OpenClasses(root, KEY_CREATE_SUB_KEY | KEY_SET_VALUE | view, classes);
    for (const auto& value : values) {
        if (rc != ERROR_SUCCESS) break;
        rc = WriteValue(classes.Get(), value);
    }
    return rc;
}

bool IsGone(LONG rc) { return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND; }

LONG RemoveInterfaces(HKEY root, REGSAM view) {
    win32::UniqueRegKey classes;
    LONG rc = RegOpenKeyExW(root, L"Software\\Classes", 0, KEY_READ | view, classes.Put());
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;
    LONG result = ERROR_SUCCESS;
    for (const auto iid : {&IID_IQuorvexCalendar, &IID_IQuorvexAboutBox}) {
        rc = RegDeleteTreeW(classes.Get(), (L"Interface\\" + GuidText(*iid)).c_str());
        if (!IsGone(rc)) result = rc;
    }
    return result;
}

LONG RemoveAll(HKEY root) {
    win32::UniqueRegKey classes;
    // Read access is enough here: each deletion asks for its own rights, so a root we may not
    // write to only fails if it actually holds our keys.
    LONG rc = RegOpenKeyExW(root, L"Software\\Classes", 0, KEY_READ, classes.Put());
    if (rc == ERROR_FILE_NOT_FOUND) return ERROR_SUCCESS;
    if (rc != ERROR_SUCCESS) return rc;

    const std::wstring libid = GuidText(LIBID_QuorvexV3);
    const std::wstring trees[] = {
        kProgId,
        L"CLSID\\" + GuidText(CLSID_Quorvex),
        L"TypeLib\\" + libid + L"\\" + kTypeLibVersion,
    };
    LONG result = RemoveInterfaces(root, 0);
    if (kServesOtherView) {
        rc = RemoveInterfaces(root, KEY_WOW64_32KEY);
        if (!IsGone(rc)) result = rc;
    }
    for (const auto& tree : trees) {
        rc = RegDeleteTreeW(classes.Get(), tree.c_str());
        if (!IsGone(rc)) result = rc;
    }
    // The library key itself only if no other version is registered under it.
    RegDeleteKeyW(classes.Get(), (L"TypeLib\\" + libid).c_str());
    return result;
}

}  // namespace

LONG RegisterServer(const std::wstring& exePath) {
    const auto values = RegistryValues(exePath);
    const auto write = [&](HKEY root) {
        LONG rc = WriteAll(root, values);
        if (rc == ERROR_SUCCESS && kServesOtherView) rc = WriteAll(root, InterfaceValues(), KEY_WOW64_32KEY);
        return rc;
    };
    LONG rc = write(HKEY_LOCAL_MACHINE);
    if (rc == ERROR_ACCESS_DENIED) {
        RemoveAll(HKEY_LOCAL_MACHINE);  // nothing half-written left behind
        rc = write(HKEY_CURRENT_USER);
    }
    return rc;
}

LONG UnregisterServer() {
    const LONG machine = RemoveAll(HKEY_LOCAL_MACHINE);
    const LONG user = RemoveAll(HKEY_CURRENT_USER);
    return machine != ERROR_SUCCESS ? machine : user;
}

}  // namespace quorvex::substitute
