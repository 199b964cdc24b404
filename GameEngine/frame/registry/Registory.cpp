/*
 * Implements registry sections over the file-backed store. Each RegistorySection keeps a key
 * folder and a read-only flag, converts value names to the system code page, and reads values from
 * or rewrites values into that folder through RegistryStore. Registory builds the application key
 * Software\<company>\<name> under the current user from names that Init reads from the engine
 * settings. It also opens and deletes keys by root and path. Sections are created by
 * RegistorySection::Open, each carrying one reference that the caller owns.
 */
#include "GameEngine/frame/registry/Registory.h"

#include "GameEngine/frame/config/EngineSettings.h"
#include "GameEngine/frame/registry/RegistryStore.h"
#include "common/IFaceHolder.h"
#include "platform/core/Diagnostics.h"
#include "platform/core/Text.h"

namespace {

// Longest value name (system code page, terminator included) and longest value
// each getter reads, as the original buffers allowed.
constexpr size_t kMaxNameBytes = 1024;
constexpr size_t kMaxTextBytes = 4095;
// 8190 is twice 4095, so wide values allow as many UTF-16 units as 8-bit values allow bytes.
constexpr size_t kMaxWideTextBytes = 8190;

// A null name becomes the empty name. The converted name must be at most 1023 bytes, because the
// 1024-byte limit counts a terminator.
bool ValueName(const char16_t* name, std::string* out) {
    *out = name ? WideToAnsi(std::u16string_view(name)) : std::string();
    return out->size() < kMaxNameBytes;
}

std::u16string Def(const char16_t* d) { return d ? std::u16string(d) : std::u16string(); }

}  // namespace

// ---- RegistorySection -------------------------------------------------------

bool RegistorySection::Open(const std::string& folder, int flags, IRegistorySection** out) {
    // An empty folder comes back from RegistryKeyFolder when the store root is unset or the root
    // is unknown, so such opens fail here.
    if (!out || folder.empty()) return false;
    // The flags >= 0 test matters because kRegReadOnly (-1) also has bit 0 set; without it a
    // read-only open could create the key.
    bool create = flags >= 0 && (flags & kRegCreate);
    if (!RegistryKeyExists(folder) && !(create && RegistryCreateKey(folder))) return false;
    // The keys are opened at start-up: what a rewrite cut short left goes now.
    if (int removed = RegistryRemoveStaleFiles(folder))
        DebugPrintf(u"Registry: %d temporary files removed from %s\n", removed, Utf8ToWide(folder));
    // Negative flags make the section read-only, so every setter and DeleteSection refuse it.
    auto* section = new RegistorySection(folder, flags < 0);
    section->AddRef();
    *out = section;
    return true;
}

std::u16string RegistorySection::GetString(const char16_t* name, const char16_t* defaultValue) {
    std::string n;
    if (!ValueName(name, &n)) return Def(defaultValue);
    auto v = RegistryReadValue(m_folder, n);
    // A value of the wrong type, or one longer than 4095 bytes, gives the default, not a truncated
    // text.
    if (!v || v->type != kRegValueText || v->data.size() > kMaxTextBytes) return Def(defaultValue);
    // The text ends at the first zero byte, as in a zeroed buffer.
    std::string_view text(v->data);
    // Example: stored bytes "ab\0cd" give u"ab". Data with no zero byte is converted whole.
    return AnsiToWide(text.substr(0, text.find('\0')));
}

bool RegistorySection::SetString(const char16_t* name, const char16_t* text) {
    std::string n;
    if (m_readOnly || !ValueName(name, &n)) return false;
    std::string data = text ? WideToAnsi(std::u16string_view(text)) : std::string();
    return RegistryWriteValue(m_folder, RegistryValue{kRegValueText, n, data});
}

std::u16string RegistorySection::GetWString(const char16_t* name, const char16_t* defaultValue) {
    std::string n;
    if (!ValueName(name, &n)) return Def(defaultValue);
    auto v = RegistryReadValue(m_folder, n);
    if (!v || v->type != kRegValueText || v->data.size() > kMaxWideTextBytes) return Def(defaultValue);
    std::u16string out;
    // Bytes are read as little-endian pairs. An odd trailing byte is dropped, and the text stops
    // at the first zero unit. Example: bytes 41 00 42 00 00 00 give u"AB".
    for (size_t i = 0; i + 1 < v->data.size(); i += 2) {
        char16_t c = static_cast<char16_t>(static_cast<uint8_t>(v->data[i]) | (static_cast<uint8_t>(v->data[i + 1]) << 8));
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

bool RegistorySection::SetWString(const char16_t* name, const char16_t* text) {
    std::string n;
    if (m_readOnly || !ValueName(name, &n)) return false;
    std::string data;
    // No terminator is stored, and a null text writes an empty value.
    for (const char16_t* p = text; p && *p; ++p) {
        data.push_back(static_cast<char>(*p & 0xFF));
        data.push_back(static_cast<char>(*p >> 8));
    }
    return RegistryWriteValue(m_folder, RegistryValue{kRegValueText, n, data});
}

uint32_t RegistorySection::GetDWORD(const char16_t* name, uint32_t defaultValue) {
    std::string n;
    if (!ValueName(name, &n)) return defaultValue;
    auto v = RegistryReadValue(m_folder, n);
    // Only a number value of exactly 4 bytes counts, read little-endian. Example: bytes 01 02 00
    // 00 give 0x201 = 513.
    if (!v || v->type != kRegValueNumber || v->data.size() != 4) return defaultValue;
    uint32_t r = 0;
    for (int i = 0; i < 4; ++i) r |= static_cast<uint32_t>(static_cast<uint8_t>(v->data[i])) << (8 * i);
    return r;
}

bool RegistorySection::SetDWORD(const char16_t* name, uint32_t value) {
    std::string n;
    if (m_readOnly || !ValueName(name, &n)) return false;
    std::string data;
    for (int i = 0; i < 4; ++i) data.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    return RegistryWriteValue(m_folder, RegistryValue{kRegValueNumber, n, data});
}

bool RegistorySection::OpenSection(const char16_t* subKey, int flags, IRegistorySection** out) {
    // A null or empty sub-key resolves to this section's own folder, so the result is a new
    // section over the same key.
    return Open(RegistrySubKeyFolder(m_folder, subKey ? subKey : u""), flags, out);
}

bool RegistorySection::DeleteSection(const char16_t* subKey) {
    if (m_readOnly || !subKey || !subKey[0]) return false;
    std::string folder = RegistrySubKeyFolder(m_folder, subKey);
    // A sub-key made only of backslashes resolves to this key's own folder; refusing it keeps a
    // section from deleting its own key.
    if (folder == m_folder) return false;
    return RegistryDeleteKey(folder);
}

// ---- Registory --------------------------------------------------------------

Registory& Registory::Instance() {
    static Registory registory;
    return registory;
}

// After Init has run once, later calls return without rereading the settings; Term clears the flag
// so that the next Init rereads them.
bool Registory::Init() {
    if (m_initialized) return true;
    m_company = GetEngineSettings().GetString(u"[Company]", u"");
    m_name = GetEngineSettings().GetString(u"[Name]", u"");
    m_initialized = true;
    return true;
}

void Registory::Term() { m_initialized = false; }

bool Registory::OpenAppSection(IRegistorySection** out) {
    // Both names are required. The company key and the application key are opened with kRegCreate,
    // so the first open creates them.
    if (!out || m_company.empty() || m_name.empty()) return false;
    IFaceHolder<IRegistorySection> company;
    // The holder drops its reference to the company section on return, while *out keeps its own
    // reference to the application section.
    if (!OpenKey(RegistryRoot::CurrentUser, (u"Software\\" + m_company).c_str(), kRegCreate, company.Address()))
        return false;
    return company->OpenSection(m_name.c_str(), kRegCreate, out);
}

bool Registory::DeleteAppSection() {
    if (m_company.empty() || m_name.empty()) return false;
    IFaceHolder<IRegistorySection> company;
    // kRegOpenExisting avoids creating the company key only to delete beneath it.
    if (!OpenKey(RegistryRoot::CurrentUser, (u"Software\\" + m_company).c_str(), kRegOpenExisting, company.Address()))
        return false;
    // RegistryDeleteKey refuses a key that still has sub-keys, so an application key with sub-keys
    // stays.
    return company->DeleteSection(m_name.c_str());
}

bool Registory::OpenKey(RegistryRoot root, const char16_t* path, int flags, IRegistorySection** out) {
    return RegistorySection::Open(RegistryKeyFolder(root, path ? path : u""), flags, out);
}

bool Registory::DeleteKey(RegistryRoot root, const char16_t* path) {
    if (!path || !path[0]) return false;
    std::string folder = RegistryKeyFolder(root, path);
    // Separators alone collapse to the root's own folder, which this comparison catches.
    if (folder == RegistryKeyFolder(root, u"")) return false;  // never the root itself
    return RegistryDeleteKey(folder);
}
