/*
 * Implements a transport and a bench on virtual time. Sent frames go straight to the device model
 * and are recorded. The device's answers wait until Deliver moves the due bytes into a deque,
 * which ReadBytes drains. Time moves only inside Run, which repeats four steps: pick the earliest
 * timer, advance device and clock to it, deliver, and fire the session's timer. While the clock
 * advances, bus changes are passed to the session.
 */
#include "support/virtual_bench.h"

#include <algorithm>
#include <limits>

#include "device/field_view.h"
#include "usb/port_error.h"

namespace tarvik::test {

// Copies at most `capacity` bytes in arrival order and returns the count; an empty ring gives 0.
std::size_t CVirtualTransport::ReadBytes(std::uint8_t* buffer, std::size_t capacity) {
    std::size_t count = 0;
    while (count < capacity && !m_ring.empty()) {
        buffer[count++] = m_ring.front();
        m_ring.pop_front();
    }
    return count;
}

// With no device attached, or with a frame too long to complete, the host is told, `error` is set,
// and nothing is recorded or sent.
bool CVirtualTransport::SendBytes(CFrameBuffer& frame, std::uint32_t& error) {
    if (!m_device.IsAttached()) {
        m_notifier.ShowMessage("SendBytes: USB device not available");
        error = kSendNoDevice;
        return false;
    }
    const auto size = CompleteFrame(frame);
    if (!size) {
        m_notifier.ShowMessage("SendBytes: size limit exceeded");
        error = kSendFrameTooLong;
        return false;
    }
    // Only the completed `*size` bytes are recorded; the buffer may be longer.
    sentFrames.emplace_back(frame.begin(), frame.begin() + static_cast<std::ptrdiff_t>(*size));
    m_device.HandleRequest(frame.data(), *size);
    return true;
}

void CVirtualTransport::ShowPortError(std::uint32_t error) {
    m_notifier.Beep();
    m_notifier.ShowMessage(PortErrorText(error));
}

void CVirtualTransport::Deliver() {
    for (std::uint8_t byte : m_device.TakeDueBytes()) {
        m_ring.push_back(byte);
    }
}

// Members are built in declaration order (host, device, transport, session), so the references the
// transport and session take are to objects that already exist.
CVirtualBench::CVirtualBench(sim::CWardpostProfile profile, const CSequenceTableMaker& makeTable)
    : device(std::move(profile)),
      transport(device, host),
      session(host, transport, CSettings{}, makeTable) {
    session.Initialize();
}

void CVirtualBench::Run(std::uint32_t ms) {
    const std::uint64_t end = host.nowMs + ms;
    for (;;) {
        // The earliest timer due by the end; among equals the lowest id.
        int id = 0;
        std::uint64_t due = std::numeric_limits<std::uint64_t>::max();
        for (const auto& [timerId, timer] : host.timers) {
            if (timer.dueMs < due) {
                id = timerId;
                due = timer.dueMs;
            }
        }
        // `id` stays 0 when there are no timers; a timer due after `end` waits for the next Run.
        if (id == 0 || due > end) {
            // A nested run (from inside a message box) may already be past the end.
            if (host.nowMs < end) {
                AdvanceTo(end);
            }
            return;
        }
        AdvanceTo(due);
        // Periodic rescheduling: a timer with period 20 that was due at 40 is next due at 60.
        host.timers[id].dueMs += host.timers[id].periodMs;
        // Delivers before the timer fires, so the session's handler can read every answer due by
        // now.
        transport.Deliver();
        session.OnTimer(id);
    }
}

void CVirtualBench::AdvanceTo(std::uint64_t ms) {
    do {
        // Off the bus, a millisecond at a time, so that a device that comes
        // back between two timers is still seen arriving.
        const std::uint64_t step =
            device.IsAttached() ? ms - host.nowMs : std::min<std::uint64_t>(ms - host.nowMs, 1);
        device.AdvanceTime(static_cast<std::uint32_t>(step));
        host.nowMs += step;
        NoticeBusChange();
    } while (host.nowMs < ms);
}

// `m_deviceAttached` starts true, so only a change from that state reaches the session.
void CVirtualBench::NoticeBusChange() {
    if (device.IsAttached() != m_deviceAttached) {
        m_deviceAttached = device.IsAttached();
        if (m_deviceAttached) {
            session.OnDeviceAttached();
        } else {
            session.OnDeviceDetached();
        }
    }
}

// The command's input is built from the session's fields through the host, as the window's data
// exchange supplies it.
CCommandOutcome CVirtualBench::SetClockFromControls() {
    return session.SetClock(FromControls(host, session.Fields(), ClockOf));
}

CCommandOutcome CVirtualBench::SetFeaturesFromControls() {
    return session.SetFeatures(FromControls(host, session.Fields(), FeatureSettingsOf));
}

void CVirtualBench::TypeClock(int yearIndex, int monthIndex, int dayIndex, int hourIndex,
                              const std::string& minutes, const std::string& seconds) {
    // Captures the values by copy; the host runs this later, when a command takes its input from
    // the controls.
    host.editControls = [=] {
        CDeviceFields& fields = session.Fields();
        fields.m_yearIndex = yearIndex;
        fields.m_monthIndex = monthIndex;
        fields.m_dayIndex = dayIndex;
        fields.m_hourIndex = hourIndex;
        fields.m_minutes = minutes;
        fields.m_seconds = seconds;
    };
}

bool CVirtualBench::LogIn() {
    session.Login();
    // One virtual second is the time the login readout gets to finish.
    Run(1000);
    return session.Fields().m_loggedIn;
}

std::vector<std::string> CVirtualBench::SentCommandsAfter(std::size_t skip) const {
    const std::vector<std::string> sent = SentCommands();
    // `skip` is clipped to the count, so skipping more commands than were sent gives an empty
    // list.
    return {sent.begin() + static_cast<std::ptrdiff_t>(std::min(skip, sent.size())), sent.end()};
}

std::vector<std::string> CVirtualBench::SentCommands() const {
    // Sent commands are the trace lines starting with this prefix, with the prefix removed.
    const std::string prefix = "Send: ";
    std::vector<std::string> sent;
    for (const std::string& line : host.traces) {
        if (line.rfind(prefix, 0) == 0) {
            sent.push_back(line.substr(prefix.size()));
        }
    }
    return sent;
}

}  // namespace tarvik::test
