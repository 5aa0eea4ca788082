/*
 * Checks that files can be made in a folder: its status must show a directory, then the system's
 * access check must allow writing. The first failure becomes the reason, shown under the folder's
 * absolute path.
 */
#include "files/writable_folder.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "files/file_error_lines.h"

namespace tarvik {
namespace {

namespace fs = std::filesystem;

// Whether this user may make files in the folder, as the system decides.
std::error_code WriteAccess(const std::string& folder) {
#ifdef _WIN32
    // 2 is the write mode that _access takes.
    constexpr int kWrite = 2;
    const bool allowed = _access(folder.c_str(), kWrite) == 0;
#else
    // Making a file in a folder needs search permission on it as well as write.
    const bool allowed = access(folder.c_str(), W_OK | X_OK) == 0;
#endif
    return allowed ? std::error_code() : std::error_code(errno, std::generic_category());
}

}  // namespace

bool CheckWritableFolder(const std::string& folder, std::string& error) {
    // An empty folder is checked as "." while the text still shows it as an absolute path.
    const std::string path = folder.empty() ? std::string(".") : folder;
    std::error_code failure;
    const fs::file_status status = fs::status(path, failure);
    if (!failure && !fs::is_directory(status)) {
        failure = std::make_error_code(std::errc::not_a_directory);
    }
    if (!failure) {
        failure = WriteAccess(path);
    }
    if (failure) {
        error = "Can not make files in the folder" + FolderLine(AbsoluteFolder(folder)) +
                ReasonLine(failure);
        return false;
    }
    return true;
}

}  // namespace tarvik
