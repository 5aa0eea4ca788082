#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "device/readout_file.h"
#include "protocol/event_record.h"

namespace tarvik {

// What every sink learns when a readout starts.
struct CReadoutStart {
    // The device data the readout file begins with, the serial number and
    // the readout's local time among them.
    CReadoutHeader header;
    // Where the readout file is.
    std::string filePath;
};

// Somewhere the records of an events readout go: the readout file, and
// whatever else keeps them (a history, a table). A sink that has begun is
// ended exactly once.
class CEventSink {
public:
    virtual ~CEventSink() = default;

    // A readout starts; false when this sink cannot take it.
    virtual bool Begin(const CReadoutStart& start) = 0;
    // The records of one answer, in the order the device sent them. Returns
    // how many of them it kept, from the first on: all unless it failed.
    virtual std::size_t Take(const std::vector<CEventRecord>& records) = 0;
    // The readout has ended: complete when the device had no records left
    // and this sink kept every one. False when what it kept could not be
    // made safe.
    virtual bool End(bool complete) = 0;
};

}  // namespace tarvik
