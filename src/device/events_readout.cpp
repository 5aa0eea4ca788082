#include "device/events_readout.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include "device/login_readout.h"
#include "device/new_file.h"
#include "device/readout_file.h"
#include "engine/step_context.h"
#include "protocol/message_id.h"

namespace tarvik {
namespace {

constexpr const char* kFirstRequest = "WR";
// m_counterValues index of the total: the number of records to expect.
constexpr std::size_t kTotalCount = 8;

// Creates the readout file under the destination name or, when a file of that
// name exists already (two readouts within one second), under the first free
// name_2.txt, name_3.txt, ...: an earlier readout is never overwritten.
// m_destinationFile becomes the name tried last.
bool CreateReadoutFile(CEventsReadout& readout) {
    const std::filesystem::path wanted(readout.m_fields.m_destinationFile);
    for (unsigned copy = 1;; ++copy) {
        readout.m_fields.m_destinationFile =
            copy == 1
                ? wanted.string()
                : wanted.stem().string() + "_" + std::to_string(copy) + wanted.extension().string();
        switch (readout.m_readoutFile.Create(readout.FilePath(), *readout.m_fileCalls)) {
            case ENewFile::Created:
                readout.m_fileMade = true;
                return true;
            case ENewFile::NameTaken:
                break;
            case ENewFile::Failed:
                return false;
        }
    }
}

void ShowWriteFailure(const CEventsReadout& readout, CSessionHost& host) {
    host.ShowMessage("Can not write to file " + readout.FilePath());
}

// Writes whole lines to the readout file and counts those that are in it.
// When the file system takes only part of them (a full disk), the file is cut
// back to the end of the last whole line, so that it never ends in part of a
// line. False, after telling the user, when not every line was written.
bool WriteLines(CEventsReadout& readout, CSessionHost& host, const std::string& lines,
                std::size_t& linesWritten) {
    const std::size_t written = readout.m_readoutFile.Write(lines);
    const std::size_t lastLineEnd =
        written == 0 ? std::string::npos : lines.rfind('\n', written - 1);
    const std::size_t whole = lastLineEnd == std::string::npos ? 0 : lastLineEnd + 1;
    linesWritten = static_cast<std::size_t>(
        std::count(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(whole), '\n'));
    if (written == lines.size()) {
        readout.m_fileSize += written;
        return true;
    }
    if (whole != written) {
        readout.m_readoutFile.Truncate(readout.m_fileSize + whole);
    }
    readout.m_fileSize += whole;
    ShowWriteFailure(readout, host);
    return false;
}

CReadoutHeader ReadoutHeaderOf(const CDeviceFields& fields, const std::tm& now) {
    CReadoutHeader header;
    header.readoutTime = now;
    header.serialNumber = fields.m_serialNumber;
    header.softwareVersion = fields.m_softwareVersion;
    header.hardwareVersion = fields.m_hardwareVersion;
    header.batteryVoltage = fields.m_batteryVoltage;
    header.batteryLevel = fields.m_batteryLevel;
    header.beaconAlwaysOn = fields.m_beaconAlwaysOn;
    header.radarSensor = fields.m_radarSensor;
    header.infraredSensor = fields.m_infraredSensor;
    header.keySensor = fields.m_keySensor;
    header.radarAndInfrared = fields.m_radarAndInfrared;
    header.out2Pulsed = fields.m_out2Pulsed;
    header.eventsReadout = fields.m_eventsReadout;
    header.pulseWidth = fields.m_pulseWidth;
    header.sensorBlinkCount = fields.m_sensorBlinkCount;
    header.sensorPause = fields.m_sensorPause;
    header.keyBlinkCount = fields.m_keyBlinkCount;
    header.keyBlinkPause = fields.m_keyBlinkPause;
    header.counters = fields.m_counterValues;
    return header;
}

// Moves the bar forward, never back. Without an expected total the bar stays;
// records beyond the total (events recorded since the counters were read)
// keep it at 100.
void ShowReadoutProgress(CEventsReadout& readout, CSessionHost& host) {
    const std::uint32_t total = readout.m_fields.m_counterValues[kTotalCount];
    if (total == 0) {
        return;
    }
    const auto percent = static_cast<int>(
        std::min<std::uint64_t>(std::uint64_t{readout.m_eventsReadCount} * 100 / total, 100));
    if (percent > readout.m_progressPercent) {
        host.SetProgress(EProgressWindow::Readout, percent);
        readout.m_progressPercent = percent;
    }
}

}  // namespace

bool BuildWR(CEventsReadout& readout, CStepContext& context, std::string& commandText) {
    CSessionHost& host = context.Host();
    CDeviceFields& fields = readout.m_fields;
    if (fields.m_destinationFile.empty()) {
        host.ShowMessage("No destination file name available");
        return false;
    }
    MakeDestinationFileName(fields, host.LocalTime());
    const bool created = CreateReadoutFile(readout);
    host.FieldsToControls();
    if (!created) {
        host.ShowMessage("Can not open file " + readout.FilePath());
        return false;
    }
    std::size_t linesWritten = 0;
    if (!WriteLines(readout, host, ReadoutHeaderText(ReadoutHeaderOf(fields, host.LocalTime())),
                    linesWritten)) {
        return false;
    }
    commandText = kFirstRequest;
    return true;
}

bool OnWR(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    CSessionHost& host = context.Host();
    // An answer of no records ends the readout as complete, which lets the
    // events be cleared: only an answer with records of the event memory may
    // say so. WR and WA answers have one layout, so either id will do.
    const bool firstRequest = std::string_view(context.CurrentStep().commandText) == kFirstRequest;
    if (message.MessageId() != IdByte(EMessageId::WR) &&
        message.MessageId() != IdByte(EMessageId::WA)) {
        host.ShowMessage(firstRequest ? "Illegal response to WR command"
                                      : "Illegal response to WA command");
        return false;
    }
    const CEventBatch batch = ReadEventBatch(message);
    switch (batch.status) {
        case EEventBatch::TooManyRecords:
            host.ShowMessage("Too many records in WR message");
            return false;
        case EEventBatch::ShorterThanCount:
            host.ShowMessage("WR message shorter than its record count");
            return false;
        case EEventBatch::Records:
            break;
    }
    if (batch.count == 0) {
        if (readout.m_cancelRequested) {
            // Cancelled at the very end: the engine winds the sequence down
            // quietly, and the readout does not count as completed.
            return true;
        }
        // Complete only once every line is on the storage device: the
        // events may be cleared from then on.
        if (!readout.m_readoutFile.SyncAndClose()) {
            ShowWriteFailure(readout, host);
            return false;
        }
        readout.m_fields.m_eventsRead = true;
        context.MarkSucceeded();
        host.ShowMessage("Events readout completed.");
        return false;
    }
    std::size_t linesWritten = 0;
    const bool written = WriteLines(readout, host, batch.lines, linesWritten);
    // One line per record.
    readout.m_eventsReadCount += static_cast<std::uint32_t>(linesWritten);
    if (!written) {
        return false;
    }
    ShowReadoutProgress(readout, host);
    if (readout.m_cancelRequested) {
        readout.m_cancelRequested = false;
        host.ShowMessage("Events readout cancelled.");
        return false;
    }
    if (!firstRequest) {
        // Ask for the next batch with the WA step again.
        context.RepeatCurrentStep();
    }
    return true;
}

bool OnReadoutEnd(CEventsReadout&, CStepContext&, const CTstMsg&, const std::string&) {
    return false;
}

void CEventsReadout::Reset() {
    m_eventsReadCount = 0;
    m_progressPercent = 0;
    m_cancelRequested = false;
    m_fileMade = false;
    m_fileSize = 0;
    m_fields.m_eventsRead = false;
}

void CEventsReadout::Close(CSessionHost& host) {
    // Said once, even if a message box below lets this run again.
    const bool incomplete = m_fileMade && !m_fields.m_eventsRead && m_fileSize > 0;
    m_fileMade = false;
    // What was read is kept safe however the readout ended.
    const bool saved = !m_readoutFile.IsOpen() || m_readoutFile.SyncAndClose();
    if (m_readoutProgressShown) {
        host.CloseProgressWindow(EProgressWindow::Readout);
        m_readoutProgressShown = false;
    }
    if (!saved) {
        ShowWriteFailure(*this, host);
    }
    if (incomplete) {
        const std::string holds =
            std::to_string(m_eventsReadCount) + (m_eventsReadCount == 1 ? " event" : " events");
        host.ShowMessage("The readout file " + FilePath() + " is incomplete: it holds " + holds +
                         ".");
    }
}

std::string CEventsReadout::FilePath() const {
    const std::string& name = m_fields.m_destinationFile;
    if (m_readoutDirectory.empty()) {
        return name;
    }
    return (std::filesystem::path(m_readoutDirectory) / name).string();
}

}  // namespace tarvik
