#include "handover.h"

namespace quorvex::uninstall {

// The program's name is quoted or ends at the first space, as CreateProcess reads it.
std::wstring ArgumentsOf(const std::wstring& commandLine) {
    std::size_t at = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        at = close == std::wstring::npos ? commandLine.size() : close + 1;
    } else {
        at = commandLine.find_first_of(L" \t");
        if (at == std::wstring::npos) at = commandLine.size();
    }
    at = commandLine.find_first_not_of(L" \t", at);
    return at == std::wstring::npos ? std::wstring() : commandLine.substr(at);
}

std::uint32_t HandOver(HandoverHost& host, const std::wstring& ownPath, const std::wstring& arguments) {
    const std::wstring folder = ownPath.substr(0, ownPath.find_last_of(L'\\'));
    const auto work = host.NewWorkFolder();
    if (!work) return kNotStarted;
    const std::wstring remover = *work + L"\\" + kRemoverName;
    std::optional<std::uint32_t> outcome;
    if (host.WriteRemover(remover)) {
        // NSIS takes the rest of the line after /D= as the folder: it comes last, unquoted.
        outcome = host.RunAndWait(remover, (arguments.empty() ? L"" : arguments + L" ") + L"/D=" + folder);
    }
    host.RemoveFile(remover);
    // Empty unless the remover moved this program's file here, which runs until it ends.
    if (!host.RemoveFolder(*work)) {
        host.DeleteAtRestart(*work + L"\\" + kUninstallerName);
        host.DeleteAtRestart(*work);
    }
    return outcome.value_or(kNotStarted);
}

}  // namespace quorvex::uninstall
