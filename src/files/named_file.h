#pragma once

#include <cstdint>
#include <string>

namespace tarvik {

// Whether a file that the technician named may be read: only a regular file
// of at most maxBytes. A device node, a pipe or a huge file would never end
// or would fill the memory. `what` names the kind of file in the text, e.g.
// "modification file". False with a text naming the file.
bool CheckNamedFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
                    std::string& error);

// Reads the whole of a file that the technician named. Only a regular file
// of at most maxBytes is read: a device node, a pipe or a huge file would
// never end or would fill the memory. `what` names the kind of file in the
// texts, e.g. "modification file". False with a text naming the file.
bool ReadNamedFile(const std::string& path, const std::string& what, std::uintmax_t maxBytes,
                   std::string& contents, std::string& error);

// Whether users other than the owner may read the file. Always false on
// Windows, whose access lists the file's permission bits do not show.
bool OthersMayRead(const std::string& path);

// A size as the help states it: "4 KiB", "16 MiB".
std::string SizeText(std::uintmax_t bytes);

}  // namespace tarvik
