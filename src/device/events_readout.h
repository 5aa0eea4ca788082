#pragma once

#include <cstdint>
#include <string>

#include "device/device_fields.h"
#include "device/new_file.h"
#include "protocol/message_frame.h"

namespace tarvik {

class CMessageBoxes;
class CProgressWindows;
class CStepContext;

// The events readout's own state: the readout file and its progress window,
// beside the device fields it reads the header from.
struct CEventsReadout {
    explicit CEventsReadout(CDeviceFields& fields) : m_fields(fields) {}

    // Prepares a new readout: no records yet, no cancel, events not read.
    void Reset();
    // Closes the readout file and the progress window, whatever ended it.
    // When the readout did not complete and its file holds anything, the
    // user is told that the file is incomplete and how many events it holds.
    void Close(CMessageBoxes& messages, CProgressWindows& progress);
    // The readout file's path: its name in the readout directory.
    std::string FilePath() const;

    CDeviceFields& m_fields;
    // Where readout files are created; empty for the current directory.
    std::string m_readoutDirectory;
    // How readout files are made and written; a test may stand in for the disk.
    const CFileSystemCalls* m_fileCalls = &SystemFileCalls();
    CNewFile m_readoutFile;
    // This readout made its file; cleared once its end is reported.
    bool m_fileMade = false;
    // The bytes in the readout file, all of them in whole lines.
    std::uint64_t m_fileSize = 0;
    // Records received in this readout whose lines are in the file.
    std::uint32_t m_eventsReadCount = 0;
    bool m_readoutProgressShown = false;
    int m_progressPercent = 0;
    bool m_cancelRequested = false;
};

// Creates the readout file, writes its header and asks for the first records.
bool BuildWR(CEventsReadout& readout, CStepContext& context, std::string& commandText);
// Writes the records of one WR or WA answer and asks for more until none are left.
bool OnWR(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
          const std::string& text);
// The end of the readout's steps is only reached after a Cancel: the readout
// did not complete.
bool OnReadoutEnd(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
                  const std::string& text);

}  // namespace tarvik
