/*
 * Checks the save-dump tool. DumpImage prints one flag image at an offset as a header line and
 * then a tab-separated line per flag. DumpAllImages scans a buffer for images, counts the whole
 * ones and reports one that is cut short. An offset past the data is refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tools/savedump/SaveDump.h"

using namespace FILM;

namespace {

TEST(SaveDump, PrintsImagesAndFindsThemInsideOtherData) {
    const std::vector<uint8_t> image = {'F', 'l', 'g', 'H', 0x02, 0x01, 'B', 0x00, 0x07, 0x08, 0x02, 0x22, 0x00, 0x0B,
                                        0x00, 0x01, 'a', 0x00, 0x40, 0x0B, 0x40};
    std::ostringstream out;
    EXPECT_TRUE(DumpImage(image, 0, out));
    // "B" holds the string "\"\n" (units XORed with their index).
    EXPECT_EQ(out.str(), "image at 0: 2 flags, 21 bytes\n\"B\"\tstring\tattr=7\t\"\\\"\\n\"\n\"a\"\tbool\tattr=-1\tTrue\n");

    // Three bytes of something else, the image, and a second one cut short.
    std::vector<uint8_t> slot(3 + 2 * image.size() - 1);
    slot[0] = 1, slot[1] = 2, slot[2] = 3;
    std::copy(image.begin(), image.end(), slot.begin() + 3);
    std::copy(image.begin(), image.end() - 1, slot.begin() + 3 + long(image.size()));
    std::ostringstream scan;
    EXPECT_EQ(DumpAllImages(slot, scan), 1u);
    EXPECT_NE(scan.str().find("image at 3: 2 flags"), std::string::npos);
    EXPECT_NE(scan.str().find("error: the image is damaged or cut short after 1 flags"), std::string::npos);

    std::ostringstream past;
    EXPECT_FALSE(DumpImage(image, 100, past));
}

}  // namespace
