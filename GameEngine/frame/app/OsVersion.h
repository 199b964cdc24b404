#pragma once
// The operating-system version code read at start-up. This system is not one of
// the desktop versions the codes were made for, so it reports the code of "any
// other platform", and IsVistaOrLater answers false.

#include <cstdint>

// The two families of the desktop system the codes were made for (the older
// single-user line and the multi-user line), and everything else.
enum class OsPlatform { SingleUser, MultiUser, Other };

// The code of a platform and version.
uint32_t OsVersionCode(OsPlatform platform, uint32_t major, uint32_t minor);
void InitOsVersion();
uint32_t GetOsVersion();
// True only for the code 0x10040 (NT 6.x).
bool IsVistaOrLater();
