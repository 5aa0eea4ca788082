/*
 * Helpers that run the command line in-process. RunTool hands the arguments to RunCli with two
 * string streams and returns the exit status and both outputs, and ParseJson reads standard output
 * as a single JSON document. CEnvironment sets a variable for its own lifetime. CliTest gives each
 * test a scratch folder named after the run's random seed and the test name, and Profile writes a
 * device profile there and returns the matching --simulate option.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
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

// Sets an environment variable for one test and restores it afterwards.
class CEnvironment {
public:
    CEnvironment(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        setenv(name, value, 1);
    }
    ~CEnvironment() {
        if (m_old) {
            setenv(m_name, m_old->c_str(), 1);
        } else {
            unsetenv(m_name);
        }
    }

private:
    const char* m_name;
    // Empty when the variable was unset, so the destructor removes it instead of restoring a
    // value.
    std::optional<std::string> m_old;
};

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
        // Every call writes the same file, so a later call replaces the profile an earlier one
        // returned.
        std::ofstream(path) << json;
        return "--simulate=" + path.string();
    }

    fs::path m_dir;
};

}  // namespace tarvik::cli
