// Arbitrary bytes as a readout text file, as the history's import reads one.
// Whatever the reader takes, written again, must be the same file with its
// line ends made CR LF: the reader takes exactly what the tool writes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "device/readout_file.h"
#include "device/readout_file_reader.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The bytes with every line end CR LF, the last line ended too.
std::string WithCrLf(const std::string& bytes) {
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            continue;
        }
        text += bytes[i] == '\n' ? std::string("\r\n") : std::string(1, bytes[i]);
    }
    if (!bytes.empty() && bytes.back() != '\n') {
        text += "\r\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tarvik::CReadoutFileProblem problem;
    const auto file = tarvik::ReadReadoutFile(bytes, problem);
    if (!file) {
        Require(problem.line >= 1 && !problem.expected.empty());
        return 0;
    }
    std::string written = tarvik::ReadoutHeaderText(file->header);
    for (const tarvik::CEventRecord& event : file->events) {
        written += tarvik::EventLine(event);
    }
    Require(written == WithCrLf(bytes));
    return 0;
}
