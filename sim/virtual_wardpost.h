#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "protocol/message_id.h"
#include "sim/device_clock.h"
#include "sim/device_faults.h"
#include "sim/device_frames.h"
#include "sim/virtual_boot_loader.h"
#include "sim/wardpost_profile.h"

namespace tarvik::sim {

// The device side of the Wardpost protocol, on a virtual time line of its own.
// Requests go in as frames; answers come out as bytes once their time is due.
class CVirtualWardpost {
public:
    explicit CVirtualWardpost(CWardpostProfile profile);

    // One request frame as the host sends it (SOH ... check byte; bytes after
    // the check byte are ignored). A frame that did not arrive whole, a message
    // id the device does not know, and anything sent while detached are ignored.
    void HandleRequest(const std::uint8_t* bytes, std::size_t size);

    // A frame the host did not ask for, due at once. False, and nothing is
    // sent, while detached or for a payload longer than 36 bytes.
    bool SendSpontaneous(std::uint8_t messageId, const CPayload& payload);

    // Faults wait in line; each request the device takes consumes the oldest.
    // The profile's fault rules hit only requests that no such fault waits for.
    void InjectFault(CFault fault);
    // Forgets the injected faults still waiting for their request.
    void ClearFaults() { m_faults.clear(); }

    // Moves the device's now on. The clock runs by whole seconds and keeps the
    // remainder; a clock with a field out of its calendar range stays as it is.
    void AdvanceTime(std::uint32_t ms);
    std::uint64_t NowMs() const { return m_nowMs; }
    // When, on the device's time line, something is next due by itself: an
    // answer, a departure for a restart, a return to the bus. Nothing while
    // the device only waits for requests.
    std::optional<std::uint64_t> NextChangeMs() const;

    // Every queued byte that is due (now >= due): earliest due first, and in
    // the order of sending among bytes due at the same time.
    std::vector<std::uint8_t> TakeDueBytes();

    bool IsAttached() const { return m_attached; }
    void Reattach() { Attach(); }
    // Pulled off the bus: answers still on their way are lost.
    void Detach();
    // How often the device has joined the bus, its first time included.
    std::uint32_t Attachments() const { return m_attachments; }

    // The application restarts into the boot loader after it answered UC, and
    // the boot loader into the application after an update it took; either
    // way the device leaves the bus once its answer is out and comes back
    // after the boot loader's re-attach delay.
    bool InBootLoader() const { return m_runMode == ERunMode::BootLoader; }
    // What the boot loader wrote into flash: address -> byte.
    const std::map<std::uint32_t, std::uint8_t>& Flash() const { return m_bootLoader.Flash(); }

    void SetAnswerLatency(std::uint32_t ms) { m_answerLatencyMs = ms; }

    const std::array<std::uint32_t, kCounterCount>& Counters() const { return m_state.counters; }
    const std::map<std::uint32_t, std::uint32_t>& Parameters() const { return m_state.parameters; }
    const std::string& Password() const { return m_state.password; }
    const CClockFields& Clock() const { return m_state.clock; }
    const std::vector<std::uint32_t>& Events() const { return m_state.events; }

private:
    void Attach();
    using CAnswerFunction = CPayload (CVirtualWardpost::*)(const CRequest& request);
    struct CAnswerRow {
        EMessageId messageId;
        CAnswerFunction answer;
    };
    // Message id -> answer; every other id of the command table gets an empty payload.
    static const CAnswerRow kAnswerTable[];

    // The fault that hits this request, counting it: the oldest injected one,
    // else the first profile rule that hits it.
    std::optional<CFault> NextFault(std::uint8_t messageId);
    CPayload Answer(const CRequest& request);
    void Queue(std::uint64_t dueMs, std::vector<std::uint8_t> bytes);

    CPayload AnswerSerialNumber(const CRequest& request);
    CPayload AnswerVersion(const CRequest& request);
    CPayload AnswerBattery(const CRequest& request);
    CPayload AnswerClock(const CRequest& request);
    CPayload AnswerCounters0To3(const CRequest& request);
    CPayload AnswerCounters4To7(const CRequest& request);
    CPayload AnswerErase(const CRequest& request);
    CPayload AnswerParameterRead(const CRequest& request);
    CPayload AnswerParameterWrite(const CRequest& request);
    CPayload AnswerSensorsFitted(const CRequest& request);
    CPayload AnswerPassword(const CRequest& request);
    CPayload AnswerPasswordSet(const CRequest& request);
    CPayload AnswerClockSet(const CRequest& request);
    CPayload AnswerFirstEvents(const CRequest& request);
    CPayload AnswerNextEvents(const CRequest& request);
    CPayload AnswerUpdateConnect(const CRequest& request);

    enum class ERunMode { Application, BootLoader };
    // The answer frame of the program that runs now.
    std::vector<std::uint8_t> AnswerFrame(const CRequest& request);
    void LeaveBusForRestart();
    void ReturnFromRestart();

    CWardpostProfile m_state;
    std::uint64_t m_nowMs = 0;
    std::uint32_t m_subSecondMs = 0;  // time since the clock's last whole second
    std::uint32_t m_answerLatencyMs = 0;
    bool m_attached = true;
    std::uint32_t m_attachments = 1;
    std::size_t m_nextEvent = 0;  // the event record the next WA answer starts with
    std::deque<CFault> m_faults;
    std::map<std::uint8_t, std::uint32_t> m_requestCounts;  // requests taken, by message id
    std::uint32_t m_requestCount = 0;                       // requests taken, all ids
    std::optional<std::uint64_t> m_replugAtMs;  // off the bus after a Replug fault until then
    std::multimap<std::uint64_t, std::vector<std::uint8_t>> m_outbox;  // due time -> bytes
    ERunMode m_runMode = ERunMode::Application;
    std::optional<ERunMode> m_restartInto;       // a restart is on its way
    std::optional<std::uint64_t> m_backOnBusMs;  // off the bus for the restart until then
    CVirtualBootLoader m_bootLoader;
};

}  // namespace tarvik::sim
