// Arbitrary bytes as a modification file, read to the end of its list. Every
// modification must be a non-empty piece of the file of at most 255 bytes
// that does not start with a line end, holds no zero byte and has an LF at
// most as its last byte; the pieces, in order, must come from the file. Each
// then goes the whole way a modification goes: through the command parser
// into the frame buffer, completed, and must come out of the receive parser
// on the device's side as the same one frame.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "modification/modification_file.h"
#include "protocol/command_parser.h"
#include "protocol/receive_parser.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

class CSilentReporter : public tarvik::CErrorReporter {
public:
    void ShowError(const std::string& text) override { Require(!text.empty()); }
};

// The line as the session sends it: parsed into a buffer that still holds the
// last frame, completed with start, end and check bytes.
void RequireSendsOneFrame(const std::string& line, tarvik::CFrameBuffer& frame) {
    CSilentReporter errors;
    if (!tarvik::ParseCommand(line, frame, errors)) {
        return;
    }
    const auto size = tarvik::CompleteFrame(frame);
    Require(size.has_value());
    tarvik::CReceiveParser receiver;
    receiver.ParseReceivedBytes(frame.data(), *size);
    Require(receiver.QueuedCount() == 1);
    const auto message = receiver.RemoveHead();
    Require(message->MessageId() == frame[tarvik::kMessageIdOffset]);
    Require(message->Length() + tarvik::kFrameOverhead == *size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream file(bytes);
    std::string line;
    std::size_t position = 0;  // where the next piece starts in the file
    tarvik::CFrameBuffer frame;
    frame.fill(0xA5);
    while (tarvik::ReadModificationLine(file, line)) {
        Require(!line.empty() && line.size() <= tarvik::kMaxModificationBytes);
        Require(line[0] != '\r' && line[0] != '\n');
        Require(line.find('\0') == std::string::npos);
        const std::size_t lineFeed = line.find('\n');
        Require(lineFeed == std::string::npos || lineFeed == line.size() - 1);
        // The text is the start of the piece; a zero byte may have cut the rest.
        Require(bytes.compare(position, line.size(), line) == 0);
        RequireSendsOneFrame(line, frame);
        const auto next = file.tellg();
        position = next == std::istringstream::pos_type(-1) ? size : static_cast<std::size_t>(next);
        Require(position <= size);
    }
    Require(line.empty());
    return 0;
}
