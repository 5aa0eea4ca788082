#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/tarvik_session.h"
#include "sim/virtual_wardpost.h"
#include "support/scripted_host.h"

namespace tarvik::test {

// The link to the virtual Wardpost: frames go to the device model at once;
// its answers reach the receive ring when their virtual time has come.
class CVirtualTransport : public CTransport {
public:
    CVirtualTransport(sim::CVirtualWardpost& device, CTransportNotifier& notifier)
        : m_device(device), m_notifier(notifier) {}

    bool IsConnected() const override { return m_device.IsAttached(); }
    // Each time the device joins the bus it is on a new connection.
    std::uint32_t ConnectionNumber() const override { return m_device.Attachments(); }
    std::size_t ReadBytes(std::uint8_t* buffer, std::size_t capacity) override;
    bool SendBytes(CFrameBuffer& frame, std::uint32_t& error) override;
    void ShowPortError(std::uint32_t error) override;

    // Moves the device's due answers into the receive ring.
    void Deliver();

    // Every frame sent, exactly as it went to the device.
    std::vector<std::vector<std::uint8_t>> sentFrames;

private:
    sim::CVirtualWardpost& m_device;
    CTransportNotifier& m_notifier;
    std::deque<std::uint8_t> m_ring;
};

// A session wired to a scripted host and the virtual Wardpost, on a virtual
// time line that only moves when a test says so.
class CVirtualBench {
public:
    explicit CVirtualBench(sim::CWardpostProfile profile = sim::DefaultWardpostProfile(),
                           const CSequenceTableMaker& makeTable = MakeSequenceTable);

    // Moves virtual time on by `ms`, firing every timer that falls due. When
    // the device leaves or joins the bus, the session hears of it as the
    // window's device-change handling would tell it.
    void Run(std::uint32_t ms);
    // What the technician types into the Clock group, taken by the next command.
    void TypeClock(int yearIndex, int monthIndex, int dayIndex, int hourIndex,
                   const std::string& minutes, const std::string& seconds);
    // Set Clock and Set Features as the window's buttons run them: their input
    // comes from the controls, through the host's data exchange.
    CCommandOutcome SetClockFromControls();
    CCommandOutcome SetFeaturesFromControls();
    // The login readout, run to its end; true when it logged in.
    bool LogIn();
    // Command texts sent to the device so far, in order.
    std::vector<std::string> SentCommands() const;
    // The same, without the first `skip` of them.
    std::vector<std::string> SentCommandsAfter(std::size_t skip) const;
    bool Idle() const { return session.Engine().Idle(); }

    CScriptedHost host;
    sim::CVirtualWardpost device;
    CVirtualTransport transport;
    CTarvikSession session;

private:
    // Moves the device and the host's clock on to `ms`.
    void AdvanceTo(std::uint64_t ms);
    // Tells the session when the device has left or joined the bus.
    void NoticeBusChange();

    bool m_deviceAttached = true;
};

}  // namespace tarvik::test
