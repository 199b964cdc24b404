#pragma once
// User settings for the graphic base's tests and fuzz target.

#include <map>
#include <string>

#include "common/IConfig.h"

// User settings in a map (ints and bools only; what the graphic base uses).
class MapConfig final : public IConfig {
public:
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    bool Save() override { return true; }
    std::u16string GetString(const char16_t*, const char16_t* def) override { return def; }
    int32_t GetBool(const char16_t* key, int32_t def) override { return Get(key, def) ? -1 : 0; }
    int32_t GetInt(const char16_t* key, int32_t def) override { return Get(key, def); }
    float GetFloat(const char16_t*, float def) override { return def; }
    int32_t SetString(const char16_t*, const char16_t*) override { return 1; }
    int32_t SetBool(const char16_t* key, int32_t v) override { return values[key] = v ? 1 : 0, 1; }
    int32_t SetInt(const char16_t* key, int32_t v) override { return values[key] = v, 1; }
    int32_t SetFloat(const char16_t*, float) override { return 1; }

    int32_t Get(const char16_t* key, int32_t def) const {
        auto it = values.find(key);
        return it == values.end() ? def : it->second;
    }
    std::map<std::u16string, int32_t> values;
};
