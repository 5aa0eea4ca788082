/*
 * Tests how update images are described and how magic numbers are parsed. DescribeUpdateImage must
 * give one line per header field for whole files, and name any checksum or size disagreement with
 * the file's bytes. Trailing bytes do not change the lines, and a file shorter than the header
 * gets a single line. ParseMagicNumber must accept decimal and hexadecimal with 0x or 0X, from 0
 * to 0x7fffffff, and refuse everything else.
 */
#include "update/image_description.h"

#include <gtest/gtest.h>

#include "update/magic_number.h"
#include "update/update_image_file.h"

namespace tarvik::test {
namespace {

using Lines = std::vector<std::string>;

UpdateImageHeader HeaderOf(const std::vector<std::uint8_t>& image) {
    // Uses magic number 4711, which the expected lines show as 0x1267.
    return ValidHeaderFor(image, 4711);
}

TEST(DescribeUpdateImage, SaysWhatTheHeaderHoldsAndWhereTheFileDisagrees) {
    const std::vector<std::uint8_t> image = {0x01, 0x02, 0xff};  // adds up to 0x0102
    UpdateImageHeader wrongSum = HeaderOf(image);
    wrongSum.checksum = 0xabcd;
    UpdateImageHeader beyondTheFile = HeaderOf(image);
    // Claims five image bytes while the file holds only three.
    beyondTheFile.imageSize = 5;
    const std::string whole = UpdateImageFileBytes(HeaderOf(image), image);
    // "bytes after the image" expects the same lines as the whole file, so a trailing byte is
    // ignored. "short header" keeps 23 of the 24 header bytes.
    const struct {
        const char* name;
        std::string file;
        Lines lines;
    } cases[] = {
        {"a good image",
         whole,
         {"Hardware version: 2", "Start address: 0x00104000", "Size: 3 bytes",
          "Checksum: 0x0102 stored, 0x0102 computed", "Magic number: 4711 (0x1267)"}},
        {"checksum not of its bytes",
         UpdateImageFileBytes(wrongSum, image),
         {"Hardware version: 2", "Start address: 0x00104000", "Size: 3 bytes",
          "Checksum: 0xabcd stored, 0x0102 computed: they differ", "Magic number: 4711 (0x1267)"}},
        {"image bytes missing",
         UpdateImageFileBytes(beyondTheFile, image),
         {"Hardware version: 2", "Start address: 0x00104000",
          "Size: 5 bytes, of which the file holds 3", "Checksum: 0x0102 stored, 0x0102 computed",
          "Magic number: 4711 (0x1267)"}},
        {"bytes after the image", whole + "\x7f", DescribeUpdateImage(whole)},
        {"short header",
         whole.substr(0, 23),
         {"The file is shorter than the 24-byte header of an update image."}},
    };
    for (const auto& c : cases) {
        // Names the case in any failure below.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescribeUpdateImage(c.file), c.lines);
    }
}

TEST(ParseMagicNumber, TakesDecimalAndHexadecimalAsMakeBupPrintsThem) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> value;
    } cases[] = {
        {"4711", 4711},
        {"0x1267", 4711},
        {"0X1267", 4711},
        {"0xabCD", 0xabcd},
        {"0", 0},
        {"0x0", 0},
        {"007", 7},
        {"2147483647", 2147483647},
        {"0x7fffffff", 2147483647},
        {"2147483648", std::nullopt},
        {"0x80000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"0x", std::nullopt},
        {"x12", std::nullopt},
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {" 12", std::nullopt},
        {"0x12g", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // "007" reads as 7, not octal. 2147483648 and 0x80000000 are one past the largest accepted
        // value. A sign, a leading blank or a stray character refuses the text.
        EXPECT_EQ(ParseMagicNumber(c.text), c.value);
    }
}

}  // namespace
}  // namespace tarvik::test
