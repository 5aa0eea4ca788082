/*
 * Tests how a modification file becomes device commands. ReadAll drives ReadModificationLine over
 * in-memory bytes to pin down where lines split and where the list ends. The fixture logs a
 * virtual bench in and records how many commands login sent. Each Modify writes a temp file,
 * points the host's chooser at it and starts the sequence, so ModificationCommands holds only what
 * the file caused. Tests run the bench clock forward and check sent commands, host messages and
 * errors, device parameters, and that the file ends closed.
 */
#include "modification/modification_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/timer_ids.h"
#include "support/temp_file.h"
#include "support/virtual_bench.h"

namespace tarvik::test {
namespace {

using Commands = std::vector<std::string>;
using sim::CFault;

// Host message shown after the last line's answer; the success tests compare against it.
constexpr const char* kDone = "Modification terminated successfully";

// Every modification the reader takes from the bytes, until the list ends.
Commands ReadAll(const std::string& bytes) {
    std::istringstream file(bytes);
    Commands lines;
    std::string line;
    while (ReadModificationLine(file, line)) {
        lines.push_back(line);
    }
    // Checks that the reader leaves the line empty once it returns false, so no half-read text is
    // taken for another modification.
    EXPECT_EQ(line, "");
    return lines;
}

TEST(ReadModificationLine, SplitsTheFileIntoModifications) {
    // Lines are cut into pieces of at most 255 bytes. 254 x's with their LF fill exactly one
    // piece. 300 x's give 255 bytes without a line end plus a 45-byte rest with the LF. A rest
    // that is only the LF reads as an empty line and ends the list before SR.
    const std::string x254(254, 'x');
    const std::string x300(300, 'x');
    const struct {
        const char* name;
        std::string bytes;
        Commands lines;
    } cases[] = {
        {"LF", "SR\nVR\n", {"SR\n", "VR\n"}},
        {"CR LF, last line without its end", "SR\r\nVR", {"SR\r\n", "VR"}},
        {"empty second line ends the list", "SR\n\nVR\n", {"SR\n"}},
        {"empty file", "", {}},
        {"first line empty", "\nSR\n", {}},
        {"first line empty with CR LF", "\r\nSR\n", {}},
        {"line of blanks", "   \n", {"   \n"}},
        {"zero byte ends the text of its line", std::string("SR\0junk\nVR\n", 11), {"SR", "VR\n"}},
        {"line starting with a zero byte ends the list", std::string("\0SR\nVR\n", 7), {}},
        {"254 characters and LF fit", x254 + "\nSR", {x254 + "\n", "SR"}},
        {"300 characters are two modifications",
         x300 + "\nSR\n",
         {std::string(255, 'x'), std::string(45, 'x') + "\n", "SR\n"}},
        {"a rest that is only the line end ends the list",
         std::string(255, 'x') + "\nSR\n",
         {std::string(255, 'x')}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.bytes), c.lines);
    }
}

class ModificationTest : public testing::Test {
protected:
    void SetUp() override {
        // One poll period runs first, then login, then a second run so the login answers arrive.
        // The count of commands after login is the base that ModificationCommands cuts from.
        m_bench.Run(kPollPeriodMs);
        m_bench.session.Login();
        m_bench.Run(1000);
        ASSERT_TRUE(m_bench.session.Fields().m_loggedIn);
        m_loginCommands = m_bench.SentCommands().size();
    }

    void Modify(const std::string& bytes) {
        // Each call writes a new temp file and sets it as the chooser's answer, so Modify opens
        // that file.
        m_path = WriteTempFile("changes.mod", bytes);
        m_bench.host.chosenModificationFile = m_path;
        m_bench.session.Modify();
    }

    Commands ModificationCommands() const {
        const Commands sent = m_bench.SentCommands();
        // Drops the login commands; the cast only converts the count into an iterator offset.
        return Commands(sent.begin() + static_cast<std::ptrdiff_t>(m_loginCommands), sent.end());
    }

    void ExpectFileClosed() {
        EXPECT_TRUE(m_bench.Idle());
        EXPECT_FALSE(m_bench.session.Modification().m_modFile.is_open());
    }

    CVirtualBench m_bench;
    std::string m_path;
    std::size_t m_loginCommands = 0;
};

TEST_F(ModificationTest, SendsEachLineAfterTheAnswerToTheOneBefore) {
    // With a 100 ms answer latency a line goes out only after the previous answer. There is still
    // one command after 99 ms, and two after a further poll period.
    m_bench.device.SetAnswerLatency(100);
    Modify("PW 251 00 00 01 f4\nPW 232 00 00 00 c8\nPW 233 00 00 02 58\n");
    EXPECT_EQ(ModificationCommands(), Commands{"PW 251 00 00 01 f4\n"});
    m_bench.Run(99);
    EXPECT_EQ(ModificationCommands().size(), 1u);
    m_bench.Run(kPollPeriodMs);
    EXPECT_EQ(ModificationCommands().size(), 2u);
    m_bench.Run(1000);
    EXPECT_EQ(ModificationCommands(),
              (Commands{"PW 251 00 00 01 f4\n", "PW 232 00 00 00 c8\n", "PW 233 00 00 02 58\n"}));
    EXPECT_EQ(m_bench.host.messages, Commands{kDone});
    // The last four bytes of a PW line are the value: 00 00 01 f4 is 500, 00 00 00 c8 is 200, and
    // 00 00 02 58 is 600.
    EXPECT_EQ(m_bench.device.Parameters().at(0x251), 500u);
    EXPECT_EQ(m_bench.device.Parameters().at(0x232), 200u);
    EXPECT_EQ(m_bench.device.Parameters().at(0x233), 600u);
    EXPECT_TRUE(m_bench.session.Engine().Succeeded());
    ExpectFileClosed();
}

TEST_F(ModificationTest, EightBitBytesGoFromFileToFrameUnchanged) {
    // "Müller" as an older editor saves it: one byte 0xFC for the umlaut.
    Modify("WL 1 \"M\xFCller\"\n");
    m_bench.Run(1000);
    ASSERT_EQ(m_bench.host.messages, Commands{kDone});
    const std::vector<std::uint8_t>& frame = m_bench.transport.sentFrames.back();
    // SOH, length, id, line number (4 bytes), then the text.
    const std::string text(frame.begin() + 7, frame.begin() + 14);
    // Six text bytes and then the zero after them, with 0xFC kept as one byte.
    EXPECT_EQ(text, std::string("M\xFCller\0", 7));
    // Shown readable in the trace, never as a replacement character.
    EXPECT_EQ(ModificationCommands().back(), "WL 1 \"M\u00FCller\"\n");
}

TEST_F(ModificationTest, LfAndCrLfLinesGiveTheSameCommands) {
    // The CR before each LF does not change what is written: the same two values as with LF lines.
    Modify("PW 251 00 00 01 f4\r\nPW 232 00 00 00 c8\r\n");
    m_bench.Run(1000);
    EXPECT_EQ(m_bench.host.messages, Commands{kDone});
    EXPECT_EQ(m_bench.device.Parameters().at(0x251), 500u);
    EXPECT_EQ(m_bench.device.Parameters().at(0x232), 200u);
}

TEST_F(ModificationTest, EmptyLineEndsTheList) {
    Modify("PW 251 00 00 01 f4\n\nPW 232 00 00 00 c8\n");
    m_bench.Run(1000);
    // Only the line before the empty one is sent, so 0x232 keeps the device's earlier value.
    EXPECT_EQ(ModificationCommands(), Commands{"PW 251 00 00 01 f4\n"});
    EXPECT_EQ(m_bench.host.messages, Commands{kDone});
    EXPECT_EQ(m_bench.device.Parameters().at(0x232), 500u);  // as before
}

TEST_F(ModificationTest, ZeroByteEndsTheTextOfItsLine) {
    // 25 bytes in all. The zero at index 2 ends the first line's text at SR, and the rest of that
    // line up to its LF is skipped rather than sent as a command of its own.
    Modify(std::string("SR\0PW 251 00 00 00 01\nVR\n", 25));
    m_bench.Run(1000);
    EXPECT_EQ(ModificationCommands(), (Commands{"SR", "VR\n"}));
    EXPECT_EQ(m_bench.host.messages, Commands{kDone});
}

TEST_F(ModificationTest, FileWithoutModificationsSendsNothing) {
    // An empty file, and files whose first line is empty with LF or CR LF, hold no modification.
    for (const char* bytes : {"", "\nSR\n", "\r\nSR\n"}) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        // Cleared on each pass so that each case's message is checked alone.
        m_bench.host.messages.clear();
        Modify(bytes);
        m_bench.Run(1000);
        EXPECT_EQ(m_bench.host.messages, Commands{"No modifications found in file " + m_path});
        EXPECT_EQ(ModificationCommands(), Commands{});
        ExpectFileClosed();
    }
}

// A line the parser refuses is reported in the error window, the lines before it stay sent, and
// the success message is not shown. Blanks alone give no command. An XX on the third line stops
// the sequence after SR and VR are answered.
TEST_F(ModificationTest, RefusedLineEndsTheSequenceInTheErrorWindow) {
    const struct {
        const char* name;
        std::string bytes;
        Commands sent;
        const char* error;
    } cases[] = {
        {"blanks", "   \nSR\n", {}, "No command found"},
        {"unknown command in line 3", "SR\nVR\nXX 1\nSR\n", {"SR\n", "VR\n"}, "Unknown command"},
        // Its first 255 bytes are more than a command text may hold.
        {"300 characters",
         "SR" + std::string(298, ' ') + "\n",
         {},
         "Command text exceeds 127 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_bench.host.errors.clear();
        // Rebased for each case so that commands from earlier cases are not counted.
        m_loginCommands = m_bench.SentCommands().size();
        Modify(c.bytes);
        m_bench.Run(1000);
        EXPECT_EQ(ModificationCommands(), c.sent);
        EXPECT_EQ(m_bench.host.errors, Commands{c.error});
        EXPECT_EQ(m_bench.host.messages, Commands{});
        EXPECT_FALSE(m_bench.session.Engine().Succeeded());
        ExpectFileClosed();
    }
}

TEST_F(ModificationTest, MissingAnswerEndsTheSequence) {
    // The device drops its answer to SR, so the wait ends in the USB timeout and VR is not sent.
    m_bench.device.InjectFault(CFault::DropAnswer());
    Modify("SR\nVR\n");
    m_bench.Run(1000);
    EXPECT_EQ(m_bench.host.messages, Commands{"Action terminated due to USB interface timeout"});
    EXPECT_EQ(ModificationCommands(), Commands{"SR\n"});
    EXPECT_FALSE(m_bench.session.Engine().Succeeded());
    ExpectFileClosed();
}

TEST_F(ModificationTest, CommandChecksComeBeforeTheFile) {
    // With no file chosen, Modify returns without showing any message.
    m_bench.host.chosenModificationFile.reset();
    m_bench.session.Modify();  // the chooser is cancelled
    EXPECT_EQ(m_bench.host.messages, Commands{});

    // Built with the platform's separator, as the folder line shows it.
    const std::string missing =
        (std::filesystem::path(testing::TempDir()) / "no" / "such" / "changes.mod").string();
    m_bench.host.chosenModificationFile = missing;
    m_bench.session.Modify();
    // The folder and the system's reason follow on lines of their own.
    ASSERT_EQ(m_bench.host.messages.size(), 1u);
    const std::string missingFolder = std::filesystem::path(missing).parent_path().string();
    // rfind at position 0 tests for this prefix only, because the system's reason after the colon
    // differs between platforms.
    EXPECT_EQ(m_bench.host.messages[0].rfind(
                  "Unable to open file " + missing + "\nFolder: " + missingFolder +
                      "\nCan not open the modification file " + missing + ": ",
                  0),
              0u)
        << m_bench.host.messages[0];
    // The name is kept even when the file could not be opened.
    EXPECT_EQ(m_bench.session.Modification().m_modFileName, missing);

    // Only a regular file is read: a device node or a pipe could be read for ever.
    const std::string folder = testing::TempDir();
    m_bench.host.messages.clear();
    // The temp folder exists but is a directory, so it is refused as not a regular file.
    m_bench.host.chosenModificationFile = folder;
    m_bench.session.Modify();
    EXPECT_EQ(m_bench.host.messages, Commands{"Unable to open file " + folder + "\nFolder: " +
                                              std::filesystem::path(folder).parent_path().string() +
                                              "\nCan not read the modification file " + folder +
                                              ": it is not a regular file"});

    // When not logged in, Modify is refused with the login hint, sends nothing and leaves the file
    // closed.
    m_bench.session.Fields().m_loggedIn = false;
    m_bench.host.messages.clear();
    Modify("SR\n");
    EXPECT_EQ(m_bench.host.messages, Commands{"Please do a Login first. "});
    EXPECT_EQ(ModificationCommands(), Commands{});
    ExpectFileClosed();
}

TEST_F(ModificationTest, ModifyWhileASequenceRunsIsRefused) {
    m_bench.device.SetAnswerLatency(100);
    // ReadCounters keeps a sequence running for the answer latency, so the Modify right after it
    // is refused and opens no file.
    m_bench.session.ReadCounters();
    Modify("SR\n");
    EXPECT_EQ(m_bench.host.messages,
              Commands{"Sequence 3 is active.\nSequence 8 not started\n"
                       "Reading the counters is under way: wait for it to end."});
    EXPECT_FALSE(m_bench.session.Modification().m_modFile.is_open());
    m_bench.Run(1000);

    // A second Modify leaves the running one with its own file.
    m_bench.host.messages.clear();
    Modify("PW 251 00 00 01 f4\nPW 232 00 00 00 c8\n");
    const std::string running = m_path;
    // A second file is chosen while the first modification runs. Its refusal leaves the running
    // file name in place, and the values 500 and 200 land rather than other.mod's 1.
    m_bench.host.chosenModificationFile = WriteTempFile("other.mod", "PW 251 00 00 00 01\n");
    m_bench.session.Modify();
    EXPECT_EQ(m_bench.host.messages,
              Commands{"Sequence 8 is active.\nSequence 8 not started\n"
                       "Sending the modification file is under way: wait for it to end."});
    m_bench.Run(1000);
    EXPECT_EQ(m_bench.host.messages.back(), kDone);
    EXPECT_EQ(m_bench.session.Modification().m_modFileName, running);
    EXPECT_EQ(m_bench.device.Parameters().at(0x251), 500u);
    EXPECT_EQ(m_bench.device.Parameters().at(0x232), 200u);
}

}  // namespace
}  // namespace tarvik::test
