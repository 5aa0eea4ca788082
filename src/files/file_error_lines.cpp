#include "files/file_error_lines.h"

#include <filesystem>

namespace tarvik {

namespace fs = std::filesystem;

std::string AbsoluteFolder(const std::string& folder) {
    const fs::path given = folder.empty() ? fs::path(".") : fs::path(folder);
    std::error_code failure;
    fs::path absolute = fs::absolute(given, failure).lexically_normal();
    if (failure) {
        // Without a current folder to resolve against, the path as it is.
        return given.string();
    }
    // "/data/" and "/data/." are the folder /data.
    if (!absolute.has_filename() && absolute.has_relative_path()) {
        absolute = absolute.parent_path();
    }
    return absolute.string();
}

std::string FolderOf(const std::string& filePath) {
    return AbsoluteFolder(fs::path(filePath).parent_path().string());
}

std::string FolderLine(const std::string& folder) {
    return "\nFolder: " + folder;
}

std::string ReasonLine(const std::error_code& reason) {
    return reason ? "\nReason: " + reason.message() : std::string();
}

}  // namespace tarvik
