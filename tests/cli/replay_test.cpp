// --replay: a device answering as the one in a capture did, strictly in the
// recorded order, through the whole command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "cli_runner.h"

namespace tarvik::cli {
namespace {

using capture::CCaptureWriter;

class Replay : public CliTest {
protected:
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

}  // namespace
}  // namespace tarvik::cli
