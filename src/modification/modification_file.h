#pragma once

#include <cstddef>
#include <istream>
#include <string>

namespace tarvik {

// The most bytes read as one modification, line end included.
constexpr std::size_t kMaxModificationBytes = 255;

// Reads the next modification of a modification file opened in binary mode:
// at most 255 bytes, up to and including the next LF, so a longer line is
// read in pieces. A zero byte ends the modification's text; the rest of the
// piece is skipped. False, with an empty line, at the end of the list: the
// end of the file, or a piece that is empty or starts with CR or LF.
bool ReadModificationLine(std::istream& file, std::string& line);

}  // namespace tarvik
