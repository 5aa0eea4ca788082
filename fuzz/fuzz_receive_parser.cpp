// Feeds arbitrary bytes, cut into arbitrary pieces, through the receive parser
// and checks that every queued message is an intact frame.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "protocol/receive_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvik::CReceiveParser parser;
    std::size_t pos = 0;
    while (pos < size) {
        // The first byte of each piece says how many bytes follow in it.
        const std::size_t piece = std::min<std::size_t>(data[pos] % 64, size - pos - 1);
        parser.ParseReceivedBytes(data + pos + 1, piece);
        pos += piece + 1;
    }
    while (auto message = parser.RemoveHead()) {
        const auto& frame = message->m_frame;
        const std::size_t length = message->Length();
        if (frame[0] != tarvik::kSoh || length > tarvik::kMaxPayload ||
            frame[tarvik::kPayloadOffset + length] != tarvik::kEtx) {
            std::abort();
        }
        std::uint8_t check = 0;
        for (std::size_t i = tarvik::kLengthOffset; i <= tarvik::kPayloadOffset + length; ++i) {
            check ^= frame[i];
        }
        if (check != frame[tarvik::kPayloadOffset + length + 1]) {
            std::abort();
        }
    }
    return 0;
}
