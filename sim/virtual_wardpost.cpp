/*
 * Simulates the device's application and its restarts on a millisecond time line. HandleRequest
 * checks a request frame and picks a fault. It then builds the answer through the answer table or
 * the boot loader and queues it in the outbox by due time. TakeDueBytes drains what is due, and
 * AdvanceTime moves time on. A UC answer or an accepted update sets m_restartInto, but the device
 * leaves the bus only once the outbox is empty, so the caller must keep taking due bytes for a
 * restart to go ahead. m_backOnBusMs and m_replugAtMs bring the device back.
 */
#include "sim/virtual_wardpost.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "protocol/command_table.h"
#include "protocol/device_answers.h"
#include "protocol/events_answer.h"
#include "protocol/message_frame.h"
#include "protocol/message_id.h"

namespace tarvik::sim {

namespace {

// Build stamp of the device software, in the digit layout of the VR answer:
// day, month, year, hours, minutes.
constexpr char kBuildStamp[] = "240120241200";
constexpr std::uint32_t kMillisecondsPerSecond = 1000;

// Two digits of the version number, lower-case hexadecimal as the tool shows it.
std::string VersionDigits(std::uint8_t version) {
    constexpr char kDigits[] = "0123456789abcdef";
    return {kDigits[version >> 4], kDigits[version & 0xF]};
}

}  // namespace

// UC is answered from this table only by the application; in the boot loader, AnswerFrame hands
// every request to m_bootLoader instead.
const CVirtualWardpost::CAnswerRow CVirtualWardpost::kAnswerTable[] = {
    {EMessageId::SR, &CVirtualWardpost::AnswerSerialNumber},
    {EMessageId::VR, &CVirtualWardpost::AnswerVersion},
    {EMessageId::BS, &CVirtualWardpost::AnswerBattery},
    {EMessageId::TG, &CVirtualWardpost::AnswerClock},
    {EMessageId::WC, &CVirtualWardpost::AnswerCounters0To3},
    {EMessageId::WG, &CVirtualWardpost::AnswerCounters4To7},
    {EMessageId::WE, &CVirtualWardpost::AnswerErase},
    {EMessageId::PR, &CVirtualWardpost::AnswerParameterRead},
    {EMessageId::PW, &CVirtualWardpost::AnswerParameterWrite},
    {EMessageId::WH, &CVirtualWardpost::AnswerSensorsFitted},
    {EMessageId::PG, &CVirtualWardpost::AnswerPassword},
    {EMessageId::PS, &CVirtualWardpost::AnswerPasswordSet},
    {EMessageId::TS, &CVirtualWardpost::AnswerClockSet},
    {EMessageId::WR, &CVirtualWardpost::AnswerFirstEvents},
    {EMessageId::WA, &CVirtualWardpost::AnswerNextEvents},
    {EMessageId::UC, &CVirtualWardpost::AnswerUpdateConnect},
};

// The run mode comes from the profile, and the boot loader member starts with the same cleared
// state that Start sets.
CVirtualWardpost::CVirtualWardpost(CWardpostProfile profile)
    : m_state(std::move(profile)),
      m_runMode(m_state.inBootLoader ? ERunMode::BootLoader : ERunMode::Application) {}

void CVirtualWardpost::HandleRequest(const std::uint8_t* bytes, std::size_t size) {
    if (!m_attached || !IsIntactFrame(bytes, size)) {
        return;
    }
    // Ids outside the command table are dropped, and so is any id the running boot loader does not
    // take; neither is counted toward faults.
    const CRequest request = RequestOf(bytes);
    if (FindCommandById(request.messageId) == nullptr ||
        (InBootLoader() && !CVirtualBootLoader::Takes(request.messageId))) {
        return;
    }
    std::optional<CFault> fault = NextFault(request.messageId);
    // Both kinds take the device off the bus and clear its outbox. Replug first carries the
    // request out, so its state changes stick, but its answer frame is never queued, and the
    // device returns delayMs later through AdvanceTime.
    if (fault && (fault->kind == EFaultKind::Disconnect || fault->kind == EFaultKind::Replug)) {
        if (fault->kind == EFaultKind::Replug) {
            AnswerFrame(request);  // carried out; the answer goes with the device
            m_replugAtMs = m_nowMs + fault->delayMs;
        }
        // Whatever was still on its way is lost with the device.
        Detach();
        return;
    }
    CDelivery delivery;
    delivery.dueMs = m_nowMs + m_answerLatencyMs;
    // With no fault, or one that CarriesOutRequest accepts, the real answer is built. Any kind
    // other than Forget reaches ApplyFault with empty bytes.
    if (!fault || CarriesOutRequest(*fault)) {
        delivery.bytes = AnswerFrame(request);
    } else if (fault->kind == EFaultKind::Forget) {
        // Answered as if carried out; whatever it wrote is lost again.
        const CWardpostProfile kept = m_state;
        const std::uint32_t subSecondMs = m_subSecondMs;
        delivery.bytes = AnswerFrame(request);
        m_state = kept;
        m_subSecondMs = subSecondMs;
    }
    // A false from ApplyFault drops the delivery; otherwise the delivery is queued as ApplyFault
    // left it.
    if (fault && !ApplyFault(*fault, delivery)) {
        return;
    }
    Queue(delivery.dueMs, std::move(delivery.bytes));
}

std::optional<CFault> CVirtualWardpost::NextFault(std::uint8_t messageId) {
    // Both counters rise for every request that gets here, even one an injected fault takes. The
    // fifth request overall that is the third PR has occurrence 3 and m_requestCount 5.
    const std::uint32_t occurrence = ++m_requestCounts[messageId];
    ++m_requestCount;
    if (!m_faults.empty()) {
        CFault fault = std::move(m_faults.front());
        m_faults.pop_front();
        return fault;
    }
    // Rules are tried in profile order and the first hit wins. A rule without an id counts all
    // requests; a rule with an id counts only that id's requests.
    for (const CFaultRule& rule : m_state.faults) {
        if (!rule.messageId) {
            if (rule.Hits(m_requestCount)) {
                return rule.fault;
            }
        } else if (*rule.messageId == messageId && rule.Hits(occurrence)) {
            return rule.fault;
        }
    }
    return std::nullopt;
}

bool CVirtualWardpost::SendSpontaneous(std::uint8_t messageId, const CPayload& payload) {
    if (!m_attached || payload.size() > kMaxPayload) {
        return false;
    }
    // It is due at the current ms, after any bytes already queued for that time.
    Queue(m_nowMs, BuildFrame(messageId, payload));
    return true;
}

void CVirtualWardpost::InjectFault(CFault fault) {
    m_faults.push_back(std::move(fault));
}

void CVirtualWardpost::AdvanceTime(std::uint32_t ms) {
    // Leaving before the step fixes the return at the old now plus the re-attach delay.
    LeaveBusForRestart();
    m_nowMs += ms;
    ReturnFromRestart();
    // A Replug return happens on the first step that reaches its time; Attach does nothing if the
    // device is already on the bus.
    if (m_replugAtMs && m_nowMs >= *m_replugAtMs) {
        m_replugAtMs.reset();
        Attach();
    }
    // The sum is taken in 64 bits so a large step cannot wrap: a remainder of 800 plus 450 ms
    // gives 1250, so the remainder becomes 250 and the clock moves one second.
    const std::uint64_t elapsed = std::uint64_t{m_subSecondMs} + ms;
    m_subSecondMs = static_cast<std::uint32_t>(elapsed % kMillisecondsPerSecond);
    // An invalid calendar stays frozen, while the remainder still advances.
    if (IsCalendarValid(m_state.clock)) {
        AdvanceCalendar(m_state.clock,
                        static_cast<std::uint32_t>(elapsed / kMillisecondsPerSecond));
    }
}

std::optional<std::uint64_t> CVirtualWardpost::NextChangeMs() const {
    std::optional<std::uint64_t> next;
    const auto consider = [&next](std::uint64_t ms) { next = next ? std::min(*next, ms) : ms; };
    if (!m_outbox.empty()) {
        consider(m_outbox.begin()->first);
    }
    // A pending departure is reported one ms ahead, though LeaveBusForRestart still waits for an
    // empty outbox.
    if (m_restartInto && !m_backOnBusMs && m_attached) {
        consider(m_nowMs + 1);  // leaves the bus as soon as its answers are out
    }
    if (m_backOnBusMs) {
        consider(*m_backOnBusMs);
    }
    if (m_replugAtMs) {
        consider(*m_replugAtMs);
    }
    return next;
}

std::vector<std::uint8_t> CVirtualWardpost::TakeDueBytes() {
    std::vector<std::uint8_t> due;
    // The multimap is ordered by due time, so the first entry not yet due ends the loop and keeps
    // all later entries.
    while (!m_outbox.empty() && m_outbox.begin()->first <= m_nowMs) {
        const std::vector<std::uint8_t>& bytes = m_outbox.begin()->second;
        due.insert(due.end(), bytes.begin(), bytes.end());
        m_outbox.erase(m_outbox.begin());
    }
    return due;
}

CPayload CVirtualWardpost::Answer(const CRequest& request) {
    const auto row = std::find_if(std::begin(kAnswerTable), std::end(kAnswerTable),
                                  [&](const CAnswerRow& candidate) {
                                      return IdByte(candidate.messageId) == request.messageId;
                                  });
    // Ids with no row get an empty payload; a matching row's method is called through its member
    // pointer.
    return row == std::end(kAnswerTable) ? CPayload{} : (this->*row->answer)(request);
}

void CVirtualWardpost::Queue(std::uint64_t dueMs, std::vector<std::uint8_t> bytes) {
    // A multimap keeps equal keys in insertion order.
    m_outbox.emplace(dueMs, std::move(bytes));
}

CPayload CVirtualWardpost::AnswerSerialNumber(const CRequest& /*request*/) {
    return WriteDeviceText(m_state.serialNumber);
}

CPayload CVirtualWardpost::AnswerVersion(const CRequest& /*request*/) {
    CVersionAnswer version;
    version.hardwareVersion = m_state.hardwareVersion;
    version.softwareVersion = m_state.softwareVersion;
    version.text = VersionDigits(m_state.softwareVersion) + "00" + kBuildStamp;
    return WriteVersion(version);
}

CPayload CVirtualWardpost::AnswerBattery(const CRequest& /*request*/) {
    return WriteBatteryStatus({m_state.batteryMillivolts, m_state.batteryPercent});
}

CPayload CVirtualWardpost::AnswerClock(const CRequest& /*request*/) {
    return WriteClock(m_state.clock);
}

CPayload CVirtualWardpost::AnswerCounters0To3(const CRequest& /*request*/) {
    const auto& counters = m_state.counters;
    return WriteFourCounters({counters[0], counters[1], counters[2], counters[3]});
}

CPayload CVirtualWardpost::AnswerCounters4To7(const CRequest& /*request*/) {
    const auto& counters = m_state.counters;
    return WriteFourCounters({counters[4], counters[5], counters[6], counters[7]});
}

CPayload CVirtualWardpost::AnswerErase(const CRequest& /*request*/) {
    m_state.counters.fill(0);
    m_state.events.clear();
    return {};
}

CPayload CVirtualWardpost::AnswerParameterRead(const CRequest& request) {
    const std::uint32_t number = request.LittleEndian(0, 4);
    const auto parameter = m_state.parameters.find(number);
    // An unknown parameter number reads as 0.
    return WriteParameter({number, parameter == m_state.parameters.end() ? 0 : parameter->second});
}

CPayload CVirtualWardpost::AnswerParameterWrite(const CRequest& request) {
    // The value is the first (up to) four value bytes, most significant first.
    std::uint32_t value = 0;
    // Value bytes 01 02 03 04 give 0x01020304; a request length of 6 keeps only the first two,
    // 0x0102.
    for (std::size_t i = 4; i < std::min<std::size_t>(request.length, 8); ++i) {
        value = value << 8 | request.payload[i];
    }
    m_state.parameters[request.LittleEndian(0, 4)] = value;
    return {};
}

CPayload CVirtualWardpost::AnswerSensorsFitted(const CRequest& /*request*/) {
    return WriteSensorsFitted(m_state.sensorsFitted);
}

CPayload CVirtualWardpost::AnswerPassword(const CRequest& /*request*/) {
    return WriteDeviceText(m_state.password);
}

CPayload CVirtualWardpost::AnswerPasswordSet(const CRequest& request) {
    m_state.password = ReadDeviceText(request.Payload());
    return {};
}

CPayload CVirtualWardpost::AnswerClockSet(const CRequest& request) {
    m_state.clock = ReadClock(request.Payload());
    m_subSecondMs = 0;  // the new second starts now
    return {};
}

CPayload CVirtualWardpost::AnswerUpdateConnect(const CRequest& /*request*/) {
    // The application cannot take an image: it restarts into the boot loader.
    m_restartInto = ERunMode::BootLoader;
    // The departure itself happens in LeaveBusForRestart once this answer has been taken.
    return {};
}

std::vector<std::uint8_t> CVirtualWardpost::AnswerFrame(const CRequest& request) {
    if (!InBootLoader()) {
        return BuildFrame(request.messageId, Answer(request));
    }
    // The boot loader's answer may carry kDeviceErrorReport instead of the request's id, so the
    // frame uses the answer's id.
    const CBootLoaderAnswer answer = m_bootLoader.Answer(m_state.bootLoader, request);
    if (answer.startsApplication) {
        m_restartInto = ERunMode::Application;
    }
    return BuildFrame(IdByte(answer.messageId), answer.payload);
}

void CVirtualWardpost::LeaveBusForRestart() {
    // The answers queued before the restart still go out.
    if (m_restartInto && !m_backOnBusMs && m_attached && m_outbox.empty()) {
        m_attached = false;
        m_backOnBusMs = m_nowMs + m_state.bootLoader.reattachDelayMs;
    }
}

void CVirtualWardpost::ReturnFromRestart() {
    if (!m_backOnBusMs || m_nowMs < *m_backOnBusMs) {
        return;
    }
    // The mode is switched before Attach so that Attach starts the boot loader afresh when that is
    // the mode returned to.
    m_runMode = *m_restartInto;
    m_restartInto.reset();
    m_backOnBusMs.reset();
    Attach();
}

void CVirtualWardpost::Detach() {
    m_attached = false;
    m_outbox.clear();
}

void CVirtualWardpost::Attach() {
    if (!m_attached) {
        m_attached = true;
        // It is counted only on a real transition, so reattaching a device that is already
        // attached changes nothing.
        ++m_attachments;
        // Joining the bus is a start of the program that runs.
        if (InBootLoader()) {
            m_bootLoader.Start();
        }
    }
}

CPayload CVirtualWardpost::AnswerFirstEvents(const CRequest& request) {
    // WR rewinds the cursor, and WA continues from it.
    m_nextEvent = 0;
    return AnswerNextEvents(request);
}

CPayload CVirtualWardpost::AnswerNextEvents(const CRequest& /*request*/) {
    // Reading leaves the event memory as it is; only WE erases it.
    const std::vector<std::uint32_t>& events = m_state.events;
    // The clamp covers a WE that emptied the events after an earlier read: a cursor past the end
    // gives first equal to the size, a count of 0 and an empty answer.
    const std::size_t first = std::min(m_nextEvent, events.size());
    const std::size_t count = std::min<std::size_t>(events.size() - first, kMaxRecordsPerAnswer);
    const auto begin = events.begin() + static_cast<std::ptrdiff_t>(first);
    m_nextEvent = first + count;
    return WriteEventsAnswer({begin, begin + static_cast<std::ptrdiff_t>(count)});
}

}  // namespace tarvik::sim
