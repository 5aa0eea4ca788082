#include "device/events_readout.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <utility>

#include "device/login_readout.h"
#include "device/new_file.h"
#include "device/readout_file.h"
#include "device/readout_progress.h"
#include "engine/step_context.h"
#include "files/file_error_lines.h"
#include "protocol/event_batch.h"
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
    const ENewFile made =
        CreateUnderFreeName(readout.m_fields.m_destinationFile, [&readout](const std::string&) {
            return readout.m_readoutFile.Create(readout.FilePath(), *readout.m_fileCalls);
        });
    if (made != ENewFile::Created) {
        return false;
    }
    readout.m_fileMade = true;
    return true;
}

void ShowWriteFailure(const CEventsReadout& readout, CMessageBoxes& messages) {
    messages.ShowMessage("Can not write to file " + readout.FilePath() + readout.FileErrorLines());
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

// Says how many events have come, and moves the bar forward, never back.
// Without an expected total the bar stays; records beyond the total (events
// recorded since the counters were read) keep it at 100.
void ShowReadoutProgress(CEventsReadout& readout, CProgressWindows& progress) {
    progress.SetProgressText(EProgressWindow::Readout, ReadoutProgressText(readout));
    const std::uint32_t total = readout.m_fields.m_counterValues[kTotalCount];
    if (total == 0) {
        return;
    }
    const auto percent = static_cast<int>(
        std::min<std::uint64_t>(std::uint64_t{readout.m_eventsReadCount} * 100 / total, 100));
    if (percent > readout.m_progressPercent) {
        progress.SetProgress(EProgressWindow::Readout, percent);
        readout.m_progressPercent = percent;
    }
}

}  // namespace

bool BuildWR(CEventsReadout& readout, CStepContext& context, std::string& commandText) {
    CMessageBoxes& messages = context.Messages();
    CLocalClock& clock = context.Clock();
    CDeviceFields& fields = readout.m_fields;
    if (fields.m_destinationFile.empty()) {
        messages.ShowMessage("No destination file name available");
        return false;
    }
    MakeDestinationFileName(fields, clock.LocalTime());
    const bool created = CreateReadoutFile(readout);
    context.FieldView().FieldsToControls();
    if (!created) {
        messages.ShowMessage("Can not open file " + readout.FilePath() + readout.FileErrorLines());
        return false;
    }
    const CReadoutStart start{ReadoutHeaderOf(fields, clock.LocalTime()), readout.FilePath()};
    if (!readout.m_readoutFile.Begin(start)) {
        ShowWriteFailure(readout, messages);
        return false;
    }
    readout.BeginOtherSinks(start);
    commandText = kFirstRequest;
    return true;
}

bool OnWR(CEventsReadout& readout, CStepContext& context, const CTstMsg& message,
          const std::string&) {
    CMessageBoxes& messages = context.Messages();
    // An answer of no records ends the readout as complete, which lets the
    // events be cleared: only an answer with records of the event memory may
    // say so. WR and WA answers have one layout, so either id will do.
    const bool firstRequest = std::string_view(context.CurrentStep().commandText) == kFirstRequest;
    if (message.MessageId() != IdByte(EMessageId::WR) &&
        message.MessageId() != IdByte(EMessageId::WA)) {
        messages.ShowMessage(firstRequest ? "Illegal response to WR command"
                                          : "Illegal response to WA command");
        return false;
    }
    const CEventBatch batch = ReadEventBatch(message);
    switch (batch.status) {
        case EEventBatch::TooManyRecords:
            messages.ShowMessage("Too many records in WR message");
            return false;
        case EEventBatch::ShorterThanCount:
            messages.ShowMessage("WR message shorter than its record count");
            return false;
        case EEventBatch::Records:
            break;
    }
    if (batch.records.empty()) {
        if (readout.m_cancelRequested) {
            // Cancelled at the very end: the engine winds the sequence down
            // quietly, and the readout does not count as completed.
            return true;
        }
        // Complete only once every line is on the storage device: the
        // events may be cleared from then on.
        if (!readout.m_readoutFile.End(true)) {
            ShowWriteFailure(readout, messages);
            return false;
        }
        readout.m_complete = true;
        readout.EndOtherSinks(true);
        readout.m_fields.m_eventsRead = true;
        context.MarkSucceeded();
        messages.ShowMessage("Events readout completed.");
        return false;
    }
    const std::size_t kept = readout.Deliver(batch.records);
    readout.m_eventsReadCount += static_cast<std::uint32_t>(kept);
    if (kept != batch.records.size()) {
        ShowWriteFailure(readout, messages);
        return false;
    }
    ShowReadoutProgress(readout, context.Progress());
    if (readout.m_cancelRequested) {
        readout.m_cancelRequested = false;
        messages.ShowMessage("Events readout cancelled.");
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
    m_complete = false;
    m_fields.m_eventsRead = false;
    m_result = {};
}

void CEventsReadout::Close(CMessageBoxes& messages, CProgressWindows& progress) {
    // Said once, even if a message box below lets this run again.
    const bool fileEnds = m_fileMade;
    m_fileMade = false;
    if (fileEnds) {
        const bool holdsAnything = m_readoutFile.Size() > 0;
        m_result = {holdsAnything ? FilePath() : std::string(), m_eventsReadCount, m_complete};
    }
    const bool incomplete = fileEnds && !m_result.complete && !m_result.path.empty();
    // What was read is kept safe however the readout ended.
    const bool saved = m_readoutFile.End(m_complete);
    EndOtherSinks(false);
    if (m_readoutProgressShown) {
        progress.CloseProgressWindow(EProgressWindow::Readout);
        m_readoutProgressShown = false;
    }
    if (!saved) {
        ShowWriteFailure(*this, messages);
    }
    if (incomplete) {
        const std::string holds =
            std::to_string(m_eventsReadCount) + (m_eventsReadCount == 1 ? " event" : " events");
        messages.ShowMessage("The readout file " + FilePath() + " is incomplete: it holds " +
                             holds + ".");
    }
}

void CEventsReadout::AddSink(std::shared_ptr<CEventSink> sink) {
    m_otherSinks.push_back({std::move(sink), ESinkState::Idle});
}

void CEventsReadout::BeginOtherSinks(const CReadoutStart& start) {
    for (COtherSink& other : m_otherSinks) {
        other.state = other.sink->Begin(start) ? ESinkState::Taking : ESinkState::Idle;
    }
}

std::size_t CEventsReadout::Deliver(const std::vector<CEventRecord>& records) {
    const std::size_t kept = m_readoutFile.Take(records);
    const std::vector<CEventRecord> inFile(records.begin(),
                                           records.begin() + static_cast<std::ptrdiff_t>(kept));
    for (COtherSink& other : m_otherSinks) {
        if (other.state == ESinkState::Taking && other.sink->Take(inFile) != inFile.size()) {
            other.state = ESinkState::Failed;
        }
    }
    return kept;
}

void CEventsReadout::EndOtherSinks(bool complete) {
    for (COtherSink& other : m_otherSinks) {
        if (other.state != ESinkState::Idle) {
            other.sink->End(complete && other.state == ESinkState::Taking);
            other.state = ESinkState::Idle;
        }
    }
}

std::string CEventsReadout::FilePath() const {
    const std::string& name = m_fields.m_destinationFile;
    if (m_readoutDirectory.empty()) {
        return name;
    }
    return (std::filesystem::path(m_readoutDirectory) / name).string();
}

std::string CEventsReadout::FileErrorLines() const {
    return FolderLine(AbsoluteFolder(m_readoutDirectory)) + ReasonLine(m_readoutFile.Error());
}

}  // namespace tarvik
