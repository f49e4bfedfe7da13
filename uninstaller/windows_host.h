// HandoverHost on Windows: one call per platform fact.
#pragma once

#include "handover.h"
#include "retire.h"

namespace quorvex::uninstall {

class WindowsHost final : public HandoverHost, public RetireHost {
public:
    std::optional<std::wstring> UserInstallation() override;
    bool FileExists(const std::wstring& path) override;
    std::optional<std::wstring> NewWorkFolder() override;
    bool WriteRemover(const std::wstring& path) override;
    std::optional<std::uint32_t> RunAndWait(const std::wstring& exe, const std::wstring& arguments) override;
    bool RemoveFile(const std::wstring& path) override;
    bool RemoveFolder(const std::wstring& path) override;
    void DeleteAtRestart(const std::wstring& path) override;
};

}  // namespace quorvex::uninstall
