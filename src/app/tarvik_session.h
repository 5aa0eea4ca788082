#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/command_outcome.h"
#include "app/sequence_table.h"
#include "app/service_log.h"
#include "app/session_host.h"
#include "app/session_status.h"
#include "app/typed_input.h"
#include "device/device_clock.h"
#include "device/device_fields.h"
#include "device/device_state.h"
#include "device/events_readout.h"
#include "device/feature_settings.h"
#include "device/password_steps.h"
#include "engine/sequence_engine.h"
#include "interfaces/settings.h"
#include "interfaces/transport.h"
#include "modification/modification_sequence.h"
#include "update/software_update.h"

namespace tarvik {

struct CEndFacts;

// The main window without its toolkit: the device fields, the sequence engine
// and the state of each transfer, and the user commands that tie them
// together. It reaches the outside world only through its host and its
// transport, so every sequence runs in a test without a window, a device or a
// real clock.
class CTarvikSession : private CSequenceListener {
public:
    CTarvikSession(CSessionHost& host, CTransport& transport, CSettings settings,
                   const CSequenceTableMaker& makeTable = MakeSequenceTable);

    // Once the front end is ready: refreshes the controls and starts polling.
    void Initialize();
    // Where the session reports what it did from now on; none: nowhere.
    void SetServiceLog(CServiceLog* log) { m_serviceLog = log; }

    // --- user commands ---
    // Each checks its preconditions in a fixed order, shows the first that
    // fails and returns it, or starts its sequence.
    CCommandOutcome Login();
    CCommandOutcome SetClock(const TypedInput<CDeviceClock>& clock);
    CCommandOutcome ReadCounters();
    CCommandOutcome ClearCounters();
    CCommandOutcome SetFeatures(const TypedInput<CFeatureSettings>& settings);
    CCommandOutcome ChangePassword();
    CCommandOutcome ReadEvents();
    CCommandOutcome ClearEvents();
    // The Update button. Without a login it asks, when the last login got no
    // answer at all, whether the device waits in its boot loader.
    CCommandOutcome Update();
    // The update of a device that an update which did not complete left in
    // its boot loader: it answers no login, so none is needed, and its boot
    // loader takes the update's steps. An application that answers UC
    // restarts into its boot loader first.
    CCommandOutcome UpdateInBootLoader();
    CCommandOutcome Modify();
    // Command texts of the technician's own, sent one after another as steps.
    // They can write anything, so they pass the password gate first.
    CCommandOutcome SendGuardedSteps(CSteps steps);
    // A feature check box has toggled: its rule runs on the boxes the
    // controls show, which then show the result, and its message is shown.
    void OnFeatureBoxClicked(EFeature box);
    // The progress windows' Cancel buttons and Ctrl-C: a readout, or an
    // update whose image is being sent, winds down after the answer on its
    // way; anything else ends at once.
    ECancel Cancel();
    // Tells the technician, once, that an update which has ended left the
    // device in its boot loader, and how to recover it. The session does so
    // itself after every event; a front end that ends a sequence directly
    // calls this afterwards.
    void ShowRecoveryAdviceIfDue();

    // --- window events ---
    void OnTimer(int id);
    void OnDeviceAttached();
    void OnDeviceDetached();
    // An immediate poll, when the transport says bytes have arrived.
    int PollResponses();
    // What quitting now would leave behind, for the technician to confirm;
    // empty while nothing runs.
    std::string QuitWarning() const;
    // Ends whatever runs through its normal end, so that its files are
    // closed whole and its windows go, before the program ends.
    void EndRunningSequence();
    // The program ends at once, cutting short what runs without ending it:
    // tells the technician what that leaves for him to do.
    void WarnOfAbandonedSequence();

    // One of the ten sequences, started by its number; an unknown number is
    // refused by the engine as illegal.
    bool StartSequence(int number);
    const CSequence& Sequence(ESequenceId id) const;
    bool Running(ESequenceId id) const;
    // What the status line shows now.
    CSessionStatus Status() const;

    // What the tool knows of the device, as its answers and the writes since left it.
    const CDeviceState& Device() const { return m_device.state; }
    // What the device holds as far as the tool knows: what the last login
    // read, and the clock and settings written since; none before a login.
    const std::optional<CDeviceState>& KnownOnDevice() const { return m_knownOnDevice; }
    // The window's view of it, which the front end's data exchange edits.
    CDeviceFields& Fields() { return m_fields; }
    const CDeviceFields& Fields() const { return m_fields; }
    CSequenceEngine& Engine() { return m_engine; }
    const CSequenceEngine& Engine() const { return m_engine; }
    CEventsReadout& Readout() { return m_readout; }
    CSoftwareUpdate& SoftwareUpdate() { return m_update; }
    CModificationFile& Modification() { return m_modification; }
    CPasswordState& Passwords() { return m_passwords; }
    const CPasswordState& Passwords() const { return m_passwords; }
    // The last login on this connection got no answer at all, as from a
    // device whose boot loader runs.
    bool LastLoginUnanswered() const { return m_lastLoginUnanswered; }
    // Which connection the device is on; none while no device is connected.
    // A visit compares it with its login's, so as never to act on another device.
    std::optional<std::uint32_t> DeviceConnection() const;
    // The PC's local time, as the session's host tells it.
    std::tm LocalTime() const { return m_host.LocalTime(); }
    // Tells the service log of a whole service visit, once it has ended.
    void RecordVisit(const CActionRecord& visit);

private:
    // CSequenceListener
    std::uint8_t DeviceSoftwareVersion() const override;
    // Keeps what it did, in words, for the status line.
    void SequenceEnded(const CSequence& sequence, const CSequenceEnd& end) override;

    // Starts `sequence`, or shows why not, and tells the status line.
    bool Start(CSequence sequence);
    // Tells the status line when the status has changed since it was last told.
    void ReportStatus();
    // Tells the service log what an ended sequence did, once its files are
    // closed, and keeps what it left on the device.
    void ReportToServiceLog(const CSequence& sequence, const CSequenceEnd& end,
                            const CEndFacts& facts);
    // What an ended sequence other than a login that read the device or a
    // readout did, for the service log.
    CActionRecord ActionRecordOf(EServiceAction action, const CSequenceEnd& end,
                                 const CEndFacts& facts) const;
    // Tells the service log that the command under way refused, with what the
    // technician was shown, when a device is named to keep it for.
    void ReportRefusal(const std::string& message);

    // A device seen on a new connection may be another device: forget the login.
    void NoticeConnection();
    // Shows `message` (when there is one) and returns the refusal.
    CCommandOutcome Refuse(ERefusal refusal, std::string message);
    // Refused, after saying so, when no device is connected.
    CCommandOutcome RequireDevice();
    // Refused, after asking for a login, when the device has not been logged in.
    CCommandOutcome RequireLogin();
    // Refused, after saying why, when an update would skip its steps after UC.
    CCommandOutcome UpdateStepsWouldRun();
    // A modal window lets timer ticks and device notices run: when it closes,
    // the device a command was checked for may have gone, or another may be
    // in its place. Refused, after saying so, unless the device on the line
    // is still the one of `connection`.
    CCommandOutcome SameDeviceAfterModal(std::uint32_t connection);
    // A clear: when `allowed` (which says why not itself) and the technician
    // confirms, and still when the box has closed, starts `sequence`.
    CCommandOutcome ConfirmedClear(const std::function<CCommandOutcome()>& allowed,
                                   const char* question, const char* caption, int sequence);
    // Loads the image and starts the update.
    CCommandOutcome StartUpdate();
    CCommandOutcome ValidateClock(const CDeviceClock& clock);
    CCommandOutcome ValidateFeatureSettings(const CFeatureSettings& settings);
    CCommandOutcome PassPasswordGate();
    // What writes to the device needs: a login, the password gate, and after
    // the gate's window (and `ask`, another window, when given) the same
    // device, still logged in.
    CCommandOutcome PassWriteGates(const std::function<CCommandOutcome()>& ask = {});

    CSessionHost& m_host;
    CTransport& m_transport;
    CServiceLog* m_serviceLog = nullptr;
    // The command under way, set at its entry, for its refusals.
    EServiceAction m_command = EServiceAction::Login;
    // What the device holds as far as the tool knows: what the last login
    // read, and the clock and settings written since. None before a login,
    // and once an update has replaced or cut short the device's software.
    std::optional<CDeviceState> m_knownOnDevice;
    // The command texts of the technician's own sent so far by the running
    // sequence, as built.
    std::vector<std::string> m_commandTextsSent;
    CSettings m_settings;
    CDeviceData m_device;
    CDeviceFields& m_fields = m_device.fields;
    CEventsReadout m_readout{m_fields};
    CSoftwareUpdate m_update;
    CModificationFile m_modification;
    CPasswordState m_passwords;
    bool m_lastLoginUnanswered = false;
    // Its steps and ends refer to the state above.
    const CSequenceTable m_sequences;
    CSequenceEngine m_engine;
    std::uint32_t m_connection = 0;
    // What the last sequence did, in words.
    std::string m_lastResult;
    // What it becomes when the device comes back, as an updated one does.
    std::string m_resultOnReturn;
    // The serial number of the device the fields show, once a login read one.
    std::string m_shownDevice;
    // The technician asked the running sequence to stop.
    bool m_cancelAsked = false;
    // What the status line was last told; none before the first time.
    std::optional<CSessionStatus> m_statusShown;
};

}  // namespace tarvik
