#pragma once
// The registry layer's interfaces. Keys are reached as reference-counted
// sections; the application's own key is Software\<company>\<name> under the
// current user. Slot orders are fixed.

#include <cstdint>
#include <string>

#include "common/IFace.h"

// Root keys (the numbers of the original platform).
enum class RegistryRoot : uint32_t {
    ClassesRoot = 0x80000000u,
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
    Users = 0x80000003u,
};

// Open flags: a negative value opens for reading only; any other value gives full
// access, and bit 0 set creates the key when it is missing.
constexpr int kRegOpenExisting = 0;
constexpr int kRegCreate = 1;
constexpr int kRegReadOnly = -1;

struct IRSection : IFace {
    // 8-bit text (system code page) values.
    virtual std::u16string GetString(const char16_t* name, const char16_t* defaultValue) = 0;
    virtual bool SetString(const char16_t* name, const char16_t* text) = 0;
    // Values holding the UTF-16 bytes of a text.
    virtual std::u16string GetWString(const char16_t* name, const char16_t* defaultValue) = 0;
    virtual bool SetWString(const char16_t* name, const char16_t* text) = 0;
    virtual uint32_t GetDWORD(const char16_t* name, uint32_t defaultValue) = 0;
    virtual bool SetDWORD(const char16_t* name, uint32_t value) = 0;

protected:
    ~IRSection() = default;
};

struct IRegistorySection : IRSection {
    // Opens a sub-key; *out receives it with one reference (it must be empty).
    virtual bool OpenSection(const char16_t* subKey, int flags, IRegistorySection** out) = 0;
    // Deletes a sub-key that has no sub-keys of its own.
    virtual bool DeleteSection(const char16_t* subKey) = 0;

protected:
    ~IRegistorySection() = default;
};

struct IRegistory : IFace {
    virtual bool OpenAppSection(IRegistorySection** out) = 0;
    virtual bool DeleteAppSection() = 0;
    virtual bool OpenKey(RegistryRoot root, const char16_t* path, int flags, IRegistorySection** out) = 0;
    virtual bool DeleteKey(RegistryRoot root, const char16_t* path) = 0;

protected:
    ~IRegistory() = default;
};
