#include "console_host.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>

namespace tarvik::cli {
namespace {

TEST(ConsoleHost, TraceStartsALineOfItsOwnAfterTheProgressBar) {
    std::ostringstream err;
    CConsoleHost host(err, ConsoleAnswers{}, true, true);
    host.ShowProgressWindow(EProgressWindow::Readout);
    host.SetProgress(EProgressWindow::Readout, 50);
    host.Trace("ReadLoop: read gave 65 bytes\n");
    EXPECT_EQ(err.str(), "\r[" + std::string(20, '#') + std::string(20, ' ') +
                             "] 50 %\nReadLoop: read gave 65 bytes\n");
}

// The words go beside the bar; a shorter line is drawn over a longer one
// without leaving its end behind. Off a terminal nothing is drawn.
TEST(ConsoleHost, ProgressLineSaysWhatTheTransferIsDoing) {
    const std::string empty = "[" + std::string(40, ' ') + "] 0 %";
    const std::string half = "[" + std::string(20, '#') + std::string(20, ' ') + "] 50 %";
    const std::string words = "Reading events: 10 of 20";
    for (const bool terminal : {true, false}) {
        std::ostringstream err;
        CConsoleHost host(err, ConsoleAnswers{}, false, terminal);
        host.ShowProgressWindow(EProgressWindow::Readout);
        host.SetProgressText(EProgressWindow::Readout, words);
        host.SetProgress(EProgressWindow::Readout, 50);
        host.SetProgressText(EProgressWindow::Readout, "");
        host.CloseProgressWindow(EProgressWindow::Readout);
        EXPECT_EQ(err.str(), terminal ? "\r" + empty + "  " + words + "\r" + half + "  " + words +
                                            "\r" + half + std::string(2 + words.size(), ' ') + "\n"
                                      : "");
    }
}

// With --verbose the receive thread traces every report it reads while the
// main thread shows messages and moves the progress bar: each line stays
// whole, and a trace never lands on the progress bar's line.
TEST(ConsoleHost, ReceiveThreadTracesAndMessagesKeepTheirLines) {
    std::ostringstream err;
    CConsoleHost host(err, ConsoleAnswers{}, true, true);
    constexpr int kLines = 2000;
    const std::string trace = "ReadLoop: read gave 65 bytes";
    std::thread receiver([&] {
        for (int i = 0; i < kLines; ++i) {
            host.Trace(trace + "\n");
        }
    });
    host.ShowProgressWindow(EProgressWindow::Readout);
    for (int i = 0; i < kLines; ++i) {
        host.SetProgress(EProgressWindow::Readout, i % 101);
        if (i % 10 == 0) {
            host.ShowMessage("Message");
        }
    }
    host.CloseProgressWindow(EProgressWindow::Readout);
    receiver.join();

    std::istringstream lines(err.str());
    int traces = 0;
    int messages = 0;
    for (std::string line; std::getline(lines, line);) {
        // A progress bar line is redrawn in place: what follows its last \r,
        // without the blanks that cover the end of a longer line before it.
        std::string shown =
            line.substr(line.rfind('\r') == std::string::npos ? 0 : line.rfind('\r') + 1);
        shown.erase(shown.find_last_not_of(' ') + 1);
        if (shown == trace) {
            ++traces;
        } else if (shown == "Message") {
            ++messages;
        } else {
            ASSERT_EQ(shown.rfind('[', 0), 0u) << line;
            ASSERT_EQ(shown.back(), '%') << line;
        }
    }
    EXPECT_EQ(traces, kLines);
    EXPECT_EQ(messages, kLines / 10);
}

}  // namespace
}  // namespace tarvik::cli
