// --capture on tarvik-cli itself: the capture of a session on the virtual
// Wardpost holds exactly the frames the session sent.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "capture_file_events.h"
#include "cli_runner.h"
#include "interfaces/error_reporter.h"
#include "protocol/command_parser.h"
#include "protocol/message_frame.h"

namespace tarvik::cli {
namespace {

using capture::CCaptureEvent;
using EKind = CCaptureEvent::EKind;
using Bytes = std::vector<std::uint8_t>;

// The IDs the simulated device reports; kWardpost prints them as the capture summary does.
constexpr int kVendorId = 0x1209;
constexpr int kProductId = 2;

class CFailOnError : public CErrorReporter {
public:
    // Any parse error becomes a test failure, so a trace line that does not parse cannot go
    // unnoticed.
    void ShowError(const std::string& text) override { ADD_FAILURE() << text; }
};

// The 64 data bytes of the output report that carries the command the
// session traced as "Send: TEXT".
Bytes ReportOf(const std::string& text) {
    CFrameBuffer frame{};
    CFailOnError errors;
    EXPECT_TRUE(ParseCommand(text, frame, errors)) << text;
    // If the frame cannot be completed, the size is 0 and the report ends up all zeros, which
    // cannot match a real output.
    const std::size_t size = CompleteFrame(frame).value_or(0);
    Bytes data(frame.begin(), frame.begin() + static_cast<long>(size));
    // Zero padding to 64 bytes matches how the capture stores the data of an output report.
    data.resize(64, 0);
    return data;
}

// The output reports the session's trace says it sent, in order.
std::vector<Bytes> TracedReports(const std::string& trace) {
    std::vector<Bytes> reports;
    std::istringstream lines(trace);
    const std::string send = "Send: ";
    for (std::string line; std::getline(lines, line);) {
        // rfind at position 0 only tests the prefix, so only lines that begin with "Send: " count.
        if (line.rfind(send, 0) == 0) {
            reports.push_back(ReportOf(line.substr(send.size())));
        }
    }
    return reports;
}

struct CaptureSummary {
    std::vector<Bytes> outputs;
    std::vector<std::string> attaches;  // "vendor:product" each
    // Each output report comes after at least one attach.
    bool outputsAfterAttach = true;
};

CaptureSummary Summarize(const std::vector<CCaptureEvent>& events) {
    CaptureSummary summary;
    for (const CCaptureEvent& event : events) {
        if (event.kind == EKind::Attach) {
            summary.attaches.push_back(std::to_string(event.vendorId) + ":" +
                                       std::to_string(event.productId));
        } else if (event.kind == EKind::Output) {
            summary.outputs.push_back(event.data);
            // Once an output comes before any attach, this stays false for the rest of the events.
            summary.outputsAfterAttach = summary.outputsAfterAttach && !summary.attaches.empty();
        }
    }
    return summary;
}

const std::string kWardpost = std::to_string(kVendorId) + ":" + std::to_string(kProductId);

using CaptureOption = CliTest;

TEST_F(CaptureOption, HoldsExactlyTheFramesTheSessionSentAfterTheDevice) {
    const fs::path capture = m_dir / "info.pcapng";
    // --verbose puts the Send lines that TracedReports parses into the stderr trace.
    const Result result =
        RunTool({"--simulate", "--verbose", "--capture", capture.string(), "info"});
    ASSERT_EQ(result.status, 0) << result.err;

    const CaptureSummary summary = Summarize(CaptureEvents(capture));
    const std::vector<Bytes> sent = TracedReports(result.err);
    // More than five sends makes sure that an empty trace and an empty capture cannot pass as
    // equal.
    ASSERT_GT(sent.size(), 5u);
    EXPECT_EQ(summary.outputs, sent);
    EXPECT_EQ(summary.attaches, std::vector<std::string>{kWardpost});
    EXPECT_TRUE(summary.outputsAfterAttach);
}

TEST_F(CaptureOption, ADeviceThatComesBackIsShownAgain) {
    const fs::path capture = m_dir / "replug.pcapng";
    // The profile asks for a replug tied to BS, so the capture must show a second attach with the
    // same IDs, while the outputs must still match the trace exactly.
    const Result result =
        RunTool({Profile(R"({"faults": [{"on": "BS", "fault": "replug", "ms": 100}]})"),
                 "--verbose", "--capture", capture.string(), "info"});

    const CaptureSummary summary = Summarize(CaptureEvents(capture));
    EXPECT_EQ(summary.attaches, (std::vector<std::string>{kWardpost, kWardpost})) << result.err;
    EXPECT_EQ(summary.outputs, TracedReports(result.err));
}

TEST_F(CaptureOption, AnExistingFileIsRefusedBeforeAnythingIsSent) {
    const fs::path capture = m_dir / "taken.pcapng";
    std::ofstream(capture) << "an earlier capture";
    const Result result = RunTool({"--simulate", "--capture", capture.string(), "info"});

    // Status 2, the single error line and an empty stdout show that the run stopped before any
    // session began.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "Capture file " + capture.string() + " exists already; it is not overwritten.\n");
    EXPECT_EQ(result.out, "");
    std::ifstream kept(capture);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "an earlier capture");
}

}  // namespace
}  // namespace tarvik::cli
