#pragma once
// Data built into the program, found by type and by number or name as the
// original resources were: "INI" 104 is the default settings text, "CODE"
// "CIPHERCODE" the pack-index key. Other modules may add their own.

#include <cstdint>
#include <string_view>

constexpr uint32_t kDefaultSettingsResource = 104;

// The bytes of a resource, valid for the process lifetime. Types and names
// compare without regard to ASCII case. Raises ResourceNotFoundException when
// there is no such resource.
const uint8_t* LoadResourceData(uint32_t number, std::u16string_view type, uint32_t* size);
const uint8_t* LoadResourceData(std::u16string_view name, std::u16string_view type, uint32_t* size);

// Adds (or replaces) a resource; the data must outlive the process's use of it.
void RegisterResource(uint32_t number, std::u16string_view type, const uint8_t* data, uint32_t size);
void RegisterResource(std::u16string_view name, std::u16string_view type, const uint8_t* data, uint32_t size);
// Removes a resource (tests use it to check the missing-resource path).
void UnregisterResource(uint32_t number, std::u16string_view type);
