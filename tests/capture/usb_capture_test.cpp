/*
 * Tests the pcapng capture writer and reader with round trips and with damaged files. Events go
 * through CCaptureWriter with a report ID byte in front of each report, are read back with
 * ReadCapture, and are compared as text through Describe, so a mismatch shows the kind, time, IDs
 * and bytes. Cut files are read at every whole-block end that BlockEnds finds. Edits at known
 * offsets check that each refusal names the block, its offset and what was expected. A
 * byte-swapped copy and an inserted foreign block check that the reader follows the section's byte
 * order and steps over blocks it does not use.
 */
#include "capture/usb_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "capture_files.h"

namespace tarvik::test {
namespace {

using capture::CaptureTime;
using capture::CCaptureEvent;
using capture::CCaptureWriter;
using EKind = CCaptureEvent::EKind;
using Bytes = std::vector<std::uint8_t>;

// An attach event has no data bytes, so Describe prints its data as [].
CCaptureEvent Attach(CaptureTime time, int vendorId, int productId) {
    CCaptureEvent event;
    event.kind = EKind::Attach;
    event.time = time;
    event.vendorId = vendorId;
    event.productId = productId;
    return event;
}

// The IDs keep the values CCaptureEvent gives them by default; Describe prints them, so a report
// read back must carry the same values.
CCaptureEvent Report(EKind kind, CaptureTime time, Bytes data) {
    CCaptureEvent event;
    event.kind = kind;
    event.time = time;
    event.data = std::move(data);
    return event;
}

// A frame as the program sends it: SOH, length, id, payload, ETX, check byte,
// zero padding to 64 bytes.
Bytes PaddedFrame(std::uint8_t id, Bytes payload) {
    // Worked example: id 18 with an empty payload starts as 01 00 12, then gets ETX 03 and the
    // check 0x12 ^ 0x03 = 0x11, and is then padded to 64 bytes.
    Bytes data = {0x01, static_cast<std::uint8_t>(payload.size()), id};
    data.insert(data.end(), payload.begin(), payload.end());
    data.push_back(0x03);
    std::uint8_t check = 0;
    // The check starts at index 1, so it covers length, id, payload and ETX but not SOH.
    for (std::size_t i = 1; i < data.size(); ++i) {
        check ^= data[i];
    }
    data.push_back(check);
    data.resize(64, 0);
    return data;
}

// The writer takes whole reports with their report ID in front, and the round trip compares the
// data without it, so report ID 0 is put in front of each report here. An attach ignores the
// report.
void Write(CCaptureWriter& writer, const CCaptureEvent& event) {
    Bytes report = {0};  // report ID 0
    report.insert(report.end(), event.data.begin(), event.data.end());
    switch (event.kind) {
        case EKind::Attach:
            writer.Attach(event.vendorId, event.productId, event.time);
            break;
        case EKind::Output:
            writer.Output(report.data(), report.size(), event.time);
            break;
        case EKind::Input:
            writer.Input(report.data(), report.size(), event.time);
            break;
    }
}

// Returns the raw file bytes, so a test can cut or edit them before reading.
std::string WriteCapture(const std::string& path, const std::vector<CCaptureEvent>& events) {
    std::string error;
    std::unique_ptr<CCaptureWriter> writer = CCaptureWriter::Create(path, error);
    EXPECT_TRUE(writer) << error;
    for (const CCaptureEvent& event : events) {
        Write(*writer, event);
    }
    EXPECT_FALSE(writer->Failed(error)) << error;
    return ReadBytes(path);
}

// The cast uses each EKind value as an index, so kKinds must list the kinds in the order Attach,
// Output, Input.
std::string Describe(const CCaptureEvent& event) {
    static const char* const kKinds[] = {"Attach", "Output", "Input"};
    std::string text = kKinds[static_cast<int>(event.kind)];
    text += " @" + std::to_string(event.time) + " " + std::to_string(event.vendorId) + ":" +
            std::to_string(event.productId) + " [";
    for (std::uint8_t byte : event.data) {
        text += std::to_string(byte) + " ";
    }
    return text + "]";
}

std::vector<std::string> Describe(const std::vector<CCaptureEvent>& events) {
    std::vector<std::string> texts;
    for (const CCaptureEvent& event : events) {
        texts.push_back(Describe(event));
    }
    return texts;
}

// The offsets just after each whole block.
std::vector<std::size_t> BlockEnds(const std::string& bytes) {
    // Each block holds its total length as a 32-bit word at offset 4, and the loop steps from
    // block to block by that length. For example, a 28-byte section header and then a 20-byte
    // interface give the ends 28 and 48. The loop stops once fewer than 8 bytes remain.
    std::vector<std::size_t> ends;
    for (std::size_t at = 0; at + 8 <= bytes.size();) {
        std::uint32_t length = 0;
        // Builds the length from the highest byte down, so the byte at offset 4 ends up least
        // significant.
        for (int i = 3; i >= 0; --i) {
            length = length << 8 | static_cast<std::uint8_t>(bytes[at + 4 + std::size_t(i)]);
        }
        at += length;
        ends.push_back(at);
    }
    return ends;
}

constexpr CaptureTime kNoon = 1781611200123456;  // 2026-06-16 12:00:00.123456 UTC

struct RoundTripCase {
    const char* name;
    std::vector<CCaptureEvent> events;
};

// The cases cover no events, a lone attach, reports that are empty, one byte or 255 bytes long,
// extreme IDs, a second attach, and zero and negative times. The big-endian test takes
// kRoundTrips[5], so that case's position matters.
const RoundTripCase kRoundTrips[] = {
    {"NothingButTheHeaders", {}},
    {"AttachAlone", {Attach(kNoon, 0x1209, 2)}},
    {"RequestAndAnswer",
     {Attach(kNoon, 0x1209, 2), Report(EKind::Output, kNoon + 10, PaddedFrame(18, {})),
      Report(EKind::Input, kNoon + 2010, PaddedFrame(18, {'W', 'P', '1', '2'}))}},
    {"FullRangeIdsAndEveryByteValue",
     {Attach(kNoon, 0xFFFF, 0xFFFF), Report(EKind::Input, kNoon, Bytes(64, 0xFF)),
      Report(EKind::Output, kNoon, Bytes(64, 0x00))}},
    {"ReportsOfOtherLengths",
     {Attach(kNoon, 0x1209, 2), Report(EKind::Output, kNoon, {}),
      Report(EKind::Input, kNoon, {0x42}), Report(EKind::Output, kNoon, Bytes(255, 0x5A))}},
    {"DeviceLeavesAndComesBack",
     {Attach(kNoon, 0x1209, 2), Report(EKind::Output, kNoon + 1, PaddedFrame(232, {})),
      Attach(kNoon + 500000, 0x1209, 3), Report(EKind::Input, kNoon + 600000, Bytes(64, 7))}},
    {"TimesAtTheEpochAndBefore",
     {Attach(0, 1, 2), Report(EKind::Output, -1, {1}), Report(EKind::Input, -1000001, {2})}},
};

class CaptureRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(CaptureRoundTrip, EventsComeBackAsWritten) {
    CaptureFolder folder;
    const std::string path = folder.File("round.pcapng");
    // The returned bytes are not used; ReadEvents reads the file again and fails the test if it
    // cannot be read.
    WriteCapture(path, GetParam().events);
    EXPECT_EQ(Describe(ReadEvents(path)), Describe(GetParam().events));
}

std::string CaseName(const testing::TestParamInfo<RoundTripCase>& test) {
    return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureRoundTrip, testing::ValuesIn(kRoundTrips), CaseName);

// Each cut on a block boundary must read without error and give a growing prefix of the events.
// The last boundary is the whole file and gives all five events.
TEST(CaptureFile, CutAfterAnyWholeBlockReadsTheEventsBeforeTheCut) {
    CaptureFolder folder;
    const std::vector<CCaptureEvent> events = {
        Attach(kNoon, 0x1209, 2), Report(EKind::Output, kNoon + 1, PaddedFrame(18, {})),
        Report(EKind::Input, kNoon + 2, PaddedFrame(18, {1, 2})), Attach(kNoon + 3, 0x1209, 2),
        Report(EKind::Output, kNoon + 4, PaddedFrame(17, {}))};
    const std::string bytes = WriteCapture(folder.File("whole.pcapng"), events);
    const std::vector<std::string> all = Describe(events);

    std::size_t previous = 0;
    for (std::size_t end : BlockEnds(bytes)) {
        std::vector<CCaptureEvent> read;
        std::string error;
        ASSERT_TRUE(capture::ReadCapture(bytes.substr(0, end), read, error))
            << "cut at " << end << ": " << error;
        ASSERT_GE(read.size(), previous) << "cut at " << end;
        ASSERT_LE(read.size(), all.size());
        EXPECT_EQ(Describe(read),
                  std::vector<std::string>(all.begin(), all.begin() + long(read.size())))
            << "cut at " << end;
        previous = read.size();
    }
    EXPECT_EQ(previous, all.size());
}

TEST(CaptureFile, CutInsideABlockIsRefusedNamingTheBlock) {
    CaptureFolder folder;
    const std::string bytes = WriteCapture(folder.File("whole.pcapng"), {Attach(kNoon, 0x1209, 2)});
    // Section header (28 bytes), interface (20), then the first packet.
    std::vector<CCaptureEvent> read;
    std::string error;
    // 48 + 40 keeps both headers and 40 bytes of the first packet, so the file ends inside block
    // 3, which starts at offset 48.
    EXPECT_FALSE(capture::ReadCapture(bytes.substr(0, 48 + 40), read, error));
    // Only the fixed part of the message is compared; the byte counts after it are checked loosely
    // through "are left".
    EXPECT_EQ(error.substr(0, 41), "Block 3 at offset 48: the file ends insid");
    EXPECT_NE(error.find("are left"), std::string::npos) << error;
}

TEST(CaptureFile, AnExistingFileIsRefusedAndKept) {
    CaptureFolder folder;
    const std::string path = folder.File("taken.pcapng");
    { std::ofstream(path) << "keep me"; }
    std::string error;
    EXPECT_FALSE(CCaptureWriter::Create(path, error));
    EXPECT_EQ(error, "Capture file " + path + " exists already; it is not overwritten.");
    EXPECT_EQ(ReadBytes(path), "keep me");
}

#ifndef _WIN32
// What went over the wire holds the device's password.
TEST(CaptureFile, OnlyItsOwnerMayReadIt) {
    CaptureFolder folder;
    const std::string path = folder.File("c.pcapng");
    std::string error;
    ASSERT_TRUE(CCaptureWriter::Create(path, error)) << error;
    // Masking with perms::all leaves only the permission bits, so any group or other access would
    // fail the test.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}
#endif

TEST(CaptureFile, AFolderThatIsNotThereIsNamedInTheRefusal) {
    CaptureFolder folder;
    const std::string path = folder.File("missing/c.pcapng");
    std::string error;
    EXPECT_FALSE(CCaptureWriter::Create(path, error));
    EXPECT_EQ(error.rfind("Cannot create capture file " + path + ": ", 0), 0u) << error;
}

// A capture with one packet, changed by `change`, and the refusal it gets.
struct RefusalCase {
    const char* name;
    // Takes the intact file bytes and returns the bytes that are given to ReadCapture.
    std::string (*change)(std::string);
    const char* error;
};

// Writes value least significant byte first. It does not grow the string, so at + 4 must lie
// within it.
void Put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * i));
    }
}

const RefusalCase kRefusals[] = {
    {"Empty", [](std::string) { return std::string(); },
     "The file is empty: expected a pcapng section header block."},
    {"NotPcapng", [](std::string) { return std::string("Date,Event\n2026-01-01,Door\n"); },
     "Block 1 at offset 0: expected a pcapng section header block (type 0x0A0D0D0A), found "
     "0x65746144; this is no pcapng file"},
    {"ClassicPcap", [](std::string) { return std::string("\xD4\xC3\xB2\xA1\x02\x00\x04\x00", 8); },
     "Block 1 at offset 0: the file ends inside the block: 8 bytes are left, a block takes at "
     "least 12"},
    {"WrongLinkType",
     [](std::string b) {
         // 28 + 8 is the start of the interface block's body, whose first field is the link type.
         b[28 + 8] = 1;  // Ethernet
         return b;
     },
     "Block 2 at offset 28: interface 0 has link type 1, expected 220 (USB as usbmon gives it, "
     "with its 64-byte header)"},
    {"BadByteOrderMagic",
     [](std::string b) {
         // Offset 8 is the first body field of the section header, the byte-order magic.
         Put32(b, 8, 0x12345678);
         return b;
     },
     "Block 1 at offset 0: expected the byte-order magic 0x1A2B3C4D in the section header, "
     "found 0x12345678"},
    {"TruncatedBlock", [](std::string b) { return b.substr(0, b.size() - 1); },
     "Block 4 at offset 208: the file ends inside the block: it says 96 bytes, 95 are left"},
    {"LengthsDisagree",
     [](std::string b) {
         // 48 + 160 - 4 is the trailing length word of the 160-byte packet block at offset 48.
         Put32(b, 48 + 160 - 4, 100);
         return b;
     },
     "Block 3 at offset 48: the length at the block's end, 100, differs from the one at its "
     "start, 160"},
    {"PacketOfAnUndescribedInterface",
     [](std::string b) {
         // 48 + 8 is the interface ID, the first body field of the packet block.
         Put32(b, 48 + 8, 1);
         return b;
     },
     "Block 3 at offset 48: a packet of interface 1, expected one of the 1 interfaces described "
     "before it"},
    {"RecordShorterThanTheUsbmonHeader",
     [](std::string b) {
         // 48 + 20 is the captured length, which comes after the type, the length, the interface
         // ID and the two timestamp words.
         Put32(b, 48 + 20, 63);
         return b;
     },
     "Block 3 at offset 48: a record of 63 bytes, expected usbmon's 64-byte header and the data "
     "after it"},
    {"RecordSaysMoreDataThanItHolds",
     [](std::string b) {
         // The usbmon header starts at 48 + 28; the field 36 bytes into it carries the data
         // length, set here to one more than the 64 bytes present.
         Put32(b, 48 + 28 + 36, 65);
         return b;
     },
     "Block 3 at offset 48: the record says it carries 65 data bytes, the packet holds 64"},
};

class CaptureRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(CaptureRefusal, NamesTheBlockAndWhatWasExpected) {
    CaptureFolder folder;
    // Section header 28 bytes, interface 20, the output submit (usbmon's
    // header and 64 data bytes, 160 bytes) at 48, its complete at 208.
    const std::string bytes =
        WriteCapture(folder.File("one.pcapng"), {Report(EKind::Output, kNoon, Bytes(64, 0x11))});
    std::vector<CCaptureEvent> events;
    std::string error;
    // Each case edits one field of the same one-report capture, and the whole error text must
    // match.
    EXPECT_FALSE(capture::ReadCapture(GetParam().change(bytes), events, error));
    EXPECT_EQ(error, GetParam().error);
}

std::string RefusalName(const testing::TestParamInfo<RefusalCase>& test) {
    return test.param.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CaptureRefusal, testing::ValuesIn(kRefusals), RefusalName);

// The capture as a big-endian machine writes it: every number of the blocks
// and of usbmon's header byte-swapped.
std::string BigEndian(std::string bytes) {
    // Reads each block's type and length before any swap, then reverses every multi-byte field in
    // place, so the block walk still uses the original byte order.
    const auto swap = [&bytes](std::size_t at, std::size_t width) {
        std::reverse(bytes.begin() + long(at), bytes.begin() + long(at + width));
    };
    // The offset and width of each usbmon header field that gets swapped; fields not listed are
    // left as they are.
    constexpr std::size_t kUsbmonFields[][2] = {{0, 8},  {12, 2}, {16, 8}, {24, 4},
                                                {28, 4}, {32, 4}, {36, 4}, {48, 4},
                                                {52, 4}, {56, 4}, {60, 4}};
    for (std::size_t at = 0; at < bytes.size();) {
        std::uint32_t type = 0;
        std::uint32_t length = 0;
        for (int i = 3; i >= 0; --i) {
            type = type << 8 | static_cast<std::uint8_t>(bytes[at + std::size_t(i)]);
            length = length << 8 | static_cast<std::uint8_t>(bytes[at + 4 + std::size_t(i)]);
        }
        swap(at, 4);
        swap(at + 4, 4);
        // Swaps the copy of the block length at the block's end.
        swap(at + length - 4, 4);
        const std::size_t body = at + 8;
        // Section header: the byte-order magic, the major and minor version, and the 8-byte
        // section length.
        if (type == 0x0A0D0D0A) {
            swap(body, 4);
            swap(body + 4, 2);
            swap(body + 6, 2);
            swap(body + 8, 8);
        } else if (type == 1) {
            swap(body, 2);
            swap(body + 4, 4);
        } else if (type == 6) {
            for (std::size_t field = 0; field < 5; ++field) {
                swap(body + 4 * field, 4);
            }
            for (const auto& [offset, width] : kUsbmonFields) {
                swap(body + 20 + offset, width);
            }
        }
        at += length;
    }
    return bytes;
}

TEST(CaptureFile, ABigEndianSectionReadsTheSame) {
    CaptureFolder folder;
    // This case has two attaches with different product IDs and reports in both directions.
    const std::vector<CCaptureEvent> events = kRoundTrips[5].events;  // a device that comes back
    const std::string bytes = WriteCapture(folder.File("little.pcapng"), events);
    std::vector<CCaptureEvent> read;
    std::string error;
    ASSERT_TRUE(capture::ReadCapture(BigEndian(bytes), read, error)) << error;
    EXPECT_EQ(Describe(read), Describe(events));
}

TEST(CaptureFile, BlocksOfOtherTypesAreSkipped) {
    CaptureFolder folder;
    std::string bytes =
        WriteCapture(folder.File("one.pcapng"), {Report(EKind::Input, kNoon, Bytes(64, 0x22))});
    // A name resolution block (type 4) with an empty record list, between
    // the interface and the packets.
    std::string other(16, '\0');
    Put32(other, 0, 4);
    Put32(other, 4, 16);
    Put32(other, 12, 16);
    // Offset 48 is the end of the interface block, so the packet moves to 64 and the reader must
    // step over the new block by its length.
    bytes.insert(48, other);
    std::vector<CCaptureEvent> events;
    std::string error;
    ASSERT_TRUE(capture::ReadCapture(bytes, events, error)) << error;
    EXPECT_EQ(Describe(events),
              Describe(std::vector<CCaptureEvent>{Report(EKind::Input, kNoon, Bytes(64, 0x22))}));
}

}  // namespace
}  // namespace tarvik::test
