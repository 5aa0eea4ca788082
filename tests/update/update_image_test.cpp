/*
 * Tests reading update images and loading them for the Update command. ReadUpdateImage runs on
 * in-memory streams; it must take the header as little-endian fields and exactly `imageSize` image
 * bytes, and refuse bad files in a fixed order. A virtual bench that has logged in runs the Update
 * command. Each failed load must show one message, send nothing and hold no image. A loaded image
 * must be held only while its update runs, and released when the start is refused.
 */
#include "update/update_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "support/temp_file.h"
#include "support/virtual_bench.h"
#include "update/update_image_file.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using Bytes = std::vector<std::uint8_t>;

// Both written into the test headers and expected by the reader, so files built with HeaderFor
// pass the magic check.
constexpr std::uint32_t kMagic = 0x01020304;

UpdateImageHeader HeaderFor(const Bytes& image) {
    return ValidHeaderFor(image, kMagic);
}

// Wraps the bytes in a string stream, so the reader sees them as a file.
EUpdateImageRead Read(const std::string& bytes, UpdateImageHeader& header, Bytes& image) {
    std::istringstream file(bytes);
    return ReadUpdateImage(file, kMagic, header, image);
}

TEST(ReadUpdateImage, ReadsTheLittleEndianHeaderAndExactlyTheImage) {
    // The length is given as 29 because the literal holds zero bytes: 24 header bytes, 3 image
    // bytes and 2 trailing ones. The first field, 04 03 02 01, is read little-endian as
    // 0x01020304.
    const std::string bytes = std::string(
        "\x04\x03\x02\x01"
        "\xff\xff\xff\xff"
        "\x00\x40\x10\x00"
        "\x03\x00\x00\x00"
        "\x04\x03\x02\x01"
        "\xcd\xab"
        "\xff\xff"
        "\x10\x20\x30"
        "\x99\x99",  // after the image: ignored
        29);
    UpdateImageHeader header;
    Bytes image;
    ASSERT_EQ(Read(bytes, header, image), EUpdateImageRead::Loaded);
    EXPECT_EQ(header.hardwareVersion, 0x01020304u);
    EXPECT_EQ(header.startAddress, 0x00104000u);
    EXPECT_EQ(header.imageSize, 3u);
    EXPECT_EQ(header.magicNumber, kMagic);
    // Bytes cd ab give 0xabcd, and the two 0xff bytes after them are not taken into any field.
    EXPECT_EQ(header.checksum, 0xabcd);
    EXPECT_EQ(image, (Bytes{0x10, 0x20, 0x30}));
}

TEST(ReadUpdateImage, RefusesInTheOrderOfTheChecks) {
    const Bytes image = ImageBytes(40);
    const std::string file = UpdateImageFileBytes(HeaderFor(image), image);
    UpdateImageHeader wrongMagic = HeaderFor(image);
    // One more than the expected magic number.
    wrongMagic.magicNumber = kMagic + 1;
    UpdateImageHeader sizeZero = HeaderFor(image);
    sizeZero.imageSize = 0;
    UpdateImageHeader hugeSize = HeaderFor(image);
    // A size no file here can hold, used to check that it is refused before any allocation.
    hugeSize.imageSize = 0xFFFFFFFF;
    const struct {
        const char* name;
        std::string bytes;
        EUpdateImageRead result;
    } cases[] = {
        {"empty", "", EUpdateImageRead::ShortHeader},
        {"header one byte short", file.substr(0, 23), EUpdateImageRead::ShortHeader},
        // The magic number is checked before the image is looked at.
        {"wrong magic", UpdateImageFileBytes(wrongMagic, {}), EUpdateImageRead::WrongMagic},
        {"image one byte short", file.substr(0, file.size() - 1), EUpdateImageRead::ShortImage},
        {"size 0", UpdateImageFileBytes(sizeZero, image), EUpdateImageRead::ShortImage},
        {"size beyond the file", UpdateImageFileBytes(hugeSize, image),
         EUpdateImageRead::ShortImage},
        {"exact size", file, EUpdateImageRead::Loaded},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateImageHeader header;
        // Starts non-empty, so a failed read must be seen to empty it.
        Bytes read{1, 2, 3};
        EXPECT_EQ(Read(c.bytes, header, read), c.result);
        if (c.result == EUpdateImageRead::Loaded) {
            EXPECT_EQ(read, image);
        } else {
            EXPECT_TRUE(read.empty());
            // A size the file cannot hold is never allocated.
            EXPECT_LT(read.capacity(), std::size_t{1} << 20);
        }
    }
}

// The Update command up to the point where the image is in memory, after the
// login that it needs.
class UpdateImageLoadTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(bench.LogIn());
        // Counts the login's commands, so UpdateCommands shows only those sent afterwards.
        m_loginCommands = bench.SentCommands().size();
    }

    // Commands sent since the login.
    Commands UpdateCommands() const { return bench.SentCommandsAfter(m_loginCommands); }

    void Update(const std::string& fileName) {
        // The dialog returns this file name with the given values, and `Update` then runs the
        // command on virtual time.
        bench.host.updateDialogEntry = CUpdateDialogValues{fileName, 271828, kMagic};
        bench.session.Update();
        bench.Run(100);
    }

    CVirtualBench bench;

private:
    std::size_t m_loginCommands = 0;
};

TEST_F(UpdateImageLoadTest, EachFailedLoadIsShownAndNothingIsSent) {
    const Bytes image = ImageBytes(40);
    const std::string file = UpdateImageFileBytes(HeaderFor(image), image);
    UpdateImageHeader wrongMagic = HeaderFor(image);
    // Any value other than kMagic; this one is the largest the parser accepts.
    wrongMagic.magicNumber = 0x7FFFFFFF;
    UpdateImageHeader sizeZero = HeaderFor(image);
    sizeZero.imageSize = 0;
    UpdateImageHeader tooLarge = HeaderFor(image);
    tooLarge.imageSize = 0x7FFFFFFF;
    // Checked on the file alone, and against the hardware version the login
    // read (2), before the device is asked anything.
    UpdateImageHeader wrongChecksum = HeaderFor(image);
    // The cast keeps the sum in 16 bits, so a checksum of 0xffff would become 0.
    wrongChecksum.checksum = static_cast<std::uint16_t>(wrongChecksum.checksum + 1);
    // The expected checksum text, filled in with the stored and the computed sums.
    char checksums[96];
    std::snprintf(checksums, sizeof checksums,
                  "\nThe file's checksum is 0x%04x; its image bytes add up to 0x%04x.",
                  unsigned{wrongChecksum.checksum}, unsigned{ImageChecksum(image)});
    UpdateImageHeader otherHardware = HeaderFor(image);
    otherHardware.hardwareVersion = 0x102;  // the device's version in its low byte
    const struct {
        const char* name;
        std::string bytes;  // no file at all when empty
        std::string text;   // followed by the file name, except for the update errors
        bool withFileName;
    } cases[] = {
        {"missing", "", "Can not open file ", true},
        // Only a regular file is read: a device node or a pipe could be read for ever.
        {"folder", "", "Can not open file ", true},
        {"short header", file.substr(0, 23), "Can not read header from file ", true},
        {"magic", UpdateImageFileBytes(wrongMagic, image), "Update Error:\nInvalid magic number",
         false},
        {"short image", file.substr(0, file.size() - 1), "Can not read image data from file ",
         true},
        {"size 0", UpdateImageFileBytes(sizeZero, image), "Can not read image data from file ",
         true},
        {"size beyond the file", UpdateImageFileBytes(tooLarge, image),
         "Can not read image data from file ", true},
        {"checksum", UpdateImageFileBytes(wrongChecksum, image),
         std::string("Update Error:\nInvalid checksum") + checksums, false},
        {"hardware", UpdateImageFileBytes(otherHardware, image),
         "Update Error:\nIncompatible hardware versions:\nThis device: 2   .bup file: 258\n"
         "Nothing was sent to the device.",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bench.host.messages.clear();
        const std::string folder = testing::TempDir();
        // Built with the platform's separator, as the folder line shows it.
        const std::string missing =
            (std::filesystem::path(folder) / "no" / "such" / "file.bup").string();
        // Cases without bytes use a path and no file: the temporary folder for "folder", and a
        // missing path otherwise.
        const std::string path = !c.bytes.empty() ? WriteTempFile("image.bup", c.bytes)
                                 : std::string(c.name) == "folder" ? folder
                                                                   : missing;
        Update(path);
        // The file-format errors end with the path; the update errors do not.
        std::string expected = c.withFileName ? c.text + path : c.text;
        if (c.bytes.empty()) {
            // The folder, and why, on lines of their own.
            expected += "\nFolder: " + std::filesystem::path(path).parent_path().string();
            // A folder is refused as not a regular file. A missing file is refused at opening, and
            // the system's reason follows.
            expected +=
                "\nCan not " + std::string(path == folder ? "read the update image " + path +
                                                                ": it is not a regular file"
                                                          : "open the update image " + path + ": ");
        }
        ASSERT_EQ(bench.host.messages.size(), 1u);
        // The system's own reason ends the text for a missing file.
        const std::string& shown = bench.host.messages[0];
        // For a missing file only the part before the system's reason is compared.
        EXPECT_EQ(path == missing ? shown.substr(0, expected.size()) : shown, expected);
        EXPECT_EQ(UpdateCommands(), Commands{});
        EXPECT_TRUE(bench.Idle());
        // After every failed load, no image is held.
        EXPECT_TRUE(bench.session.SoftwareUpdate().m_updateImage.empty());
    }
}

// No dialog entry is set here, and the test expects neither a message nor a command.
TEST_F(UpdateImageLoadTest, CancelledDialogDoesNothing) {
    bench.session.Update();
    bench.Run(100);
    EXPECT_EQ(bench.host.messages, Commands{});
    EXPECT_EQ(UpdateCommands(), Commands{});
}

// Once the image is loaded, only "UC" has gone out and the image is held. Ten virtual seconds
// later the update has completed, the session is idle and the image is released.
TEST_F(UpdateImageLoadTest, LoadedImageStaysOnlyWhileTheUpdateRuns) {
    const Bytes image = ImageBytes(40);
    Update(WriteTempFile("image.bup", UpdateImageFileBytes(HeaderFor(image), image)));
    EXPECT_EQ(UpdateCommands(), Commands{"UC"});
    EXPECT_EQ(bench.session.SoftwareUpdate().m_updateImage, image);
    bench.Run(10'000);
    EXPECT_EQ(bench.host.messages, Commands{"Update completed successfully"});
    EXPECT_TRUE(bench.Idle());
    EXPECT_TRUE(bench.session.SoftwareUpdate().m_updateImage.empty());
}

TEST_F(UpdateImageLoadTest, RefusedStartReleasesTheImage) {
    // A 500 ms answer latency keeps the counters readout running when Update starts, so the update
    // is refused and only that readout's "WC" is sent.
    bench.device.SetAnswerLatency(500);
    bench.session.ReadCounters();
    const Bytes image = ImageBytes(40);
    Update(WriteTempFile("image.bup", UpdateImageFileBytes(HeaderFor(image), image)));
    EXPECT_EQ(bench.host.messages,
              Commands{"Sequence 3 is active.\nSequence 9 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    EXPECT_EQ(UpdateCommands(), Commands{"WC"});
    EXPECT_TRUE(bench.session.SoftwareUpdate().m_updateImage.empty());
}

}  // namespace
}  // namespace tarvik::test
