#pragma once
// Prints flag images as text: one flag a line,
//   <name>  <type>  attr=<attribute>  <value>
// with strings quoted and escaped, in the store's name order.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <vector>

namespace FILM {

class FlagsHash;

// Prints the flags of a store.
void PrintFlags(const FlagsHash& flags, std::ostream& out);

// Reads the image at offset and prints it; false when it is damaged (the flags
// read before the damage are printed, then the reason).
bool DumpImage(const std::vector<uint8_t>& bytes, size_t offset, std::ostream& out);

// Finds every "FlgH" in bytes (the images inside a slot file) and prints each;
// returns the number of images that read whole.
size_t DumpAllImages(const std::vector<uint8_t>& bytes, std::ostream& out);

}  // namespace FILM
