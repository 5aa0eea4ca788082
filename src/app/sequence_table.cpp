#include "app/sequence_table.h"

#include "device/counters.h"
#include "device/login_readout.h"
#include "device/readout_progress.h"
#include "device/settings_writes.h"
#include "update/update_messages.h"
#include "update/update_sequence.h"

namespace tarvik {

CSequenceTable MakeSequenceTable(const CSequenceState& state) {
    CDeviceData& d = state.device;
    CDeviceState& s = d.state;
    CEventsReadout& r = state.readout;
    CSoftwareUpdate& u = state.update;
    CModificationFile& m = state.modification;
    CPasswordState& p = state.passwords;
    CSessionHost& host = state.host;

    CSequenceTable table;
    for (int number = 0; number < kSequenceCount; ++number) {
        table[static_cast<std::size_t>(number)].number = number;
    }
    // clang-format off
    // Each step: end mark, minimum software version, command text, timeout in ms,
    // command builder, response handler.

    table[kLoginReadoutSequence].steps = {
        {false, 0, "SR",     1000, {}, Bound(OnSR, d)},
        {false, 0, "VR",     1000, {}, Bound(OnVR, d)},
        {false, 4, "BS",     1000, {}, Bound(OnBS, d)},
        {false, 4, "TG",     1000, {}, Bound(OnTG, d)},
        {false, 4, "WC",     1000, {}, Bound(OnWC, d)},
        {false, 4, "WG",     1000, {}, Bound(OnWG, d)},
        {false, 4, "PR 260", 1000, {}, Bound(OnPR260, d)},
        {false, 4, "PR 251", 1000, {}, Bound(OnPR251, d)},
        {false, 4, "WH",     1000, {}, Bound(OnWH, d)},
        {false, 5, "PR 232", 1000, {}, Bound(OnNumberPR<&CDeviceParameters::sensorPause>, d)},
        {false, 5, "PR 234", 1000, {}, Bound(OnNumberPR<&CDeviceParameters::sensorBlinkCount>, d)},
        {false, 5, "PR 233", 1000, {}, Bound(OnNumberPR<&CDeviceParameters::keyBlinkPause>, d)},
        {false, 5, "PR 235", 1000, {}, Bound(OnNumberPR<&CDeviceParameters::keyBlinkCount>, d)},
        {false, 4, "PG",     1000, {}, Bound(OnPG, p)},
        {true,  4, "",       0,    {}, Bound(OnLoginEnd, d)},
    };

    table[kSetClockSequence].steps = {
        {false, 0, "TS", 1200, Bound(BuildTS, s), {}},
        {true,  4, "",   0,    {},                {}},
    };

    table[kSetPasswordSequence].steps = {
        {false, 0, "PS", 1000, Bound(BuildPS, p), Bound(OnPS, p)},
        {true,  4, "",   0,    {},                {}},
    };

    table[kCountersReadoutSequence].steps = {
        {false, 0, "WC", 1000, {}, Bound(OnWC, d)},
        {false, 4, "WG", 1000, {}, Bound(OnWG, d)},
        {true,  4, "",   0,    {}, {}},
    };

    // Clearing the counters and clearing the events send the same commands:
    // the device erases both, and the counters are read back at once.
    table[kClearCountersSequence].steps = {
        {false, 0, "WE", 4000, {}, {}},
        {false, 4, "WC", 1000, {}, Bound(OnWC, d)},
        {false, 4, "WG", 1000, {}, Bound(OnWG, d)},
        {true,  4, "",   0,    {}, {}},
    };
    table[kClearEventsSequence].steps = table[kClearCountersSequence].steps;

    // The WA step repeats until the device has no records left.
    table[kEventsReadoutSequence].steps = {
        {false, 0, "WR", 1000, Bound(BuildWR, r), Bound(OnWR, r)},
        {false, 4, "WA", 2000, {},                Bound(OnWR, r)},
        {true,  4, "",   0,    {},                Bound(OnReadoutEnd, r)},
    };

    // Parameters 234, 232, 235 and 233 exist from software version 5 on.
    table[kWriteSettingsSequence].steps = {
        {false, 0, "PW", 1000, Bound(BuildPW260, s), {}},
        {false, 5, "PW", 1000, Bound(BuildPW234, s), {}},
        {false, 5, "PW", 1000, Bound(BuildPW232, s), {}},
        {false, 5, "PW", 1000, Bound(BuildPW235, s), {}},
        {false, 5, "PW", 1000, Bound(BuildPW233, s), {}},
        {false, 4, "PW", 1000, Bound(BuildPW251, s), {}},
        {true,  4, "",   0,    {},                   {}},
    };

    // One step, sent again for every line of the file.
    table[kModificationSequence].steps = {
        {false, 0, "Modification", 1000, Bound(BuildModification, m), Bound(OnModification, m)},
        {true,  4, "",             0,    {},                          {}},
    };

    // The UD step repeats until the whole image is sent.
    table[kSoftwareUpdateSequence].steps = {
        {false, 0, "UC", 1000, {},                Bound(OnUC, u)},
        {false, 4, "US", 1000, Bound(BuildUS, u), Bound(OnUS, u)},
        {false, 4, "UD", 1000, Bound(BuildUD, u), Bound(OnUD, u)},
        {false, 4, "UE", 1000, {},                Bound(OnUE, u)},
        {true,  4, "",   0,    {},                {}},
    };
    // clang-format on

    // What each one does, in the technician's words.
    table[kLoginReadoutSequence].activity = "Logging in";
    table[kSetClockSequence].activity = "Setting the clock";
    table[kSetPasswordSequence].activity = "Changing the password";
    table[kCountersReadoutSequence].activity = "Reading the counters";
    table[kClearCountersSequence].activity = "Clearing the counters";
    table[kEventsReadoutSequence].activity = "Reading events";
    table[kClearEventsSequence].activity = "Clearing the events";
    table[kWriteSettingsSequence].activity = "Writing the features";
    table[kModificationSequence].activity = "Sending the modification file";
    table[kSoftwareUpdateSequence].activity = "Loading software";

    // How far the transfers have come, as their progress windows show it.
    table[kEventsReadoutSequence].progress = [&r] { return ReadoutProgressText(r); };
    table[kSoftwareUpdateSequence].progress = [&u] {
        return u.m_updateProgressShown ? UpdateProgressText(u.m_progressPercent) : std::string();
    };

    // What the end of each sequence means, and what cancelling or cutting it
    // short does: whatever way a transfer ends, its files and windows go with
    // it. Sequences without an entry here have nothing open.
    table[kLoginReadoutSequence].onEnded =
        [&unanswered = state.lastLoginUnanswered](const CSequenceEnd& end) {
            unanswered = !end.answered;
        };

    // The counters read back after the events clear are the cleared ones.
    table[kClearEventsSequence].onEnded = [&fields = d.fields](const CSequenceEnd& end) {
        fields.m_countersClearedWithEvents = end.succeeded;
    };

    CSequence& readout = table[kEventsReadoutSequence];
    readout.onEnded = [&r, &host](const CSequenceEnd&) { r.Close(host, host); };
    // The answer on its way is still written; then the file is closed.
    readout.windDown = [&r] {
        r.m_cancelRequested = true;
        return true;
    };
    readout.quitWarning =
        "An events readout is running.\nIf you quit now, the readout file %s "
        "holds only the events read so far.";

    CSequence& modification = table[kModificationSequence];
    modification.onEnded = [&m](const CSequenceEnd&) { m.Close(); };
    modification.quitWarning =
        "A modification file is being sent.\nIf you quit now, its remaining commands are not "
        "sent.";

    CSequence& update = table[kSoftwareUpdateSequence];
    // The device restarts into its boot loader in the middle.
    update.resumesAfterReattach = true;
    update.onEnded = [&u, &host](const CSequenceEnd& end) {
        u.Release(host);
        // Said after whatever ended the update has been said.
        u.m_recoveryAdviceDue = u.m_deviceInBootLoader && !end.succeeded;
    };
    // While the image is sent, as the progress window's Cancel: the boot
    // loader is told after the block on its way. Before that nothing has been
    // written, and the update ends like any other command.
    update.windDown = [&u] {
        if (!u.m_updateProgressShown) {
            return false;
        }
        u.m_updateCancel = true;
        return true;
    };
    update.windDownNotice = "Canceling the update after the block on its way";
    update.quitWarning =
        "A software update is running.\nIf you quit now, the device may be left in its boot "
        "loader, without its software, until an update completes.";
    return table;
}

}  // namespace tarvik
