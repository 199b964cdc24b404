#pragma once
// The sample game as the program finds it: written once by the build's sample
// game tool into a folder of the build folder that every test program shares
// (kept for the following test runs while the tool stays the same; other runs
// wait for the one that writes it), with the file system pointed at its packs
// as at program start.

#include <cstdint>
#include <string>
#include <vector>

namespace sampletest {

// The program folder holding "Packs"; empty when the game could not be written
// (the reason in Error()).
const std::string& GameFolder();
const std::string& Error();

// Sets up the file system on the sample's packs (once per process).
void OpenSamplePacks();

// A file by virtual path through the program's file system; false when absent.
bool ReadGameFile(const std::u16string& path, std::vector<uint8_t>* bytes);
bool GameFileExists(const std::u16string& path);
std::u16string Widen(const std::string& ascii);

}  // namespace sampletest
