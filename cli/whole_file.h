#pragma once

#include <string>

namespace tarvik::cli {

// What the technician is told of a file that is there already.
std::string FileExistsText(const std::string& path);

// Writes `text` as the file at `path`, whole or not at all: a failure on the
// way (a full disk) leaves no part of a file behind, and a file that was
// there before is as it was. Without `replace`, a file of that name is never
// overwritten. False with a text naming the file and why.
bool WriteWholeFile(const std::string& path, const std::string& text, bool replace,
                    std::string& error);

}  // namespace tarvik::cli
