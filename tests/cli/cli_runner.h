#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli_app.h"

namespace tarvik::cli {

namespace fs = std::filesystem;

struct Result {
    int status;
    std::string out;
    std::string err;
};

inline Result RunTool(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    const int status = RunCli(args, out, err);
    return {status, out.str(), err.str()};
}

inline nlohmann::json ParseJson(const Result& result) {
    return nlohmann::json::parse(result.out);
}

// A scratch folder for profiles and readout files, removed afterwards.
class CliTest : public testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() /
                ("tarvik-cli-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                 "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    std::string Profile(const std::string& json) {
        const fs::path path = m_dir / "profile.json";
        std::ofstream(path) << json;
        return "--simulate=" + path.string();
    }

    fs::path m_dir;
};

}  // namespace tarvik::cli
