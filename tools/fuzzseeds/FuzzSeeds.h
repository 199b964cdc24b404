#pragma once
// The seeds of every fuzz target: small real files of the sample game (made in
// memory by its generator), packs and part files from the pack builder, and
// slot and flag files written by the engine's own writers, each shaped the way
// its target takes its input (some targets read a leading control byte).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace fuzzseeds {

// Seeds by target name ("fuzz_slotfile" ...), each a list of named files.
using SeedSet = std::map<std::string, std::map<std::string, std::vector<uint8_t>>>;

// Makes every seed. False with *error set when the sample game cannot be made.
bool MakeSeeds(SeedSet* seeds, std::string* error);

// Writes <folder>/<target>/<seed> for every seed.
bool WriteSeeds(const SeedSet& seeds, const std::string& folder, std::string* error);

}  // namespace fuzzseeds
