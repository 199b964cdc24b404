#pragma once
// The registry layer: the static module Registory opens keys of the file-backed
// store (RegistryStore.h) as reference-counted RegistorySection objects. The
// program uses it to read the installer's "Version" and "Script" values under
// Software\<company>\<name>\Install of the current user.
//
// Every failure is reported as false, or as the default value for a getter.

#include <string>

#include "GameEngine/frame/registry/IRegistory.h"
#include "common/InterfaceBase.h"

class RegistorySection final : public InterfaceBase<IRegistorySection> {
public:
    // The section over an existing key folder; readOnly refuses every change.
    RegistorySection(std::string folder, bool readOnly) : m_folder(std::move(folder)), m_readOnly(readOnly) {}

    std::u16string GetString(const char16_t* name, const char16_t* defaultValue) override;
    bool SetString(const char16_t* name, const char16_t* text) override;
    std::u16string GetWString(const char16_t* name, const char16_t* defaultValue) override;
    bool SetWString(const char16_t* name, const char16_t* text) override;
    uint32_t GetDWORD(const char16_t* name, uint32_t defaultValue) override;
    bool SetDWORD(const char16_t* name, uint32_t value) override;
    bool OpenSection(const char16_t* subKey, int flags, IRegistorySection** out) override;
    bool DeleteSection(const char16_t* subKey) override;

    const std::string& GetFolder() const { return m_folder; }

    // Opens (or, with bit 0 of flags, creates) the key of a folder as a new
    // section with one reference.
    static bool Open(const std::string& folder, int flags, IRegistorySection** out);

private:
    ~RegistorySection() override = default;

    std::string m_folder;
    bool m_readOnly;
};

class Registory final : public InterfaceBaseNoRef<IRegistory> {
public:
    static Registory& Instance();

    // Takes "[Company]" and "[Name]" from the engine settings (once). True.
    bool Init();
    void Term();
    bool IsInitialized() const { return m_initialized; }
    const std::u16string& GetCompany() const { return m_company; }
    const std::u16string& GetName() const { return m_name; }

    bool OpenAppSection(IRegistorySection** out) override;
    bool DeleteAppSection() override;
    bool OpenKey(RegistryRoot root, const char16_t* path, int flags, IRegistorySection** out) override;
    bool DeleteKey(RegistryRoot root, const char16_t* path) override;

private:
    Registory() = default;

    bool m_initialized = false;
    std::u16string m_company;
    std::u16string m_name;
};
