#pragma once

#include <string>

#include "device/device_clock.h"
#include "device/events_readout.h"
#include "engine/sequence.h"

namespace tarvik {

// What is known beside the sequence itself when it ends.
struct CEndFacts {
    // The technician asked it to stop.
    bool cancelled = false;
    // The device is still on the line.
    bool deviceConnected = true;
    // A login has read the device: all a login is meant to do, also where
    // the device's software is too old for some of its steps.
    bool loggedIn = false;
    // What a clock set sent.
    CDeviceClock clockSent;
    // What an events readout left.
    CReadoutResult readout;
};

// "1 event", "20,000 events".
std::string EventsText(std::uint32_t count);

// What an ended sequence did, in the technician's words, for the status line:
// "Counters read.", "Readout incomplete (cancelled): 412 events in …".
std::string ResultInWords(const CSequence& sequence, const CSequenceEnd& end,
                          const CEndFacts& facts);

// What the result becomes once the device is back on the line, where it left
// as part of the result (an updated device restarting); empty: it stays.
std::string ResultOnReturn(const CSequence& sequence, const CSequenceEnd& end);

}  // namespace tarvik
