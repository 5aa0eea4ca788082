/*
 * Reassembles device frames with a byte-at-a-time state machine that walks SOH, length, message
 * id, payload, ETX and check byte. The frame in progress lives in m_current and moves into the
 * queue only when its check byte equals the running XOR. A length over the limit, a missing ETX or
 * a wrong check drops it and returns to waiting for SOH. RemoveHead hands queued frames out oldest
 * first.
 */
#include "protocol/receive_parser.h"

namespace tarvik {

bool CReceiveParser::ParseReceivedBytes(const std::uint8_t* bytes, std::size_t count) {
    bool completed = false;
    for (std::size_t i = 0; i < count; ++i) {
        // The loop uses |= instead of returning early, so the bytes after a frame that completes
        // mid-buffer are still parsed, possibly into further frames.
        completed |= ParseByte(bytes[i]);
    }
    return completed;
}

std::unique_ptr<CTstMsg> CReceiveParser::RemoveHead() {
    if (m_queue.empty()) {
        return nullptr;
    }
    std::unique_ptr<CTstMsg> head = std::move(m_queue.front());
    m_queue.pop_front();
    return head;
}

void CReceiveParser::ClearReceiveQueue() {
    m_queue.clear();
    DropPartialFrame();
}

void CReceiveParser::DropPartialFrame() {
    m_current.reset();
    m_state = EState::WaitSoh;
}

bool CReceiveParser::ParseByte(std::uint8_t byte) {
    // A byte that makes the parser give up a frame is consumed, never re-read as SOH.
    switch (m_state) {
        case EState::WaitSoh:
            if (byte == kSoh) {
                m_current = std::make_unique<CTstMsg>();
                m_current->m_frame[0] = kSoh;
                m_state = EState::Length;
            }
            return false;
        case EState::Length:
            // Refusing lengths above kMaxPayload here keeps the payload, ETX and check writes
            // below inside the frame buffer.
            if (byte > kMaxPayload) {
                DropPartialFrame();
                return false;
            }
            m_current->m_frame[kLengthOffset] = byte;
            // The check starts at the length byte, because SOH is not part of the XOR.
            m_runningCheck = byte;
            m_state = EState::MessageId;
            return false;
        case EState::MessageId:
            m_current->m_frame[kMessageIdOffset] = byte;
            m_runningCheck ^= byte;
            m_payloadCount = 0;
            // A zero-length frame goes straight to ETX, because Payload only leaves once its
            // count, just incremented, equals the length, which can never be 0.
            m_state = m_current->Length() > 0 ? EState::Payload : EState::Etx;
            return false;
        case EState::Payload:
            m_current->m_frame[kPayloadOffset + m_payloadCount] = byte;
            m_runningCheck ^= byte;
            if (++m_payloadCount == m_current->Length()) {
                m_state = EState::Etx;
            }
            return false;
        case EState::Etx:
            if (byte != kEtx) {
                DropPartialFrame();
                return false;
            }
            m_current->m_frame[kPayloadOffset + m_current->Length()] = kEtx;
            m_runningCheck ^= kEtx;
            m_state = EState::Check;
            return false;
        case EState::Check:
            if (byte != m_runningCheck) {
                DropPartialFrame();
                return false;
            }
            m_current->m_frame[kPayloadOffset + m_current->Length() + 1] = byte;
            m_queue.push_back(std::move(m_current));
            m_state = EState::WaitSoh;
            return true;
    }
    return false;
}

}  // namespace tarvik
