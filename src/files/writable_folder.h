#pragma once

#include <string>

namespace tarvik {

// Whether new files can be made in `folder`: it exists, is a folder, and
// this user may write into it. False with a text that names the folder and
// says why; an empty folder is the current one.
bool CheckWritableFolder(const std::string& folder, std::string& error);

}  // namespace tarvik
