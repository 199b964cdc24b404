#pragma once
// The start-up object: the error-log switch of the debug settings file and the
// installer's "Version" and "Script" values under the application's registry key.

#include <string>

#include "GameEngine/frame/registry/IRegistory.h"
#include "common/IFaceHolder.h"

class InstallInfo {
public:
    InstallInfo() = default;
    ~InstallInfo() { Term(); }
    InstallInfo(const InstallInfo&) = delete;
    InstallInfo& operator=(const InstallInfo&) = delete;

    // Once: reads the debug settings file ("[DebugInfo]" of the engine settings)
    // and switches the error log by its "[LogCreate]". True.
    bool Init();
    void Term();
    // Opens Software\<company>\<name>\Install with the flags; false when missing.
    bool OpenInstallSection(int flags);
    // The installer's values; empty when there is no Install key.
    std::u16string GetVersion();
    std::u16string GetScript();

    bool IsInitialized() const { return m_initialized; }
    const std::u16string& GetDebugText() const { return m_debugText; }

private:
    std::u16string GetValue(const char16_t* name);

    bool m_initialized = false;
    std::u16string m_debugText;
    IFaceHolder<IRegistorySection> m_install;
    std::u16string m_company;
    std::u16string m_name;
    std::u16string m_scratch;
};
