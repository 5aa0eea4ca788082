#include "snapshot_command.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <system_error>

#include "device/event_sink.h"
#include "files/file_error_lines.h"
#include "frontend/device_profile.h"
#include "json_report.h"
#include "whole_file.h"

namespace tarvik::cli {
namespace {

namespace fs = std::filesystem;

constexpr const char* kBootLoaderHint =
    "A device in its boot loader answers no login and has no profile to take: if an update did "
    "not complete, update --in-boot-loader brings its software back.";

// Keeps the records of a readout for the profile, and whether it had them all.
class CCollectedEvents : public CEventSink {
public:
    bool Begin(const CReadoutStart&) override {
        m_records.clear();
        m_complete = false;
        return true;
    }
    std::size_t Take(const std::vector<CEventRecord>& records) override {
        m_records.insert(m_records.end(), records.begin(), records.end());
        return records.size();
    }
    bool End(bool complete) override {
        m_complete = complete;
        return true;
    }

    std::vector<CEventRecord> m_records;
    bool m_complete = false;
};

// A new folder of its own under the system's temporary folder, removed with
// all it holds when it goes: every events readout writes a readout file, and
// a snapshot leaves none behind.
class CScratchFolder {
public:
    CScratchFolder() {
        const fs::path base = fs::temp_directory_path(m_error);
        std::random_device random;
        for (int attempt = 0; !m_error && m_path.empty() && attempt < 16; ++attempt) {
            const fs::path candidate = base / ("tarvik-snapshot-" + std::to_string(random()));
            if (fs::create_directory(candidate, m_error)) {
                m_path = candidate.string();
            }
        }
    }
    ~CScratchFolder() {
        if (!m_path.empty()) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
        }
    }
    CScratchFolder(const CScratchFolder&) = delete;
    CScratchFolder& operator=(const CScratchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }
    const std::error_code& Error() const { return m_error; }

private:
    std::string m_path;
    std::error_code m_error;
};

// The whole event memory, read as the readout command reads it; false, after
// a message, when the readout did not reach the device's last record.
bool ReadAllEvents(CDeviceSession& device, std::vector<CEventRecord>& events) {
    const CScratchFolder scratch;
    if (scratch.Path().empty()) {
        device.Host().ShowMessage("Unable to make a folder for the events readout" +
                                  ReasonLine(scratch.Error()));
        return false;
    }
    const auto collected = std::make_shared<CCollectedEvents>();
    CEventsReadout& readout = device.Session().Readout();
    readout.AddSink(collected);
    readout.m_readoutDirectory = scratch.Path();
    const bool done = device.Run([](CTarvikSession& s) { return s.ReadEvents(); });
    if (!done || !collected->m_complete) {
        device.Host().ShowMessage("No snapshot written: the event memory could not be read whole.");
        return false;
    }
    events = std::move(collected->m_records);
    return true;
}

}  // namespace

bool Snapshot(CDeviceSession& device, CommandPlan& plan) {
    if (!device.LogIn()) {
        if (device.Session().LastLoginUnanswered()) {
            device.Host().ShowMessage(kBootLoaderHint);
        }
        return false;
    }
    std::vector<CEventRecord> events;
    if (plan.snapshotEvents && !ReadAllEvents(device, events)) {
        return false;
    }
    const CTarvikSession& session = device.Session();
    const std::size_t eventCount = events.size();
    std::optional<std::string> password;
    if (plan.includePassword) {
        password = session.Passwords().m_devicePassword;
    }
    std::string text;
    std::string error;
    if (!frontend::DeviceProfileJson({session.Device(), password, std::move(events)}, text,
                                     error)) {
        device.Host().ShowMessage("No snapshot written: " + error);
        return false;
    }
    plan.result["eventsInProfile"] = eventCount;
    plan.result["passwordIncluded"] = plan.includePassword;
    if (plan.profileFile.empty()) {
        plan.result["profile"] = Json::parse(text);
        plan.summary = text;
        return true;
    }
    const CFileSystemCalls& calls = plan.includePassword ? PrivateFileCalls() : SystemFileCalls();
    if (!WriteWholeFile(plan.profileFile, text, plan.replaceFile, error, calls)) {
        device.Host().ShowMessage(error);
        return false;
    }
    PutPath(plan.result, "profileFile", plan.profileFile);
    plan.summary = "Snapshot saved to " + plan.profileFile + "\n";
    return true;
}

}  // namespace tarvik::cli
