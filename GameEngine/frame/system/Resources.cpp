/*
 * Keeps one process-wide table of built-in byte blobs, keyed by type plus number or name. The
 * table is seeded on first use with the default settings text and the cipher code, and the
 * register calls add to it or trim it. Lookups and changes each take g_lock before touching the
 * table. A lookup that misses throws ResourceNotFoundException rather than returning null.
 */
#include "GameEngine/frame/system/Resources.h"

#include <map>
#include <mutex>
#include <string>

#include "GameEngine/frame/system/Exception.h"
#include "platform/core/Text.h"
#include "resources/CipherCode.h"
#include "resources/DefaultSettings.h"

namespace {

struct Blob {
    const uint8_t* data;
    uint32_t size;
};

// Key: upper-cased type, then "#<number>" or the upper-cased name.
using Table = std::map<std::u16string, Blob>;

// The newline keeps type and id apart, so type "AB" with id "C" differs from type "A" with id
// "BC". Upper-casing both halves makes lookups ignore ASCII case.
std::u16string Key(std::u16string_view type, std::u16string_view id) {
    return ToUpperAscii(type) + u"\n" + ToUpperAscii(id);
}
// Number 104 becomes "#104", so a name spelled "#104" reaches the same entry as that number.
std::u16string NumberId(uint32_t number) {
    std::u16string id(1, u'#');
    id += AsciiToWide(std::to_string(number));
    return id;
}

std::mutex g_lock;

Table& Resources() {
    // A function-local static builds the seeded entries once, before the first lookup or
    // registration.
    static Table table = [] {
        Table t;
        t[Key(u"INI", NumberId(kDefaultSettingsResource))] = {resources::kDefaultSettings,
                                                               static_cast<uint32_t>(resources::kDefaultSettingsSize)};
        t[Key(u"CODE", u"CIPHERCODE")] = {resources::kCipherCode, sizeof resources::kCipherCode};
        return t;
    }();
    return table;
}

const uint8_t* Find(const std::u16string& key, uint32_t* size) {
    std::lock_guard<std::mutex> lock(g_lock);
    auto it = Resources().find(key);
    if (it == Resources().end()) throw ResourceNotFoundException();
    // The size is written only when a pointer is given. The stored pointer is returned as it is.
    if (size) *size = it->second.size;
    return it->second.data;
}

}  // namespace

const uint8_t* LoadResourceData(uint32_t number, std::u16string_view type, uint32_t* size) {
    return Find(Key(type, NumberId(number)), size);
}

const uint8_t* LoadResourceData(std::u16string_view name, std::u16string_view type, uint32_t* size) {
    return Find(Key(type, name), size);
}

void RegisterResource(uint32_t number, std::u16string_view type, const uint8_t* data, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_lock);
    // operator[] inserts or overwrites, so registering an existing key replaces its blob. Only the
    // pointer and size are kept.
    Resources()[Key(type, NumberId(number))] = {data, size};
}

void RegisterResource(std::u16string_view name, std::u16string_view type, const uint8_t* data, uint32_t size) {
    std::lock_guard<std::mutex> lock(g_lock);
    Resources()[Key(type, name)] = {data, size};
}

void UnregisterResource(uint32_t number, std::u16string_view type) {
    std::lock_guard<std::mutex> lock(g_lock);
    Resources().erase(Key(type, NumberId(number)));
}
