#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "device/readout_file.h"
#include "protocol/event_record.h"

namespace tarvik {

// A readout text file read back: its header and its events in file order.
struct CReadoutFile {
    CReadoutHeader header;
    std::vector<CEventRecord> events;
};

// Where a text stops being a readout file, and what had to be there.
struct CReadoutFileProblem {
    std::size_t line = 0;  // from 1
    std::string expected;

    // "line 7: expected …"
    std::string Text() const;
};

// Reads the bytes of a readout file as ReadoutHeaderText and EventLine write
// it, CR LF or LF line ends, the last line end optional. Anything else is
// refused, with the first line that departs from the format.
std::optional<CReadoutFile> ReadReadoutFile(const std::string& bytes, CReadoutFileProblem& problem);

}  // namespace tarvik
