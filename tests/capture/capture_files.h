#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "capture/usb_capture.h"
#include "support/temp_directory.h"

namespace tarvik::test {

// A folder of its own for the capture files a test writes, removed after it.
class CaptureFolder {
public:
    CaptureFolder() : m_path(MakeTempDirectory("tarvik-capture-")) {}
    ~CaptureFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The events of a capture file, failing the test when it cannot be read.
inline std::vector<capture::CCaptureEvent> ReadEvents(const std::string& path) {
    std::vector<capture::CCaptureEvent> events;
    std::string error;
    EXPECT_TRUE(capture::ReadCapture(ReadBytes(path), events, error)) << error;
    return events;
}

}  // namespace tarvik::test
