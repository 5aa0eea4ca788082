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

}  // namespace tarvik
