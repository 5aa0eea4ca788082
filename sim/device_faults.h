#pragma once

#include <cstdint>
#include <vector>

namespace tarvik::sim {

// A fault the virtual device applies to the next request it receives.
enum class EFaultKind {
    DropAnswer,         // the request is carried out, the answer never comes
    AnswerLate,         // the answer comes delayMs after it would have
    AnswerWithId,       // the answer carries messageId instead of the request's id
    CorruptCheckByte,   // the answer's check byte is wrong
    SendGarbage,        // the garbage bytes come instead of the answer
    DeviceErrorReport,  // the request is refused with a UA error report
    Disconnect,         // the device leaves the bus instead of answering
};

struct CFault {
    static CFault DropAnswer();
    static CFault AnswerLate(std::uint32_t delayMs);
    static CFault AnswerWithId(std::uint8_t messageId);
    static CFault CorruptCheckByte();
    static CFault SendGarbage(std::vector<std::uint8_t> garbage);
    static CFault DeviceErrorReport(std::uint32_t errorNumber, std::uint32_t auxInfo);
    static CFault Disconnect();

    EFaultKind kind = EFaultKind::DropAnswer;
    std::uint32_t delayMs = 0;
    std::uint8_t messageId = 0;
    std::vector<std::uint8_t> garbage;
    std::uint32_t errorNumber = 0;
    std::uint32_t auxInfo = 0;
};

// Whether the device still carries out a request that the fault hits: a
// refused request and one lost with the device are not.
bool CarriesOutRequest(const CFault& fault);

// An answer on its way out: its bytes and when they are due.
struct CDelivery {
    std::vector<std::uint8_t> bytes;
    std::uint64_t dueMs = 0;
};

// Changes the answer as the fault says. False when nothing is to be sent.
// Detaching on Disconnect is the device model's business.
bool ApplyFault(const CFault& fault, CDelivery& delivery);

}  // namespace tarvik::sim
