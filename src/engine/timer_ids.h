#pragma once

namespace tarvik {

// The main window's four timers.
enum ETimerId : int {
    kPollTimer = 1,      // every 20 ms: drain received bytes and dispatch messages
    kStepTimer = 2,      // response timeout of the current step
    kReattachTimer = 3,  // the device must come back within this wait during an update
    kResumeTimer = 4,    // short pause after the device came back before resuming
};

constexpr unsigned kPollPeriodMs = 20;
constexpr unsigned kResumeDelayMs = 200;
// How long a device that leaves the bus during an update has to come back:
// the restart into the boot loader, or a re-plug during the transfer.
constexpr unsigned kReattachWaitMs = 5000;

}  // namespace tarvik
