#pragma once

#include <filesystem>
#include <random>
#include <string>

namespace tarvik::test {

// Makes a new, empty directory in the system's temporary directory whose name
// starts with `prefix`, and returns its path; empty when none could be made.
// Portable where mkdtemp is not: a name taken already is not used again.
inline std::string MakeTempDirectory(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    for (int attempt = 0; attempt < 100 && !error; ++attempt) {
        const std::filesystem::path path = base / (prefix + std::to_string(random() % 1000000000));
        if (std::filesystem::create_directory(path, error)) {
            return path.string();
        }
    }
    return {};
}

}  // namespace tarvik::test
