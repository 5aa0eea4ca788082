#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace tarvik::test {

// Writes the bytes into a file of the test's temporary directory and returns
// its path; the name is made unique per test.
inline std::string WriteTempFile(const std::string& name, const std::string& bytes) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
    for (char& c : unique) {
        if (c == '/') {
            c = '_';  // parameterised test names
        }
    }
    const std::string path = testing::TempDir() + unique;
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(file.good()) << path;
    return path;
}

}  // namespace tarvik::test
