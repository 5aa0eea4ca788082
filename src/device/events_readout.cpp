#include "device/events_readout.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "app/tarvik_session.h"
#include "device/readout_file.h"

namespace tarvik {
namespace {

constexpr const char* kFirstRequest = "WR";
// m_counterValues index of the total: the number of records to expect.
constexpr std::size_t kTotalCount = 8;

// The readout file's path: the name shown in the window, in the readout
// directory or, without one, in the current directory.
std::string DestinationPath(const CTarvikSession& session) {
    if (session.m_readoutDirectory.empty()) {
        return session.m_destinationFile;
    }
    return (std::filesystem::path(session.m_readoutDirectory) / session.m_destinationFile).string();
}

// Creates the readout file under the destination name or, when a file of that
// name exists already (two readouts within one second), under the first free
// name_2.txt, name_3.txt, ...: an earlier readout is never overwritten.
// m_destinationFile becomes the name tried last.
bool CreateReadoutFile(CTarvikSession& session) {
    const std::filesystem::path wanted(session.m_destinationFile);
    for (unsigned copy = 1;; ++copy) {
        session.m_destinationFile =
            copy == 1
                ? wanted.string()
                : wanted.stem().string() + "_" + std::to_string(copy) + wanted.extension().string();
        const std::string path = DestinationPath(session);
        // "x": exclusive creation, so the name is ours and nobody else's file.
        if (std::FILE* created = std::fopen(path.c_str(), "wbx")) {
            std::fclose(created);
            session.m_readoutFile.open(path, std::ios::binary | std::ios::in | std::ios::out);
            return session.m_readoutFile.is_open();
        }
        std::error_code error;
        if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
            return false;
        }
    }
}

// Writes the text and flushes it, so that whatever ends the readout, every
// record received is on disk. False, after telling the user, when it fails.
bool WriteToReadout(CTarvikSession& session, const std::string& text) {
    session.m_readoutFile.write(text.data(), static_cast<std::streamsize>(text.size()));
    session.m_readoutFile.flush();
    if (session.m_readoutFile) {
        return true;
    }
    session.Host().ShowMessage("Can not write to file " + DestinationPath(session));
    return false;
}

CReadoutHeader ReadoutHeaderOf(CTarvikSession& session) {
    CReadoutHeader header;
    header.readoutTime = session.Host().LocalTime();
    header.serialNumber = session.m_serialNumber;
    header.softwareVersion = session.m_softwareVersion;
    header.hardwareVersion = session.m_hardwareVersion;
    header.batteryVoltage = session.m_batteryVoltage;
    header.batteryLevel = session.m_batteryLevel;
    header.beaconAlwaysOn = session.m_beaconAlwaysOn;
    header.radarSensor = session.m_radarSensor;
    header.infraredSensor = session.m_infraredSensor;
    header.keySensor = session.m_keySensor;
    header.radarAndInfrared = session.m_radarAndInfrared;
    header.out2Pulsed = session.m_out2Pulsed;
    header.eventsReadout = session.m_eventsReadout;
    header.pulseWidth = session.m_pulseWidth;
    header.sensorBlinkCount = session.m_sensorBlinkCount;
    header.sensorPause = session.m_sensorPause;
    header.keyBlinkCount = session.m_keyBlinkCount;
    header.keyBlinkPause = session.m_keyBlinkPause;
    header.counters = session.m_counterValues;
    return header;
}

// Moves the bar forward, never back. Without an expected total the bar stays;
// records beyond the total (events recorded since the counters were read)
// keep it at 100.
void ShowReadoutProgress(CTarvikSession& session) {
    const std::uint32_t total = session.m_counterValues[kTotalCount];
    if (total == 0) {
        return;
    }
    const auto percent = static_cast<int>(
        std::min<std::uint64_t>(std::uint64_t{session.m_eventsReadCount} * 100 / total, 100));
    if (percent > session.m_progressPercent) {
        session.Host().SetProgress(EProgressWindow::Readout, percent);
        session.m_progressPercent = percent;
    }
}

}  // namespace

bool BuildWR(CTarvikSession& session, std::string& commandText) {
    CSessionHost& host = session.Host();
    if (session.m_destinationFile.empty()) {
        host.ShowMessage("No destination file name available");
        return false;
    }
    session.MakeDestinationFileName();
    const bool created = CreateReadoutFile(session);
    host.FieldsToControls();
    if (!created) {
        host.ShowMessage("Can not open file " + DestinationPath(session));
        return false;
    }
    if (!WriteToReadout(session, ReadoutHeaderText(ReadoutHeaderOf(session)))) {
        return false;
    }
    commandText = kFirstRequest;
    return true;
}

bool OnWR(CTarvikSession& session, const CTstMsg& message, const std::string&) {
    CSessionHost& host = session.Host();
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
        if (session.m_cancelRequested) {
            // Cancelled at the very end: the engine winds the sequence down quietly.
            return true;
        }
        session.m_eventsRead = true;
        session.m_sequenceSucceeded = true;
        host.ShowMessage("Events readout completed.");
        return false;
    }
    session.m_eventsReadCount += batch.count;
    if (!WriteToReadout(session, batch.lines)) {
        return false;
    }
    ShowReadoutProgress(session);
    if (session.m_cancelRequested) {
        session.m_cancelRequested = false;
        host.ShowMessage("Events readout cancelled.");
        return false;
    }
    if (std::string_view(session.m_currentStep->commandText) != kFirstRequest) {
        // Ask for the next batch with the WA step again.
        session.RepeatCurrentStep();
    }
    return true;
}

void CTarvikSession::CloseReadout() {
    if (m_readoutFile.is_open()) {
        m_readoutFile.close();
    }
    if (m_readoutProgressShown) {
        m_host.CloseProgressWindow(EProgressWindow::Readout);
        m_readoutProgressShown = false;
    }
}

}  // namespace tarvik
