#pragma once
// The user settings object, handed to the menu library at start and taken back at
// the end. Keys are passed without brackets ("AutoMode"); each reader names its
// own keys and defaults. The slot order is shared with the menu library.

#include <cstdint>
#include <string>

#include "common/IFace.h"

struct IConfig : IFace {
    // Writes the settings to the user settings file; false when it could not be
    // written (the settings in memory stay valid).
    virtual bool Save() = 0;
    virtual std::u16string GetString(const char16_t* key, const char16_t* defaultValue) = 0;
    // Booleans read as -1 (true) or 0 (false).
    virtual int32_t GetBool(const char16_t* key, int32_t defaultValue) = 0;
    virtual int32_t GetInt(const char16_t* key, int32_t defaultValue) = 0;
    virtual float GetFloat(const char16_t* key, float defaultValue) = 0;
    // Setters change memory only. 1 when stored; 0 when the key or the line would
    // be too long (nothing is changed then).
    virtual int32_t SetString(const char16_t* key, const char16_t* value) = 0;
    virtual int32_t SetBool(const char16_t* key, int32_t value) = 0;
    virtual int32_t SetInt(const char16_t* key, int32_t value) = 0;
    virtual int32_t SetFloat(const char16_t* key, float value) = 0;

protected:
    ~IConfig() = default;
};
