#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarvik::cli {

// One modification of a file and the line it starts on, counting from 1.
struct CModificationLine {
    std::size_t lineNumber;
    std::string text;
};

// The modifications a file holds, read exactly as the device will be sent
// them, with where the list ends.
struct CModificationListing {
    std::vector<CModificationLine> modifications;
    // The first line after the list's end that still holds text: the device
    // never sees it. 0 when nothing follows the end.
    std::size_t firstUnsentLine = 0;
    std::size_t endLine = 0;  // the line that ended the list, when one did
    // The line that ended the list starts with a zero byte: its text ends
    // before it begins, so it counts as empty.
    bool endsAtZeroByte = false;
};

CModificationListing ListModifications(const std::string& bytes);

// Why the list ended at its end line, in words: "the empty line 4 ends the list".
std::string ListEndReason(const CModificationListing& listing);

}  // namespace tarvik::cli
