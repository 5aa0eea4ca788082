#pragma once

#include <string>

#include "device/new_file.h"

namespace tarvik::cli {

// What the technician is told of a file that is there already.
std::string FileExistsText(const std::string& path);

// Writes `text` as the file at `path`, whole or not at all: a failure on the
// way (a full disk) leaves no part of a file behind, and a file that was
// there before is as it was. Without `replace`, a file of that name is never
// overwritten. False with a text naming the file and why. `calls` make the
// file (PrivateFileCalls: for its owner only).
bool WriteWholeFile(const std::string& path, const std::string& text, bool replace,
                    std::string& error, const CFileSystemCalls& calls = SystemFileCalls());

// Whether a file may be made at `path` by WriteWholeFile: its folder takes
// new files, and none of that name is there unless `replace`. False with a
// text for the technician.
bool CheckFileMayBeMade(const std::string& path, bool replace, std::string& error);

}  // namespace tarvik::cli
