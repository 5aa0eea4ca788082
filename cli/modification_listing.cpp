#include "modification_listing.h"

#include <algorithm>
#include <sstream>

#include "modification/modification_file.h"

namespace tarvik::cli {
namespace {

// The line number of offsets asked for in ascending order: each asks only
// for the line ends since the one before, so a file is counted through once.
class CLineNumbers {
public:
    explicit CLineNumbers(const std::string& bytes) : m_bytes(bytes) {}

    std::size_t LineAt(std::size_t offset) {
        m_line += static_cast<std::size_t>(
            std::count(m_bytes.begin() + static_cast<std::ptrdiff_t>(m_counted),
                       m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
        m_counted = offset;
        return m_line;
    }

private:
    const std::string& m_bytes;
    std::size_t m_counted = 0;
    std::size_t m_line = 1;
};

bool HoldsText(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\0';
}

}  // namespace

CModificationListing ListModifications(const std::string& bytes) {
    CModificationListing listing;
    CLineNumbers lines(bytes);
    std::istringstream file(bytes);
    std::string line;
    std::size_t start = 0;
    for (;;) {
        file.clear();
        start = static_cast<std::size_t>(file.tellg());
        if (!ReadModificationLine(file, line)) {
            break;
        }
        listing.modifications.push_back({lines.LineAt(start), line});
    }
    if (start >= bytes.size()) {
        return listing;  // the file simply ended
    }
    listing.endLine = lines.LineAt(start);
    listing.endsAtZeroByte = bytes[start] == '\0';
    // Whatever follows the zero byte on its own line is not sent either.
    const std::size_t afterEnd = listing.endsAtZeroByte ? start : bytes.find('\n', start);
    if (afterEnd == std::string::npos) {
        return listing;
    }
    const auto text =
        std::find_if(bytes.begin() + static_cast<std::ptrdiff_t>(afterEnd), bytes.end(), HoldsText);
    if (text != bytes.end()) {
        listing.firstUnsentLine = lines.LineAt(static_cast<std::size_t>(text - bytes.begin()));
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
