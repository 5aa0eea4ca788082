#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "device/event_sink.h"
#include "device/new_file.h"

namespace tarvik {

// The readout text file as a sink: the header when the readout begins, then
// a line per record. It holds whole lines only: when the file system takes
// part of them (a full disk), the file is cut back to the end of the last
// whole line.
class CReadoutFileSink : public CEventSink {
public:
    // Makes a new, empty file at `path`, never over an existing one.
    ENewFile Create(const std::string& path, const CFileSystemCalls& calls);
    bool IsOpen() const { return m_file.IsOpen(); }
    // The bytes in the file.
    std::uint64_t Size() const { return m_size; }
    // Why making or writing the file failed, as the system said.
    const std::error_code& Error() const { return m_file.Error(); }

    // Writes the header; false unless all of it is in the file.
    bool Begin(const CReadoutStart& start) override;
    // Writes a line per record: the records kept are those whose lines are
    // in the file.
    std::size_t Take(const std::vector<CEventRecord>& records) override;
    // Has every line on the storage device and closes the file, however the
    // readout ended; true when there was nothing left to close.
    bool End(bool complete) override;

private:
    // Writes whole lines and says how many of their bytes the file keeps:
    // all of them, or those of the lines that were written whole.
    std::size_t WriteLines(const std::string& lines);

    CNewFile m_file;
    std::uint64_t m_size = 0;
};

}  // namespace tarvik
