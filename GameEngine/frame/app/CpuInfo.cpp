/*
 * Fills a CpuInfoRecord from identification queries. ReadCpuInfo takes the query as a function, so
 * it can also run without the instruction. InitCpuInfo passes one built on __cpuid on x86, or null
 * elsewhere, and stores the result in g_record, which GetCpuInfo returns. Until InitCpuInfo runs,
 * that record is all zeros. DeriveCpuFeatures then sets UseSse and Use3DNow from whatever record
 * it is given.
 */
#include "GameEngine/frame/app/CpuInfo.h"

#include <cstring>

#include "platform/core/Diagnostics.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#define ML_HAVE_CPUID 1
#else
#define ML_HAVE_CPUID 0
#endif

bool UseSse = false;
bool Use3DNow = false;

namespace {
CpuInfoRecord g_record;

void Put(char* out, uint32_t v) { std::memcpy(out, &v, 4); }

// Widens the count bytes of a narrow field; the rest of the wide field keeps
// its zeros.
void Widen(const char* in, size_t count, char16_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<unsigned char>(in[i]);
}
}  // namespace

CpuInfoRecord ReadCpuInfo(const CpuidQuery& query) {
    CpuInfoRecord r;
    if (query) {
        r.hasCpuid = 1;
        uint32_t regs[4];
        query(0, regs);
        r.maxStandardLeaf = regs[0];
        // The vendor text is stored in the order EBX, EDX, ECX. Its thirteenth byte stays zero as
        // the terminator.
        Put(r.vendor, regs[1]);
        Put(r.vendor + 4, regs[3]);
        Put(r.vendor + 8, regs[2]);
        query(0x80000000, regs);
        r.maxExtendedLeaf = regs[0];
        DebugPrintf(u"MAXCPUID : %08X %08X", r.maxStandardLeaf, r.maxExtendedLeaf);
        // The brand leaves are read only when the reported extended maximum lies from 0x80000004
        // up to 0x8000FFFE. Otherwise the brand stays empty.
        if (r.maxExtendedLeaf >= 0x80000004 && r.maxExtendedLeaf < 0x8000FFFF) {
            for (uint32_t i = 0; i < 3; ++i) {
                query(0x80000002 + i, regs);
                // Each of the three leaves gives 16 bytes, from EAX to EDX, filling bytes 0-47;
                // byte 48 stays zero.
                for (int k = 0; k < 4; ++k) Put(r.brand + i * 16 + k * 4, regs[k]);
            }
        }
        if (r.maxStandardLeaf >= 1) {
            query(1, regs);
            r.signature = regs[0];
            r.features = regs[3];
        }
        if (r.maxExtendedLeaf >= 0x80000001 && r.maxExtendedLeaf < 0x8000FFFF) {
            query(0x80000001, regs);
            r.extendedFeatures = regs[3];
        }
        // Every operating system this runs on saves the SSE registers, so an SSE
        // instruction cannot fault when the processor has the feature.
        r.osRunsSse = (r.features & (1u << 25)) ? 1 : 0;
    }
    // This runs without the instruction too, and then gives empty wide texts.
    Widen(r.vendor, sizeof r.vendor, r.vendorWide);
    Widen(r.brand, sizeof r.brand, r.brandWide);
    return r;
}

void InitCpuInfo() {
#if ML_HAVE_CPUID
    g_record = ReadCpuInfo([](uint32_t leaf, uint32_t regs[4]) {
        unsigned a = 0, b = 0, c = 0, d = 0;
        __cpuid(leaf, a, b, c, d);
        regs[0] = a;
        regs[1] = b;
        regs[2] = c;
        regs[3] = d;
    });
#else
    g_record = ReadCpuInfo(nullptr);
#endif
}

const CpuInfoRecord& GetCpuInfo() { return g_record; }

void DeriveCpuFeatures(const CpuInfoRecord& r) {
    // Both bits must be set; a record with osRunsSse at 0 gives no SSE.
    UseSse = (r.features & (1u << 25)) && r.osRunsSse;
    Use3DNow = (r.extendedFeatures & (1u << 31)) != 0;
}
