#include "history/session_history.h"

#include <QSysInfo>

#include "app/tarvik_session.h"

#ifdef _WIN32
#include <cstdlib>
#else
#include <pwd.h>
#include <unistd.h>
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
    return account != nullptr && account->pw_name != nullptr ? account->pw_name : "";
#endif
}

}  // namespace

bool ChooseHistoryLocation(const std::string& named, bool off,
                           const CEnvironmentLookup& environment,
                           std::optional<CHistoryLocation>& where, std::string& error) {
    where.reset();
    if (off) {
        return true;
    }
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
    context.host = QSysInfo::machineHostName().toStdString();
    context.toolVersion = toolVersion;
    return context;
}

std::unique_ptr<CSessionHistory> CSessionHistory::Start(
    const CHistoryLocation& where, CTarvikSession& session, CRecordingContext context,
    std::function<void(const std::string&)> warn) {
    std::string error;
    std::unique_ptr<CHistoryStore> store = CHistoryStore::Open(where, error);
    if (!store) {
        warn(error + "\nNothing of this run is recorded in the history.");
        return nullptr;
    }
    return std::unique_ptr<CSessionHistory>(
        new CSessionHistory(session, std::move(store), std::move(context), std::move(warn)));
}

CSessionHistory::CSessionHistory(CTarvikSession& session, std::unique_ptr<CHistoryStore> store,
                                 CRecordingContext context,
                                 std::function<void(const std::string&)> warn)
    : m_session(session),
      m_store(std::move(store)),
      m_recorder(
          std::make_unique<CHistoryRecorder>(*m_store, std::move(context), std::move(warn))) {
    m_session.SetServiceLog(m_recorder.get());
    m_session.Readout().AddSink(m_recorder->EventSink());
}

CSessionHistory::~CSessionHistory() {
    m_session.SetServiceLog(nullptr);
}

}  // namespace tarvik::history
