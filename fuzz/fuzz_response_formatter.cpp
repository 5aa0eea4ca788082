// Any 44 bytes as a received frame: the formatter must stay inside the frame and always
// produce a short, valid UTF-8 line, refusing exactly the ids outside the command table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "protocol/command_table.h"
#include "protocol/message_frame.h"
#include "protocol/response_formatter.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Strict UTF-8: no stray continuation bytes, no overlong forms, no surrogates, nothing above
// U+10FFFF, no truncated sequence.
bool IsValidUtf8(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos++]);
        std::size_t extra = 0;
        std::uint32_t value = 0;
        std::uint32_t minimum = 0;
        if (lead < 0x80) {
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, value = lead & 0x1Fu, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, value = lead & 0x0Fu, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, value = lead & 0x07u, minimum = 0x10000;
        } else {
            return false;
        }
        for (std::size_t i = 0; i < extra; ++i) {
            if (pos >= text.size()) {
                return false;
            }
            const auto next = static_cast<unsigned char>(text[pos++]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            value = value << 6 | (next & 0x3Fu);
        }
        if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // On the heap and exactly the frame's size, so that any read past it is caught.
    auto frame = std::make_unique<tarvik::CFrameBuffer>();
    std::memcpy(frame->data(), data, size < frame->size() ? size : frame->size());

    std::string text = "stale";
    const bool known = tarvik::FormatResponse(*frame, text);
    const tarvik::CommandEntry* command =
        tarvik::FindCommandById((*frame)[tarvik::kMessageIdOffset]);

    Require(known == (command != nullptr));
    Require(known || text.empty());
    Require(text.size() <= 255);
    Require(IsValidUtf8(text));
    if (known) {
        const std::string prefix = std::string(command->name) + ' ';
        Require(command->name == "EE" ? text == "ERROR"
                                      : text.compare(0, prefix.size(), prefix) == 0);
    }
    return 0;
}
