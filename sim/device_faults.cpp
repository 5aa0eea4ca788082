/*
 * Builds the faults the virtual device applies and works out how each one changes the answer it
 * would send. Each factory function sets the kind and only the fields that kind reads, so the
 * other fields keep their defaults. CarriesOutRequest tells whether the request still takes effect
 * on the device. ApplyFault then edits the CDelivery in place: it delays it, rewrites or replaces
 * its bytes, puts an unasked frame in front, or returns false so nothing is sent.
 */
#include "sim/device_faults.h"

#include <utility>

#include "protocol/boot_loader_answers.h"
#include "protocol/message_frame.h"
#include "protocol/message_id.h"
#include "sim/device_frames.h"

namespace tarvik::sim {

namespace {

// Starting from a default CFault leaves the delay, id, error fields and byte vectors at zero or
// empty for kinds that do not use them.
CFault MakeFault(EFaultKind kind) {
    CFault fault;
    fault.kind = kind;
    return fault;
}

}  // namespace

CFault CFault::DropAnswer() {
    return MakeFault(EFaultKind::DropAnswer);
}

CFault CFault::AnswerLate(std::uint32_t delayMs) {
    CFault fault = MakeFault(EFaultKind::AnswerLate);
    fault.delayMs = delayMs;
    return fault;
}

CFault CFault::AnswerWithId(std::uint8_t messageId) {
    CFault fault = MakeFault(EFaultKind::AnswerWithId);
    fault.messageId = messageId;
    return fault;
}

CFault CFault::CorruptCheckByte() {
    return MakeFault(EFaultKind::CorruptCheckByte);
}

CFault CFault::SendGarbage(std::vector<std::uint8_t> garbage) {
    CFault fault = MakeFault(EFaultKind::SendGarbage);
    fault.garbage = std::move(garbage);
    return fault;
}

CFault CFault::DeviceErrorReport(std::uint32_t errorNumber, std::uint32_t auxInfo) {
    CFault fault = MakeFault(EFaultKind::DeviceErrorReport);
    fault.errorNumber = errorNumber;
    fault.auxInfo = auxInfo;
    return fault;
}

CFault CFault::Disconnect() {
    return MakeFault(EFaultKind::Disconnect);
}

CFault CFault::LoseRequest() {
    return MakeFault(EFaultKind::LoseRequest);
}

CFault CFault::Replug(std::uint32_t delayMs) {
    CFault fault = MakeFault(EFaultKind::Replug);
    fault.delayMs = delayMs;
    return fault;
}

CFault CFault::SpontaneousFirst(std::uint8_t messageId, std::vector<std::uint8_t> payload) {
    CFault fault = MakeFault(EFaultKind::SpontaneousFirst);
    fault.messageId = messageId;
    fault.payload = std::move(payload);
    return fault;
}

CFault CFault::Forget() {
    return MakeFault(EFaultKind::Forget);
}

bool CarriesOutRequest(const CFault& fault) {
    // Four kinds stop the request taking effect. DropAnswer, AnswerLate, Replug and the kinds that
    // only alter the answer still let it take effect.
    return fault.kind != EFaultKind::DeviceErrorReport && fault.kind != EFaultKind::Disconnect &&
           fault.kind != EFaultKind::LoseRequest && fault.kind != EFaultKind::Forget;
}

bool ApplyFault(const CFault& fault, CDelivery& delivery) {
    // Every enumerator has a case; the final false covers only a kind value outside the
    // enumeration.
    switch (fault.kind) {
        case EFaultKind::DropAnswer:
        case EFaultKind::LoseRequest:
            return false;
        case EFaultKind::AnswerLate:
            delivery.dueMs += fault.delayMs;
            return true;
        case EFaultKind::Forget:
            // The answer is left untouched; not keeping the request is decided through
            // CarriesOutRequest.
            return true;
        case EFaultKind::AnswerWithId: {
            // A consistent frame with the other id, not a broken one.
            std::vector<std::uint8_t>& frame = delivery.bytes;
            const std::uint8_t requestId = frame[kMessageIdOffset];
            frame[kMessageIdOffset] = fault.messageId;
            // The check byte is the XOR of the bytes from the length through ETX. Swapping the id
            // means XOR-ing the old id out and the new one in. For example, a check byte of 0x35
            // with id 0x10 changed to 0x20 becomes 0x05.
            frame.back() = static_cast<std::uint8_t>(frame.back() ^ requestId ^ fault.messageId);
            return true;
        }
        case EFaultKind::CorruptCheckByte:
            // Flipping every bit guarantees the check byte differs from the correct one.
            delivery.bytes.back() = static_cast<std::uint8_t>(delivery.bytes.back() ^ 0xFFu);
            return true;
        case EFaultKind::SendGarbage:
            delivery.bytes = fault.garbage;
            return true;
        case EFaultKind::DeviceErrorReport: {
            // The whole answer is replaced by an error-report frame built from the fault's two
            // numbers.
            delivery.bytes = BuildFrame(IdByte(kDeviceErrorReport),
                                        WriteErrorReport({fault.errorNumber, fault.auxInfo}));
            return true;
        }
        case EFaultKind::SpontaneousFirst: {
            std::vector<std::uint8_t> bytes = BuildFrame(fault.messageId, fault.payload);
            // The unasked frame and the real answer travel in one delivery, unasked frame first,
            // with the same due time.
            bytes.insert(bytes.end(), delivery.bytes.begin(), delivery.bytes.end());
            delivery.bytes = std::move(bytes);
            return true;
        }
        case EFaultKind::Disconnect:
        case EFaultKind::Replug:
            return false;  // the device is gone: nothing comes
    }
    return false;
}

}  // namespace tarvik::sim
