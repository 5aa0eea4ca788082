#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/usb_capture.h"

namespace tarvik::cli {

// The events of a capture file a run wrote; a file that is no capture fails
// the test.
inline std::vector<capture::CCaptureEvent> CaptureEvents(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::vector<capture::CCaptureEvent> events;
    std::string error;
    EXPECT_TRUE(capture::ReadCapture(bytes, events, error)) << error;
    return events;
}

}  // namespace tarvik::cli
