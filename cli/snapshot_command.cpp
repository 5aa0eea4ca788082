#include "snapshot_command.h"

#include <memory>
#include <optional>

#include "device/event_sink.h"
#include "frontend/device_profile.h"
#include "json_report.h"
#include "whole_file.h"

namespace tarvik::cli {
namespace {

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

// The whole event memory, read out as the readout command does it, its
// readout file kept as that command keeps it: the history records the readout
// with its file. False, after a message, when the readout did not reach the
// device's last record.
bool ReadAllEvents(CDeviceSession& device, CommandPlan& plan, std::vector<CEventRecord>& events) {
    const auto collected = std::make_shared<CCollectedEvents>();
    CEventsReadout& readout = device.Session().Readout();
    readout.AddSink(collected);
    readout.m_readoutDirectory = plan.readoutDirectory;
    const bool done = device.Run([](CTarvikSession& s) { return s.ReadEvents(); });
    PutPath(plan.result, "readoutFile", readout.Result().path);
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
    if (plan.snapshotEvents && !ReadAllEvents(device, plan, events)) {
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
        // Standard output holds the profile alone, so that it can go to a file.
        if (plan.snapshotEvents) {
            device.Host().ShowMessage("Readout file: " + device.Session().Readout().Result().path);
        }
        plan.summary = text;
        return true;
    }
    const CFileSystemCalls& calls = plan.includePassword ? PrivateFileCalls() : SystemFileCalls();
    if (!WriteWholeFile(plan.profileFile, text, plan.replaceFile, error, calls)) {
        device.Host().ShowMessage(error);
        return false;
    }
    PutPath(plan.result, "profileFile", plan.profileFile);
    if (plan.snapshotEvents) {
        plan.summary = "Readout file: " + device.Session().Readout().Result().path + "\n";
    }
    plan.summary += "Snapshot saved to " + plan.profileFile + "\n";
    return true;
}

}  // namespace tarvik::cli
