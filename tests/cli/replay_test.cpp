// --replay: a device answering as the one in a capture did, strictly in the
// recorded order, through the whole command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "capture_file_events.h"
#include "cli_runner.h"
#include "protocol/message_id.h"
#include "replay_output.h"
#include "update/update_image_file.h"

namespace tarvik::cli {
namespace {

using capture::CCaptureEvent;
using capture::CCaptureWriter;

class Replay : public CliTest {
protected:
    // Runs a command on the virtual Wardpost, writing a capture, then the
    // same command on the capture's replay.
    struct RecordedAndReplayed {
        Result recorded;
        Result replayed;
    };
    RecordedAndReplayed RecordThenReplay(const std::string& name,
                                         const std::vector<std::string>& recordedCommand,
                                         const std::vector<std::string>& replayedCommand) {
        const std::string capture = (m_dir / (name + ".pcapng")).string();
        // A boot loader that comes back at once keeps an update's recording short.
        std::vector<std::string> recording = {Profile(R"({"bootLoader": {"reattachDelayMs": 20}})"),
                                              "--capture", capture, "--no-history", "--json"};
        recording.insert(recording.end(), recordedCommand.begin(), recordedCommand.end());
        std::vector<std::string> replay = {"--replay", capture, "--no-history", "--json"};
        replay.insert(replay.end(), replayedCommand.begin(), replayedCommand.end());
        RecordedAndReplayed runs;
        runs.recorded = RunTool(recording);
        runs.replayed = RunTool(replay);
        return runs;
    }

    // A capture of a Wardpost that was plugged in and sent nothing.
    std::string AttachOnly(const std::string& name, int vendorId) {
        const std::string path = (m_dir / name).string();
        std::string error;
        const auto writer = CCaptureWriter::Create(path, error);
        EXPECT_TRUE(writer) << error;
        writer->Attach(vendorId, 2, 0);
        return path;
    }
};

TEST_F(Replay, RefusesAFileThatIsNoCaptureNamingTheFileAndWhy) {
    const std::string text = (m_dir / "notes.pcapng").string();
    std::ofstream(text) << "not a capture at all\n";
    const std::string empty = (m_dir / "empty.pcapng").string();
    std::ofstream{empty};
    const std::string noDevice = (m_dir / "no-device.pcapng").string();
    std::string error;
    ASSERT_TRUE(CCaptureWriter::Create(noDevice, error)) << error;
    const std::string missing = (m_dir / "missing.pcapng").string();
    const struct {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, "Can not open the capture " + missing + ": No such file or directory\n"},
        {m_dir.string(),
         "Can not read the capture " + m_dir.string() + ": it is not a regular file\n"},
        {empty,
         "Capture " + empty + ": The file is empty: expected a pcapng section header block.\n"},
        {text, "Capture " + text + ": Block 1 at offset 0: "},
        {noDevice,
         "Capture " + noDevice + ": No device in it: expected the device's descriptors first.\n"},
    };
    for (const auto& c : cases) {
        for (const char* command : {"info", "list"}) {
            const Result result = RunTool({"--replay", c.path, "--no-history", command});
            EXPECT_EQ(result.status, command == std::string("info") ? 2 : 1) << c.path;
            EXPECT_EQ(result.err.rfind(c.message, 0), 0u) << result.err;
            EXPECT_EQ(result.out, "");
        }
    }
}

TEST_F(Replay, FindsTheRecordedDeviceOnlyUnderItsOwnVendorId) {
    const std::string capture = AttachOnly("plugged.pcapng", 0x1209);

    const Result listed = RunTool({"--replay", capture, "list"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "replay://wardpost/1\t0x1209:0x0002\n");
    const Result otherVendor =
        RunTool({"--replay", capture, "--vendor-id", "0x1234", "--no-history", "info"});
    EXPECT_EQ(otherVendor.status, 1);
    EXPECT_EQ(otherVendor.err, "No USB device connected.\n");
}

TEST_F(Replay, ARequestBeyondTheRecordingEndsTheCommandNamingIt) {
    const std::string capture = AttachOnly("plugged.pcapng", 0x1209);

    const Result result = RunTool({"--replay", capture, "--no-history", "--json", "info"});

    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err.rfind("Replay: request 1 goes beyond the end of the recording: sent "
                               "\"SR\"\n",
                               0),
              0u)
        << result.err;
    const nlohmann::json report = ParseJson(result);
    EXPECT_EQ(report["ok"], false);
    EXPECT_EQ(report["messages"][0],
              "Replay: request 1 goes beyond the end of the recording: sent \"SR\"");
}

// What the recorded run printed, the replay prints: the device's data, the
// readout's events, an update through the device's restart into its boot
// loader. Only the PC's own time (in a readout file's name and on its
// "Readout Date" line) and the folder given differ, and are compared for
// their form.
TEST_F(Replay, GivesTheJsonOutputOfTheRunThatRecordedIt) {
    const fs::path image = m_dir / "app.bup";
    const std::vector<std::uint8_t> bytes = test::ImageBytes(64);
    std::ofstream(image, std::ios::binary)
        << test::UpdateImageFileBytes(test::ValidHeaderFor(bytes, 4660), bytes);
    const fs::path recordedFolder = m_dir / "recorded";
    const fs::path replayedFolder = m_dir / "replayed";
    fs::create_directories(recordedFolder);
    fs::create_directories(replayedFolder);
    const std::vector<std::string> update = {"update", image.string(), "--boot-password",
                                             "271828", "--magic",      "4660"};
    const struct {
        std::string name;
        std::vector<std::string> recorded;
        std::vector<std::string> replayed;
        std::size_t stays;  // the device's arrivals in the capture
    } cases[] = {
        {"info", {"info"}, {"info"}, 1},
        {"readout",
         {"readout", "--dir", recordedFolder.string()},
         {"readout", "--dir", replayedFolder.string()},
         1},
        {"update", update, update, 2},
    };
    for (const auto& c : cases) {
        const RecordedAndReplayed runs = RecordThenReplay(c.name, c.recorded, c.replayed);

        EXPECT_EQ(runs.recorded.status, 0) << c.name << ": " << runs.recorded.err;
        EXPECT_EQ(runs.replayed.status, runs.recorded.status)
            << c.name << ": " << runs.replayed.err;
        EXPECT_EQ(runs.replayed.err, runs.recorded.err) << c.name;
        EXPECT_EQ(WithoutPcTime(ParseJson(runs.replayed), replayedFolder).dump(2),
                  WithoutPcTime(ParseJson(runs.recorded), recordedFolder).dump(2))
            << c.name;
        const std::vector<CCaptureEvent> events = CaptureEvents(m_dir / (c.name + ".pcapng"));
        EXPECT_EQ(
            static_cast<std::size_t>(std::count_if(
                events.begin(), events.end(),
                [](const CCaptureEvent& e) { return e.kind == CCaptureEvent::EKind::Attach; })),
            c.stays)
            << c.name;
    }
    const auto readoutText = [](const fs::path& folder) {
        std::vector<fs::path> files(fs::directory_iterator(folder), fs::directory_iterator{});
        EXPECT_EQ(files.size(), 1u) << folder;
        std::ifstream file(files.at(0), std::ios::binary);
        return ReadoutWithoutPcTime(
            {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()});
    };
    EXPECT_EQ(readoutText(replayedFolder), readoutText(recordedFolder));
}

// The replay is as strict a fake as the device: captured in turn, it shows
// every report of the capture replayed, byte for byte and in order, the
// device's leaving and coming back (a new Attach) included.
TEST_F(Replay, ACaptureOfAReplayHoldsTheReportsOfTheCaptureReplayed) {
    const fs::path fixtures = fs::path(TARVIK_SOURCE_DIR) / "tests" / "fixtures" / "replay";
    const fs::path replayed = fixtures / "update.pcapng";
    const fs::path captured = m_dir / "again.pcapng";

    const Result result = RunTool({"--replay", replayed.string(), "--capture", captured.string(),
                                   "--no-history", "update", (fixtures / "update.bup").string(),
                                   "--boot-password", "271828", "--magic", "4660"});

    EXPECT_EQ(result.status, 0) << result.err;
    const auto described = [](const std::vector<CCaptureEvent>& events) {
        std::vector<std::string> texts;
        for (const CCaptureEvent& event : events) {
            std::string text = std::to_string(static_cast<int>(event.kind)) + " " +
                               std::to_string(event.vendorId) + ":" +
                               std::to_string(event.productId);
            for (const std::uint8_t byte : event.data) {
                text += " " + std::to_string(byte);
            }
            texts.push_back(text);
        }
        return texts;
    };
    const std::vector<std::string> expected = described(CaptureEvents(replayed));
    EXPECT_EQ(described(CaptureEvents(captured)), expected);
    EXPECT_EQ(std::count_if(expected.begin(), expected.end(),
                            [](const std::string& text) { return text.rfind("0 ", 0) == 0; }),
              2)
        << "the device's restart into its boot loader is in the capture";
}

// The clock set is another than the one recorded: its request is refused
// with its number among all the requests of the capture, and both requests,
// and the command fails though the device took everything before it.
TEST_F(Replay, AChangedRequestIsRefusedNamingItsNumberAndBothRequests) {
    const RecordedAndReplayed runs = RecordThenReplay(
        "set-clock", {"set-clock", "2025-03-04 05:06:07"}, {"set-clock", "2025-03-04 05:06:08"});
    ASSERT_EQ(runs.recorded.status, 0) << runs.recorded.err;
    std::size_t number = 0;
    for (const CCaptureEvent& event : CaptureEvents(m_dir / "set-clock.pcapng")) {
        if (event.kind == CCaptureEvent::EKind::Output) {
            ++number;
            if (event.data.at(2) == static_cast<std::uint8_t>(EMessageId::TS)) {
                break;
            }
        }
    }
    const std::string refusal =
        "Replay: request " + std::to_string(number) +
        " differs from the recording: sent \"TS 03 6f 00 00 e9 07 03 04 "
        "01 05 06 08\", recorded \"TS 03 6f 00 00 e9 07 03 04 01 05 06 07\"";

    EXPECT_EQ(runs.replayed.status, 1);
    EXPECT_EQ(runs.replayed.err.rfind(refusal + "\n", 0), 0u) << runs.replayed.err;
    const nlohmann::json report = ParseJson(runs.replayed);
    EXPECT_EQ(report["messages"].at(0), refusal);
    EXPECT_EQ(report["ok"], false);
    EXPECT_EQ(report["loggedIn"], true) << "the login before it was as recorded";
}

}  // namespace
}  // namespace tarvik::cli
