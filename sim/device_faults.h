#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tarvik::sim {

// A fault the virtual device applies to the next request it receives.
enum class EFaultKind {
    DropAnswer,         // the request is carried out, the answer never comes
    LoseRequest,        // the request never reaches the device: nothing happens
    AnswerLate,         // the answer comes delayMs after it would have
    AnswerWithId,       // the answer carries messageId instead of the request's id
    CorruptCheckByte,   // the answer's check byte is wrong
    SendGarbage,        // the garbage bytes come instead of the answer
    DeviceErrorReport,  // the request is refused with a UA error report
    Disconnect,         // the device leaves the bus instead of answering
    Replug,             // the request is carried out, the device leaves the bus
                        // instead of answering and comes back after delayMs
    SpontaneousFirst,   // an unasked frame (messageId, payload) comes before the answer
    Forget,             // the answer comes as usual, but what the request wrote is not kept
};

struct CFault {
    static CFault DropAnswer();
    static CFault AnswerLate(std::uint32_t delayMs);
    static CFault AnswerWithId(std::uint8_t messageId);
    static CFault CorruptCheckByte();
    static CFault SendGarbage(std::vector<std::uint8_t> garbage);
    static CFault DeviceErrorReport(std::uint32_t errorNumber, std::uint32_t auxInfo);
    static CFault Disconnect();
    static CFault LoseRequest();
    static CFault Replug(std::uint32_t delayMs);
    static CFault SpontaneousFirst(std::uint8_t messageId, std::vector<std::uint8_t> payload);
    static CFault Forget();

    EFaultKind kind = EFaultKind::DropAnswer;
    std::uint32_t delayMs = 0;
    std::uint8_t messageId = 0;
    std::vector<std::uint8_t> garbage;
    std::vector<std::uint8_t> payload;
    std::uint32_t errorNumber = 0;
    std::uint32_t auxInfo = 0;
};

// A fault that hits chosen requests of a kind, as a profile describes it.
struct CFaultRule {
    std::optional<std::uint8_t> messageId;  // none: any request
    std::uint32_t after = 1;                // the occurrence of that request it hits, from 1
    bool repeat = false;                    // and every later occurrence too
    CFault fault;

    // Whether the request that is the `occurrence`th of its kind (or of all
    // requests, for a rule on any) is hit.
    bool Hits(std::uint32_t occurrence) const {
        return repeat ? occurrence >= after : occurrence == after;
    }
};

// Whether the device still carries out a request that the fault hits: a
// refused request, one lost with the device and one forgotten are not.
bool CarriesOutRequest(const CFault& fault);

// An answer on its way out: its bytes and when they are due.
struct CDelivery {
    std::vector<std::uint8_t> bytes;
    std::uint64_t dueMs = 0;
};

// Changes the answer as the fault says. False when nothing is to be sent.
// Leaving the bus on Disconnect and Replug is the device model's business.
bool ApplyFault(const CFault& fault, CDelivery& delivery);

}  // namespace tarvik::sim
