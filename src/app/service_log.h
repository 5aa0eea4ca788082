#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "device/device_state.h"

namespace tarvik {

// What a technician did to a device, as a service history keeps it.
enum class EServiceAction {
    Login,
    CountersRead,
    EventsReadout,
    ClockSet,
    SettingsWritten,
    CountersCleared,
    EventsCleared,
    PasswordChanged,
    SoftwareUpdate,
    ModificationSent,
    CommandsSent,
    // A whole service visit, its report in the record's new value.
    ServiceVisit,
};

// How the action went: done, stopped on its way, or not started at all.
enum class EActionOutcome { Done, Failed, Refused };

// A login that read the device: everything it read, the clock's drift
// against the PC's among it.
struct CLoginRecord {
    CDeviceState device;
};

// An events readout once it has ended. Its records went to the history's
// event sink while it ran; this says how it ended.
struct CReadoutRecord {
    std::string serialNumber;
    bool complete = false;
    std::uint32_t eventsWritten = 0;
    // The readout file; empty when the readout left none.
    std::string filePath;
    // Of the file as it is on disk once closed, lower-case hex; empty
    // without a file.
    std::string fileSha256;
    // How it ended, in the technician's words.
    std::string message;
};

// Any other action, and a refusal or failure of any action, the login and
// the readout included.
struct CActionRecord {
    EServiceAction action = EServiceAction::Login;
    // The device it was meant for; empty when no login has named one.
    std::string serialNumber;
    EActionOutcome outcome = EActionOutcome::Done;
    // What it did or why not, in the technician's words.
    std::string message;
    // Before and after: the clock, the features and parameters, the
    // software version. Never a password.
    std::string oldValue;
    std::string newValue;
    // The update image or modification file sent, by name, and its bytes'
    // SHA-256 in lower-case hex.
    std::string fileName;
    std::string fileSha256;
    // Lines of a modification file sent.
    std::optional<std::uint32_t> linesSent;
};

// Where a session reports what it did, for a history to keep. Reporting
// never fails the device work: a history that cannot keep a record says so
// itself and keeps it for later.
class CServiceLog {
public:
    virtual ~CServiceLog() = default;

    virtual void RecordLogin(const CLoginRecord& login) = 0;
    virtual void RecordReadout(const CReadoutRecord& readout) = 0;
    virtual void RecordAction(const CActionRecord& action) = 0;
};

}  // namespace tarvik
