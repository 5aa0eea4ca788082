#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarvik::frontend {

// The largest file a secret is read from: a password takes one short line.
constexpr std::uintmax_t kMaxSecretFileBytes = 4 * 1024;

// The secret on the first line of the file at `path`; its line end (LF or
// CR LF) is not part of it. `what` names the file in the texts, e.g.
// "password file". False with a text naming the file when it is not a
// regular file of at most 4 KiB, is empty or cannot be read. A file that
// other users may read is still read, with a warning added, as ssh does.
bool ReadSecretFile(const std::string& path, const std::string& what, std::string& secret,
                    std::string& error, std::vector<std::string>& warnings);

}  // namespace tarvik::frontend
