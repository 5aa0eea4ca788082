#pragma once

#include <string>
#include <vector>

namespace tarvik {

// What the header of an update image file says, a line each, for the
// technician to look at before the device is touched: hardware version,
// start address, size, the checksum as stored and as the image bytes give
// it, and the magic number. `fileBytes` is the whole file.
std::vector<std::string> DescribeUpdateImage(const std::string& fileBytes);

}  // namespace tarvik
