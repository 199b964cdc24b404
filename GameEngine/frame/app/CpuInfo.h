#pragma once
// The processor record, filled once at start-up from the identification
// instruction, and the two features the sound decoders ask for.

#include <cstdint>
#include <functional>

struct CpuInfoRecord {
    uint32_t hasCpuid = 0;
    uint32_t maxStandardLeaf = 0;
    uint32_t maxExtendedLeaf = 0;
    char vendor[13] = {};      // 12 bytes and a terminator
    char16_t vendorWide[16] = {};
    char brand[49] = {};       // 48 bytes and a terminator; empty below leaf 0x80000004
    char16_t brandWide[52] = {};
    uint32_t signature = 0;    // leaf 1 EAX: stepping, model, family
    uint32_t features = 0;     // leaf 1 EDX
    uint32_t extendedFeatures = 0;  // leaf 0x80000001 EDX
    uint32_t osRunsSse = 0;
};

// One identification query: leaf in, EAX, EBX, ECX, EDX out.
using CpuidQuery = std::function<void(uint32_t leaf, uint32_t regs[4])>;

// The record from a query function (null: the processor has no identification
// instruction).
CpuInfoRecord ReadCpuInfo(const CpuidQuery& query);
// Fills the process record from this processor.
void InitCpuInfo();
const CpuInfoRecord& GetCpuInfo();

// Derived at engine start (StartEngineServices): SSE (feature bit 25 and the
// operating system runs it) and 3DNow! (bit 31 of the extended features).
extern bool UseSse;
extern bool Use3DNow;
void DeriveCpuFeatures(const CpuInfoRecord& r);
