// Loads arbitrary text as a virtual Wardpost profile. A refused profile must
// say why; an accepted one must keep its device texts within their eight bytes,
// and a device built from it must answer SR, PG and TG with intact frames that
// carry the profile's values, its clock running only when it is a valid one.
// Its fault rules must name known commands and occurrences from 1 on, and a
// device that has them must take any request without failing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/command_table.h"
#include "protocol/receive_parser.h"
#include "sim/virtual_wardpost.h"
#include "sim/wardpost_profile.h"

namespace {

using tarvik::sim::CVirtualWardpost;

void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Sends an empty-payload request and returns the payload of its one answer.
std::string Ask(CVirtualWardpost& device, std::uint8_t messageId) {
    const std::uint8_t request[] = {tarvik::kSoh, 0, messageId, tarvik::kEtx,
                                    static_cast<std::uint8_t>(messageId ^ tarvik::kEtx)};
    device.HandleRequest(request, sizeof request);
    const std::vector<std::uint8_t> bytes = device.TakeDueBytes();
    tarvik::CReceiveParser parser;
    parser.ParseReceivedBytes(bytes.data(), bytes.size());
    Check(parser.QueuedCount() == 1);
    const auto answer = parser.RemoveHead();
    Check(answer->MessageId() == messageId && answer->Length() == 12);
    Check(bytes.size() == answer->Length() + tarvik::kFrameOverhead);
    const auto payload = answer->m_frame.begin() + tarvik::kPayloadOffset;
    return std::string(payload, payload + answer->Length());
}

std::string Padded(const std::string& text) {
    return std::string(4, '\0') + text + std::string(8 - text.size(), '\0');
}

std::string ClockPayload(const tarvik::sim::CClockFields& clock) {
    return std::string(4, '\0') +
           std::string{static_cast<char>(clock.year & 0xFF), static_cast<char>(clock.year >> 8),
                       static_cast<char>(clock.month),       static_cast<char>(clock.date),
                       static_cast<char>(clock.day),         static_cast<char>(clock.hours),
                       static_cast<char>(clock.minutes),     static_cast<char>(clock.seconds)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarvik::sim::CWardpostProfile profile;
    std::string error;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!tarvik::sim::LoadWardpostProfile(text, profile, error)) {
        Check(!error.empty());
        return 0;
    }
    Check(error.empty());
    Check(profile.serialNumber.size() <= tarvik::kDeviceTextBytes);
    Check(profile.password.size() <= tarvik::kDeviceTextBytes);

    for (const tarvik::sim::CFaultRule& rule : profile.faults) {
        Check(rule.after >= 1);
        Check(!rule.messageId || tarvik::FindCommandById(*rule.messageId) != nullptr);
    }
    // A device with the faults still takes every request...
    CVirtualWardpost faulty(profile);
    for (const int id : {18, 108, 105, 99, 100, 232}) {
        const std::uint8_t request[] = {tarvik::kSoh, 0, static_cast<std::uint8_t>(id),
                                        tarvik::kEtx, static_cast<std::uint8_t>(id ^ tarvik::kEtx)};
        faulty.HandleRequest(request, sizeof request);
        faulty.AdvanceTime(100000);
        faulty.TakeDueBytes();
    }
    // ...and without them answers with the profile's values.
    profile.faults.clear();
    CVirtualWardpost device(profile);
    Check(Ask(device, 18) == Padded(profile.serialNumber));  // SR
    Check(Ask(device, 108) == Padded(profile.password));     // PG
    Check(Ask(device, 105) == ClockPayload(profile.clock));  // TG

    device.AdvanceTime(0xFFFFFFFFu);
    const bool valid = tarvik::sim::IsCalendarValid(profile.clock);
    Check(tarvik::sim::IsCalendarValid(device.Clock()) == valid);
    Check(valid || device.Clock() == profile.clock);
    Check(Ask(device, 105) == ClockPayload(device.Clock()));
    return 0;
}
