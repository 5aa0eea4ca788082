/*
 * Writes a readout into a new file through CNewFile. Begin writes the header, each Take writes one
 * EventLine per record, and End syncs and closes. WriteLines keeps m_size at the byte count of
 * whole lines in the file, so a short write never leaves a partial line behind.
 */
#include "device/readout_file_sink.h"

#include <algorithm>

namespace tarvik {
namespace {

// The lines that begin `text` and lie wholly in its first `length` bytes.
std::size_t LineCount(const std::string& text, std::size_t length) {
    // Each EventLine ends in one LF, so the LFs among the kept bytes count the records kept.
    return static_cast<std::size_t>(
        std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(length), '\n'));
}

}  // namespace

ENewFile CReadoutFileSink::Create(const std::string& path, const CFileSystemCalls& calls) {
    m_size = 0;
    return m_file.Create(path, calls);
}

bool CReadoutFileSink::Begin(const CReadoutStart& start) {
    const std::string header = ReadoutHeaderText(start.header);
    return WriteLines(header) == header.size();
}

std::size_t CReadoutFileSink::Take(const std::vector<CEventRecord>& records) {
    std::string lines;
    for (const CEventRecord& record : records) {
        lines += EventLine(record);
    }
    return LineCount(lines, WriteLines(lines));
}

bool CReadoutFileSink::End(bool) {
    return !m_file.IsOpen() || m_file.SyncAndClose();
}

std::size_t CReadoutFileSink::WriteLines(const std::string& lines) {
    const std::size_t written = m_file.Write(lines);
    if (written == lines.size()) {
        m_size += written;
        return written;
    }
    // Example: three 30-byte lines with 70 bytes written. The last LF among them is at index 59,
    // so 60 bytes stay and the file is cut to m_size + 60; Take reports 2. Truncate's result is
    // not checked.
    const std::size_t lastLineEnd =
        written == 0 ? std::string::npos : lines.rfind('\n', written - 1);
    const std::size_t whole = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    if (whole != written) {
        m_file.Truncate(m_size + whole);
    }
    m_size += whole;
    return whole;
}

}  // namespace tarvik
