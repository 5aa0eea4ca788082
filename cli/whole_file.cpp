#include "whole_file.h"

#include <filesystem>
#include <system_error>

#include "device/new_file.h"
#include "files/file_error_lines.h"
#include "files/writable_folder.h"

namespace tarvik::cli {
namespace {

namespace fs = std::filesystem;

// Makes the file at `path`, which must not exist, with all of `text` on the
// storage device; removes what it made when that fails.
bool WriteNewFile(const std::string& path, const std::string& text, const CFileSystemCalls& calls,
                  std::error_code& reason) {
    CNewFile file;
    if (file.Create(path, calls) != ENewFile::Created) {
        reason = file.Error();
        return false;
    }
    const bool whole = file.Write(text) == text.size();
    if (file.SyncAndClose() && whole) {
        return true;
    }
    reason = file.Error();
    std::error_code ignored;
    fs::remove(path, ignored);
    return false;
}

}  // namespace

std::string FileExistsText(const std::string& path) {
    return path + " exists: give --force to replace it";
}

bool WriteWholeFile(const std::string& path, const std::string& text, bool replace,
                    std::string& error, const CFileSystemCalls& calls) {
    std::error_code reason;
    if (!replace) {
        if (WriteNewFile(path, text, calls, reason)) {
            return true;
        }
        error = reason == std::errc::file_exists
                    ? FileExistsText(path)
                    : "Unable to write " + path + FolderLine(FolderOf(path)) + ReasonLine(reason);
        return false;
    }
    // Made beside it, so that the rename replaces the old file in one step
    // on the same file system.
    const std::string made = path + ".tarvik-new";
    if (!WriteNewFile(made, text, calls, reason)) {
        error = "Unable to write " + made + FolderLine(FolderOf(made)) + ReasonLine(reason);
        return false;
    }
    fs::rename(made, path, reason);
    if (reason) {
        std::error_code ignored;
        fs::remove(made, ignored);
        error = "Unable to replace " + path + FolderLine(FolderOf(path)) + ReasonLine(reason);
        return false;
    }
    return true;
}

bool CheckFileMayBeMade(const std::string& path, bool replace, std::string& error) {
    std::error_code ignored;
    if (!replace && fs::symlink_status(path, ignored).type() != fs::file_type::not_found) {
        error = FileExistsText(path);
        return false;
    }
    return CheckWritableFolder(FolderOf(path), error);
}

}  // namespace tarvik::cli
