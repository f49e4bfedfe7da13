// The uninstaller that the Apps list and scripts start, "<folder>\uninstall.exe": it hands the
// removal to the remover (the NSIS program it carries) run from a folder of its own in the
// temporary folder, waits for it and ends with its exit code: 0 removed, 1 cancelled, 2 the
// program could not be closed (nothing removed).
//
// Why two programs: Windows deletes neither the file of a running program nor, so, its folder,
// but it renames such a file within its volume. An NSIS program also keeps its own file open,
// which forbids even that; this one does not, so the remover can move it out of the folder
// (next to itself), remove the folder and end, and the caller learns the outcome only once
// nothing of the installation is left. What stays in the temporary folder (this program's
// file, which runs until it ends) Windows deletes at the next restart where it lets us.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvex::uninstall {

// The exit code when the remover cannot be started: nothing was removed.
inline constexpr std::uint32_t kNotStarted = 2;
// The remover's name in its folder; the uninstaller's file is moved beside it.
inline constexpr wchar_t kRemoverName[] = L"remove.exe";
inline constexpr wchar_t kUninstallerName[] = L"uninstall.exe";

class HandoverHost {
public:
    virtual ~HandoverHost() = default;
    // A new, empty folder of this process's own in the temporary folder.
    virtual std::optional<std::wstring> NewWorkFolder() = 0;
    // Writes the remover that this program carries.
    virtual bool WriteRemover(const std::wstring& path) = 0;
    // Starts exe with the arguments and waits for it to end: its exit code.
    virtual std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments) = 0;
    virtual bool RemoveFile(const std::wstring& path) = 0;
    virtual bool RemoveFolder(const std::wstring& path) = 0;
    // Asks Windows to delete a file or an empty folder at the next restart.
    virtual void DeleteAtRestart(const std::wstring& path) = 0;
};

// What follows the program's name on a Windows command line.
std::wstring ArgumentsOf(const std::wstring& commandLine);

// Runs the remover on the folder that ownPath (this program's file) lies in: its exit code.
std::uint32_t HandOver(HandoverHost& host, const std::wstring& ownPath, const std::wstring& arguments);

}  // namespace quorvex::uninstall
