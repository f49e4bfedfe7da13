#include "test_switches.h"

#include "process_environment.h"
#include "server.h"

#include <cwchar>

namespace quorvex::substitute {
namespace {

TestSwitches g_switches;

std::wstring EnvironmentText(const wchar_t* name) { return win32::EnvironmentValue(name).value_or(L""); }

std::wstring_view Trim(std::wstring_view text) {
    const auto first = text.find_first_not_of(L" \t");
    if (first == std::wstring_view::npos) return {};
    const auto last = text.find_last_not_of(L" \t");
    return text.substr(first, last - first + 1);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

const std::wstring* Find(const NamedTexts& list, std::wstring_view name) {
    for (const auto& [key, value] : list)
        if (SameName(key, name)) return &value;
    return nullptr;
}

// Decimal, or hexadecimal with 0x; whole text or nothing.
std::optional<unsigned long> ParseNumber(const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text.c_str(), &end, 0);
    if (*end != L'\0') return std::nullopt;
    return value;
}

}  // namespace

NamedTexts ParseNamedTexts(std::wstring_view text, wchar_t separator) {
    NamedTexts result;
    while (!text.empty()) {
        const auto end = text.find(separator);
        const std::wstring_view item = text.substr(0, end);
        text = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end + 1);

        const auto equals = item.find(L'=');
        if (equals == std::wstring_view::npos) continue;
        const auto name = Trim(item.substr(0, equals));
        if (name.empty()) continue;
        result.emplace_back(std::wstring(name), std::wstring(Trim(item.substr(equals + 1))));
    }
    return result;
}

void LoadTestSwitches() {
    g_switches.failures = ParseNamedTexts(EnvironmentText(L"QVX_FAIL"), L',');
    g_switches.hangs = ParseNamedTexts(EnvironmentText(L"QVX_HANG"), L',');
    g_switches.leaves.clear();
    // Bare names: each one made a "name=" item for the common parser.
    std::wstring leaves;
    for (wchar_t c : EnvironmentText(L"QVX_LEAVE")) leaves += c == L',' ? std::wstring(L"=,") : std::wstring(1, c);
    for (const auto& [name, ignored] : ParseNamedTexts(leaves + L"=", L','))
        g_switches.leaves.push_back(name);
    g_switches.autoDialogs = EnvironmentText(L"QVX_AUTO_DIALOGS") == L"1";
    g_switches.autoOptions = ParseNamedTexts(EnvironmentText(L"QVX_OPTIONS"), L';');
    if (auto idle = ParseNumber(EnvironmentText(L"QVX_IDLE_MS"))) g_switches.idleMs = *idle;
}

const TestSwitches& Switches() { return g_switches; }

MethodSwitches SwitchesFor(std::wstring_view method) {
    MethodSwitches result;
    if (const auto* failure = Find(g_switches.failures, method))
        if (auto code = ParseNumber(*failure)) result.failure = static_cast<HRESULT>(*code);
    if (const auto* hang = Find(g_switches.hangs, method))
        if (auto ms = ParseNumber(*hang)) result.hangMs = *ms;
    for (const std::wstring& name : g_switches.leaves)
        if (SameName(name, method)) result.leave = true;
    return result;
}

void HangIfAsked(const MethodSwitches& switches) {
    if (switches.hangMs > 0) Sleep(switches.hangMs);
    if (switches.leave) LeaveInMidCall();
}

}  // namespace quorvex::substitute
