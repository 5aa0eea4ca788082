#pragma once

#include <string>

namespace tarvik {

// Creates an empty file at `path` only if nothing of that name exists there,
// in one step, so that a file made is ours and no other file is overwritten.
// False when the name is taken or the file cannot be made.
bool CreateNewFile(const std::string& path);

}  // namespace tarvik
