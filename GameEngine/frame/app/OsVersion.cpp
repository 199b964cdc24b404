/*
 * Maps a platform and major/minor version to a fixed code and keeps one code for the run. For
 * example, MultiUser 5.1 gives 0x10030 and SingleUser 4.10 gives 0x20. Start-up always stores the
 * Other code, so IsVistaOrLater answers false.
 */
#include "GameEngine/frame/app/OsVersion.h"

namespace {
// Until InitOsVersion runs, this is the same code Other gives.
uint32_t g_code = 0xFFFFFFFF;
}

uint32_t OsVersionCode(OsPlatform platform, uint32_t major, uint32_t minor) {
    switch (platform) {
        case OsPlatform::SingleUser:
            if (major < 4) return 0xFFFF0001;
            if (major > 4) return 0xFFFF;
            // Minor values are checked from the highest threshold down, so 4.90 gives 0x30 before
            // the test for 10 and above is reached.
            if (minor >= 90) return 0x30;
            if (minor >= 10) return 0x20;
            return 0x10;
        case OsPlatform::MultiUser:
            if (major < 4) return 0xFFFE0001;
            if (major == 4) return 0x10010;
            if (major == 5) return minor == 0 ? 0x10020 : 0x10030;
            if (major == 6) return 0x10040;
            return 0x1FFFF;
        case OsPlatform::Other:
        default:
            return 0xFFFFFFFF;
    }
}

void InitOsVersion() { g_code = OsVersionCode(OsPlatform::Other, 0, 0); }

uint32_t GetOsVersion() { return g_code; }

bool IsVistaOrLater() { return g_code == 0x10040; }
