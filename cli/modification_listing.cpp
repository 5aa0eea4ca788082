#include "modification_listing.h"

#include <algorithm>
#include <sstream>

#include "modification/modification_file.h"

namespace tarvik::cli {
namespace {

std::size_t LineAt(const std::string& bytes, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(
                   bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

bool HoldsText(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0';
}

}  // namespace

CModificationListing ListModifications(const std::string& bytes) {
    CModificationListing listing;
    std::istringstream file(bytes);
    std::string line;
    std::size_t start = 0;
    for (;;) {
        file.clear();
        start = static_cast<std::size_t>(file.tellg());
        if (!ReadModificationLine(file, line)) {
            break;
        }
        listing.modifications.push_back({LineAt(bytes, start), line});
    }
    if (start >= bytes.size()) {
        return listing;  // the file simply ended
    }
    listing.endLine = LineAt(bytes, start);
    listing.endsAtZeroByte = bytes[start] == '\0';
    // Whatever follows the zero byte on its own line is not sent either.
    const std::size_t afterEnd = listing.endsAtZeroByte ? start : bytes.find('\n', start);
    if (afterEnd == std::string::npos) {
        return listing;
    }
    const auto text =
        std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(afterEnd), bytes.end(), HoldsText);
    if (text != bytes.end()) {
        listing.firstUnsentLine = LineAt(bytes, static_cast<std::size_t>(text - bytes.begin()));
    }
    return listing;
}

std::string ListEndReason(const CModificationListing& listing) {
    const std::string line = std::to_string(listing.endLine);
    if (listing.endsAtZeroByte) {
        return "line " + line +
               " starts with a zero byte, which ends the text of a line: the line counts as "
               "empty and ends the list";
    }
    return "the empty line " + line + " ends the list";
}

}  // namespace tarvik::cli
