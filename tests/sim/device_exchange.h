#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interfaces/error_reporter.h"
#include "protocol/command_parser.h"
#include "protocol/message_frame.h"
#include "protocol/receive_parser.h"
#include "sim/virtual_wardpost.h"

// Talking to the virtual device the way the host does: command texts through
// the command parser, answers through the receive parser.
namespace tarvik::sim::test {

using Bytes = std::vector<std::uint8_t>;

class CCollectedErrors : public CErrorReporter {
public:
    void ShowError(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A frame built by hand, for requests the command parser would refuse.
inline Bytes Frame(std::uint8_t messageId, const Bytes& payload) {
    CFrameBuffer frame{};
    frame[kLengthOffset] = static_cast<std::uint8_t>(payload.size());
    frame[kMessageIdOffset] = messageId;
    std::copy(payload.begin(), payload.end(), frame.begin() + kPayloadOffset);
    const std::size_t size = CompleteFrame(frame).value();
    return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size));
}

// The frame the host sends for a command text.
inline Bytes CommandFrame(std::string_view text) {
    CFrameBuffer frame{};
    CCollectedErrors errors;
    EXPECT_TRUE(ParseCommand(text, frame, errors)) << text;
    const std::size_t size = CompleteFrame(frame).value_or(0);
    return Bytes(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(size));
}

inline void Send(CVirtualWardpost& device, const Bytes& frame) {
    device.HandleRequest(frame.data(), frame.size());
}

inline void Send(CVirtualWardpost& device, std::string_view text) {
    Send(device, CommandFrame(text));
}

struct CAnswer {
    std::uint8_t messageId = 0;
    Bytes payload;
};

// Every intact frame among the bytes, in order.
inline std::vector<CAnswer> ParseAnswers(const Bytes& bytes) {
    CReceiveParser parser;
    parser.ParseReceivedBytes(bytes.data(), bytes.size());
    std::vector<CAnswer> answers;
    while (auto message = parser.RemoveHead()) {
        const auto payload = message->m_frame.begin() + kPayloadOffset;
        answers.push_back({message->MessageId(), Bytes(payload, payload + message->Length())});
    }
    return answers;
}

// Sends the command and returns the one answer that is due at once; the due
// bytes must be exactly that frame.
inline CAnswer Exchange(CVirtualWardpost& device, std::string_view text) {
    Send(device, text);
    const Bytes bytes = device.TakeDueBytes();
    const std::vector<CAnswer> answers = ParseAnswers(bytes);
    if (answers.size() != 1) {
        ADD_FAILURE() << text << ": " << answers.size() << " answers in " << bytes.size()
                      << " bytes";
        return {};
    }
    EXPECT_EQ(bytes.size(), answers[0].payload.size() + kFrameOverhead) << text;
    return answers[0];
}

}  // namespace tarvik::sim::test
