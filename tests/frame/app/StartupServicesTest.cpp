#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "GameEngine/frame/app/CpuInfo.h"
#include "GameEngine/frame/app/DirectXCheck.h"
#include "GameEngine/frame/app/OsVersion.h"

namespace {

TEST(OsVersion, CodesByPlatformAndVersion) {
    struct Case {
        OsPlatform platform;
        uint32_t major, minor, code;
    } cases[] = {
        {OsPlatform::SingleUser, 3, 0, 0xFFFF0001}, {OsPlatform::SingleUser, 4, 90, 0x30},
        {OsPlatform::SingleUser, 4, 10, 0x20},      {OsPlatform::SingleUser, 4, 0, 0x10},
        {OsPlatform::SingleUser, 5, 0, 0xFFFF},     {OsPlatform::MultiUser, 3, 51, 0xFFFE0001},
        {OsPlatform::MultiUser, 4, 0, 0x10010},    {OsPlatform::MultiUser, 5, 0, 0x10020},
        {OsPlatform::MultiUser, 5, 1, 0x10030},    {OsPlatform::MultiUser, 6, 1, 0x10040},
        {OsPlatform::MultiUser, 10, 0, 0x1FFFF},   {OsPlatform::Other, 6, 0, 0xFFFFFFFF},
    };
    for (const Case& c : cases) EXPECT_EQ(OsVersionCode(c.platform, c.major, c.minor), c.code) << c.major;
    // This system reports "any other platform": not the version the engine treats apart.
    InitOsVersion();
    EXPECT_EQ(GetOsVersion(), 0xFFFFFFFFu);
    EXPECT_FALSE(IsVistaOrLater());
}

// A processor described by its answers, leaf by leaf.
CpuidQuery FakeCpu(std::map<uint32_t, std::array<uint32_t, 4>> leaves) {
    return [leaves](uint32_t leaf, uint32_t regs[4]) {
        auto it = leaves.find(leaf);
        for (int i = 0; i < 4; ++i) regs[i] = it == leaves.end() ? 0 : it->second[i];
    };
}

constexpr uint32_t Chars(const char (&s)[5]) {
    return uint32_t(uint8_t(s[0])) | uint32_t(uint8_t(s[1])) << 8 | uint32_t(uint8_t(s[2])) << 16 |
           uint32_t(uint8_t(s[3])) << 24;
}

TEST(CpuInfo, LeavesAreReadOnlyWhereTheProcessorHasThem) {
    const uint32_t sse = 1u << 25, amd3d = 1u << 31;
    // Full set: vendor in EBX, EDX, ECX order, brand from three leaves.
    auto full = ReadCpuInfo(FakeCpu({
        {0, {1, Chars("Samp"), Chars("ndor"), Chars("leVe")}},
        {1, {0x306A9, 0, 0, sse}},
        {0x80000000, {0x80000004, 0, 0, 0}},
        {0x80000001, {0, 0, 0, amd3d}},
        {0x80000002, {Chars("Test"), Chars(" Pro"), Chars("cess"), Chars("or  ")}},
    }));
    EXPECT_STREQ(full.vendor, "SampleVendor");
    // The wide copy holds the twelve characters and zeros, nothing from past the
    // narrow text.
    EXPECT_EQ(std::u16string(full.vendorWide, std::size(full.vendorWide)),
              std::u16string(u"SampleVendor") + std::u16string(std::size(full.vendorWide) - 12, u'\0'));
    EXPECT_EQ(std::u16string(full.brandWide).substr(0, 14), u"Test Processor");
    EXPECT_EQ(std::string(full.brand).substr(0, 14), "Test Processor");
    EXPECT_EQ(full.signature, 0x306A9u);
    DeriveCpuFeatures(full);
    EXPECT_TRUE(UseSse);
    EXPECT_TRUE(Use3DNow);

    // Extended leaves below the brand string: no brand.
    auto noBrand = ReadCpuInfo(FakeCpu({{0, {1, 0, 0, 0}}, {0x80000000, {0x80000001, 0, 0, 0}},
                                        {0x80000001, {0, 0, 0, amd3d}}, {0x80000002, {1, 2, 3, 4}}}));
    EXPECT_STREQ(noBrand.brand, "");
    EXPECT_EQ(noBrand.extendedFeatures, amd3d);
    // Below 0x80000001: no extended features, so no 3DNow!; no SSE bit, no SSE.
    auto old = ReadCpuInfo(FakeCpu({{0, {1, 0, 0, 0}}, {1, {0, 0, 0, 0}}, {0x80000000, {0x80000000, 0, 0, 0}},
                                    {0x80000001, {0, 0, 0, amd3d}}}));
    DeriveCpuFeatures(old);
    EXPECT_FALSE(Use3DNow);
    EXPECT_FALSE(UseSse);
    // No identification instruction at all.
    auto none = ReadCpuInfo(nullptr);
    EXPECT_EQ(none.hasCpuid, 0u);
    EXPECT_STREQ(none.vendor, "");
}

TEST(DirectXCheck, VersionRuleAndTheProgramsOwnDevice) {
    EXPECT_TRUE(IsDirectXVersionAtLeast(0x00040008, 99));
    EXPECT_TRUE(IsDirectXVersionAtLeast(0x00040009, 0));
    EXPECT_FALSE(IsDirectXVersionAtLeast(0x00040009, 1));
    EXPECT_FALSE(IsDirectXVersionAtLeast(0x0004000A, 0));
    EXPECT_TRUE(CheckDirectX());
    EXPECT_TRUE(GetStartupErrorText().empty());
}

}  // namespace
