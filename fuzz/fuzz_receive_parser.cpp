// Feeds arbitrary bytes, cut into arbitrary pieces, through the receive parser
// and checks that every queued message is an intact frame, and that the
// messages are the same as when the bytes arrive in one piece: a frame may be
// spread over any number of reports and ring reads.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "protocol/receive_parser.h"

namespace {

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

void RequireIntact(const tarvik::CTstMsg& message) {
    const auto& frame = message.m_frame;
    const std::size_t length = message.Length();
    Require(frame[0] == tarvik::kSoh && length <= tarvik::kMaxPayload &&
            frame[tarvik::kPayloadOffset + length] == tarvik::kEtx);
    std::uint8_t check = 0;
    for (std::size_t i = tarvik::kLengthOffset; i <= tarvik::kPayloadOffset + length; ++i) {
        check ^= frame[i];
    }
    Require(check == frame[tarvik::kPayloadOffset + length + 1]);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvik::CReceiveParser pieces;
    std::vector<std::uint8_t> stream;
    std::size_t pos = 0;
    while (pos < size) {
        // The first byte of each piece says how many bytes follow in it.
        const std::size_t piece = std::min<std::size_t>(data[pos] % 64, size - pos - 1);
        pieces.ParseReceivedBytes(data + pos + 1, piece);
        stream.insert(stream.end(), data + pos + 1, data + pos + 1 + piece);
        pos += piece + 1;
    }
    tarvik::CReceiveParser whole;
    whole.ParseReceivedBytes(stream.data(), stream.size());

    Require(pieces.QueuedCount() == whole.QueuedCount());
    while (auto message = pieces.RemoveHead()) {
        RequireIntact(*message);
        const auto same = whole.RemoveHead();
        const std::size_t frameSize = message->Length() + tarvik::kFrameOverhead;
        Require(std::equal(message->m_frame.begin(), message->m_frame.begin() + frameSize,
                           same->m_frame.begin()));
    }
    return 0;
}
