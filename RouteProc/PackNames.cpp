// The names of the packs the file system opens, and of their patch packs.

#include <cstdio>

#include "RouteProc/TextUtil.h"
#include "common/PlotweaveExports.h"

namespace {

// GetPackMax reports this total; indexes 30 to 39, past the thirty base names, become extension
// packs.
constexpr int kPackCount = 40;
constexpr int kPatchCount = 10;

const char16_t* const kBasePacks[] = {
    u"Ini",     u"System",  u"Script",  u"SysSe",   u"BGM",     u"Event00",    u"Event01", u"Event02",
    u"Event03", u"Event04", u"Event05", u"Movie00", u"Movie01", u"Movie02",    u"Movie03", u"Movie04",
    u"Movie05", u"Se00",    u"Se01",    u"Se02",    u"Se03",    u"Se04",       u"Se05",    u"Voice00",
    u"Voice01", u"Voice02", u"Voice03", u"Voice04", u"Voice05", u"Commentary",
};
constexpr int kBaseCount = static_cast<int>(sizeof(kBasePacks) / sizeof(kBasePacks[0]));
static_assert(kBaseCount == 30);

// The last extension-pack name handed out; the next call overwrites it.
char16_t g_extensionName[32];

}  // namespace

extern "C" {

int GetPackMax() { return kPackCount; }

const char16_t* GetPackFile(int index) {
    // An out-of-range index gets an empty name rather than a null pointer.
    if (index < 0 || index >= kPackCount) return u"";
    if (index < kBaseCount) return kBasePacks[index];
    char narrow[32];
    // One less than the base count is subtracted, so index 30 gives "Ex01" and index 39 gives
    // "Ex10".
    std::snprintf(narrow, sizeof narrow, "Ex%02d", index - (kBaseCount - 1));
    plotweave::CopyAscii(g_extensionName, 32, narrow);
    return g_extensionName;
}

int GetPatchMax() { return kPatchCount; }

// Writes base, a dot and number padded to three digits: base "Voice00" with number 3 gives
// "Voice00.003". A null output or a nonpositive capacity writes nothing, and a null base leaves an
// empty string.
int SetPackName(char16_t* out, int capacity, const char16_t* base, int number) {
    if (!out || capacity <= 0) return 0;
    out[0] = 0;
    if (!base) return 0;
    char digits[16];
    std::snprintf(digits, sizeof digits, ".%03d", number);
    std::u16string name = base;
    for (const char* p = digits; *p; ++p) name.push_back(static_cast<char16_t>(*p));
    return plotweave::CopyText(out, capacity, name);
}

}  // extern "C"
