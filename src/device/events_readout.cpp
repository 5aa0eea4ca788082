#include "device/events_readout.h"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "device/login_readout.h"
#include "device/new_file.h"
#include "device/readout_file.h"
#include "engine/step_context.h"

namespace tarvik {
namespace {

constexpr const char* kFirstRequest = "WR";
constexpr std::uint8_t kWrId = 99;
constexpr std::uint8_t kWaId = 100;
// m_counterValues index of the total: the number of records to expect.
constexpr std::size_t kTotalCount = 8;

// The readout file's path: the name shown in the window, in the readout
// directory or, without one, in the current directory.
std::string DestinationPath(const CEventsReadout& readout) {
    const std::string& name = readout.m_fields.m_destinationFile;
    if (readout.m_readoutDirectory.empty()) {
        return name;
    }
    return (std::filesystem::path(readout.m_readoutDirectory) / name).string();
}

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
        const std::string path = DestinationPath(readout);
        if (CreateNewFile(path)) {
            readout.m_readoutFile.open(path, std::ios::binary | std::ios::in | std::ios::out);
            return readout.m_readoutFile.is_open();
        }
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            return false;
        }
    }
}

// Writes the text and flushes it, so that whatever ends the readout, every
// record received is on disk. False, after telling the user, when it fails.
bool WriteToReadout(CEventsReadout& readout, CSessionHost& host, const std::string& text) {
    readout.m_readoutFile.write(text.data(), static_cast<std::streamsize>(text.size()));
    readout.m_readoutFile.flush();
    if (readout.m_readoutFile) {
        return true;
    }
    host.ShowMessage("Can not write to file " + DestinationPath(readout));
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
        host.ShowMessage("Can not open file " + DestinationPath(readout));
        return false;
    }
    if (!WriteToReadout(readout, host,
                        ReadoutHeaderText(ReadoutHeaderOf(fields, host.LocalTime())))) {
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
    if (message.MessageId() != kWrId && message.MessageId() != kWaId) {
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
        readout.m_fields.m_eventsRead = true;
        context.MarkSucceeded();
        host.ShowMessage("Events readout completed.");
        return false;
    }
    readout.m_eventsReadCount += batch.count;
    if (!WriteToReadout(readout, host, batch.lines)) {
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
    m_fields.m_eventsRead = false;
}

void CEventsReadout::Close(CSessionHost& host) {
    if (m_readoutFile.is_open()) {
        m_readoutFile.close();
    }
    if (m_readoutProgressShown) {
        host.CloseProgressWindow(EProgressWindow::Readout);
        m_readoutProgressShown = false;
    }
}

}  // namespace tarvik
