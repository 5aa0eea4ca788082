#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/local_time_of.h"
#include "support/temp_directory.h"
#include "support/virtual_bench.h"

namespace tarvik::test {

// A fresh directory for readout files, removed with all it holds at the end.
class CReadoutDirectory {
public:
    CReadoutDirectory() {
        m_path = MakeTempDirectory("tarvik-");
        if (m_path.empty()) {
            ADD_FAILURE() << "no temporary directory";
        }
    }
    ~CReadoutDirectory() {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    CReadoutDirectory(const CReadoutDirectory&) = delete;
    CReadoutDirectory& operator=(const CReadoutDirectory&) = delete;

    const std::string& Path() const { return m_path; }
    // As the program spells it, with the system's own separator.
    std::string PathOf(const std::string& name) const {
        return (std::filesystem::path(m_path) / name).string();
    }

    // The names of the files in it, sorted.
    std::vector<std::string> FileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The file's bytes as they are on disk.
    std::string Read(const std::string& name) const {
        std::ifstream file(PathOf(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

private:
    std::string m_path;
};

// The readout file name of the default device at the bench's local time.
inline const std::string kReadoutFileName = "WD004711_20240131_154502.txt";

// Sets the bench's local time to 15:45:02 on 31 January 2024, has readout
// files go to the directory, and logs in.
inline void LogInForReadout(CVirtualBench& bench, const CReadoutDirectory& directory) {
    bench.host.localTime = LocalTimeOf(2024, 1, 31, 15, 45, 2);
    bench.session.Readout().m_readoutDirectory = directory.Path();
    bench.Run(20);
    bench.session.Login();
    bench.Run(1000);
    ASSERT_TRUE(bench.session.Fields().m_loggedIn);
    ASSERT_TRUE(bench.host.messages.empty());
}

// Runs the engine until the running sequence ends.
inline void RunUntilIdle(CVirtualBench& bench) {
    for (int tick = 0; tick < 100000 && !bench.Idle(); ++tick) {
        bench.Run(20);
    }
    ASSERT_TRUE(bench.Idle());
}

}  // namespace tarvik::test
