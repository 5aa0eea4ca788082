#pragma once

#include <string>
#include <system_error>

namespace tarvik {

// A file error's own text stays as it is; these lines go under it, each on a
// line of its own, so that the technician sees where and why.

// A folder as an absolute path; an empty one is the current folder.
std::string AbsoluteFolder(const std::string& folder);

// The folder a file is in, or was to be made in, as an absolute path; the
// current folder for a bare file name.
std::string FolderOf(const std::string& filePath);

// "\nFolder: FOLDER"
std::string FolderLine(const std::string& folder);

// "\nReason: " with the system's text for the error; empty when the system
// gave no error.
std::string ReasonLine(const std::error_code& reason);

}  // namespace tarvik
