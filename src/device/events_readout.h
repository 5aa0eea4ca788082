#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "device/device_fields.h"
#include "device/event_sink.h"
#include "device/new_file.h"
#include "device/readout_file_sink.h"
#include "protocol/message_frame.h"

namespace tarvik {

class CMessageBoxes;
class CProgressWindows;
class CStepContext;

// What a readout left behind once it has ended.
struct CReadoutResult {
    // The readout file; empty when the readout left no file with anything in it.
    std::string path;
    // The events in the file, a line each.
    std::uint32_t eventsWritten = 0;
    // The device had no records left, and the file is on the storage device.
    bool complete = false;
};

// The events readout's own state: its sinks, the readout file always first,
// and its progress window, beside the device fields it reads the header from.
struct CEventsReadout {
    explicit CEventsReadout(CDeviceFields& fields) : m_fields(fields) {}

    // Prepares a new readout: no records yet, no cancel, events not read.
    void Reset();
    // Closes the readout file and the progress window, whatever ended it,
    // and ends every other sink. When the readout did not complete and its
    // file holds anything, the user is told that the file is incomplete and
    // how many events it holds.
    void Close(CMessageBoxes& messages, CProgressWindows& progress);
    // The readout file's path: its name in the readout directory.
    std::string FilePath() const;
    // The lines under a message about the readout file: the folder it is
    // made in and, when the system said one, the reason it failed.
    std::string FileErrorLines() const;
    // Another sink for the records of every readout from now on, after the
    // readout file. One that fails takes no more records of that readout and
    // is ended as incomplete; the readout, its file and its result go on as
    // if it were not there.
    void AddSink(std::shared_ptr<CEventSink> sink);
    // What the last readout left, from its end until the next one starts.
    const CReadoutResult& Result() const { return m_result; }

    // Begins the other sinks once the readout file has its header.
    void BeginOtherSinks(const CReadoutStart& start);
    // Hands the records to the readout file, then those that it kept to the
    // other sinks; returns how many the file kept.
    std::size_t Deliver(const std::vector<CEventRecord>& records);
    // Ends the other sinks that have begun.
    void EndOtherSinks(bool complete);

    CDeviceFields& m_fields;
    // Where readout files are created; empty for the current directory.
    std::string m_readoutDirectory;
    // How readout files are made and written; a test may stand in for the disk.
    const CFileSystemCalls* m_fileCalls = &SystemFileCalls();
    CReadoutFileSink m_readoutFile;
    // This readout made its file; cleared once its end is reported.
    bool m_fileMade = false;
    // The device had no records left and the file is safe.
    bool m_complete = false;
    // Records received in this readout whose lines are in the file.
    std::uint32_t m_eventsReadCount = 0;
    bool m_readoutProgressShown = false;
    int m_progressPercent = 0;
    bool m_cancelRequested = false;

private:
    enum class ESinkState { Idle, Taking, Failed };
    struct COtherSink {
        std::shared_ptr<CEventSink> sink;
        ESinkState state = ESinkState::Idle;
    };

    std::vector<COtherSink> m_otherSinks;
    CReadoutResult m_result;
};

// Creates the readout file, writes its header and asks for the first records.
bool BuildWR(CEventsReadout& readout, CStepContext& context, std::string& commandText);
// Hands the records of one WR or WA answer to the sinks and asks for more
// until none are left.
bool OnWR(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// The end of the readout's steps is only reached after a Cancel: the readout
// did not complete.
bool OnReadoutEnd(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
                  const std::string& text);

}  // namespace tarvik
