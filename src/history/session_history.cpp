/*
 * Chooses where a run records, gathers who records, and ties an opened history store to a session.
 * Open builds the store and a recorder over it. Record then makes that recorder the session's
 * service log and one of its readout's sinks, so actions and readout events reach the history from
 * then on.
 */
#include "history/session_history.h"

#include "app/tarvik_session.h"

#ifdef _WIN32
#include <cstdlib>
#else
#include <pwd.h>
#include <unistd.h>

#include <climits>
#endif

namespace tarvik::history {
namespace {

std::string OperatingSystemUser() {
#ifdef _WIN32
    const char* name = std::getenv("USERNAME");
    return name != nullptr ? name : "";
#else
    // The account the program runs as, not a variable anyone may set.
    const passwd* account = getpwuid(geteuid());
    // An account or name that cannot be found gives an empty text.
    return account != nullptr && account->pw_name != nullptr ? account->pw_name : "";
#endif
}

std::string HostName() {
#ifdef _WIN32
    const char* name = std::getenv("COMPUTERNAME");
    return name != nullptr ? name : "";
#else
    char name[HOST_NAME_MAX + 1] = {};
    // Passing one less than the zeroed buffer's size leaves its last byte zero, so even a
    // truncated name ends.
    return gethostname(name, sizeof name - 1) == 0 ? name : "";
#endif
}

}  // namespace

bool ChooseHistoryLocation(const std::string& named, bool off,
                           const CEnvironmentLookup& environment,
                           std::optional<CHistoryLocation>& where, std::string& error) {
    where.reset();
    // where was reset first, so off and every failure leave no location; off wins even over a
    // named location.
    if (off) {
        return true;
    }
    // Nothing named means the default SQLite file.
    if (named.empty()) {
        where = CHistoryLocation();
        where->sqlitePath = DefaultHistoryPath(environment);
        return true;
    }
    std::string why;
    where = ParseHistoryLocation(named, why);
    if (!where) {
        error = "The history location will not do: " + why;
        return false;
    }
    return true;
}

CRecordingContext LocalRecordingContext(const std::string& toolVersion) {
    CRecordingContext context;
    context.operatorName = OperatingSystemUser();
    context.host = HostName();
    context.toolVersion = toolVersion;
    return context;
}

std::unique_ptr<CSessionHistory> CSessionHistory::Open(
    const CHistoryLocation& where, CRecordingContext context,
    std::function<void(const std::string&)> warn) {
    std::string error;
    std::unique_ptr<CHistoryStore> store = CHistoryStore::Open(where, error);
    // A store that will not open warns once and yields null, so the run goes on unrecorded.
    if (!store) {
        warn(error + "\nNothing of this run is recorded in the history.");
        return nullptr;
    }
    return std::unique_ptr<CSessionHistory>(
        new CSessionHistory(std::move(store), std::move(context), std::move(warn)));
}

// The recorder holds a reference to the store this object owns.
CSessionHistory::CSessionHistory(std::unique_ptr<CHistoryStore> store, CRecordingContext context,
                                 std::function<void(const std::string&)> warn)
    : m_store(std::move(store)),
      m_recorder(
          std::make_unique<CHistoryRecorder>(*m_store, std::move(context), std::move(warn))) {}

CSessionHistory::~CSessionHistory() = default;

void CSessionHistory::Record(CTarvikSession& session) {
    session.SetServiceLog(m_recorder.get());
    session.Readout().AddSink(m_recorder->EventSink());
}

}  // namespace tarvik::history
