// The Modify command and sequence 8: the lines of a modification file are
// sent one by one, each after the answer to the one before.
#include "modification/modification_sequence.h"

#include "app/tarvik_session.h"
#include "modification/modification_file.h"
#include "protocol/text_encoding.h"

namespace tarvik {

bool BuildModification(CTarvikSession& session, std::string& commandText) {
    if (!session.m_modLine.empty()) {
        commandText = session.m_modLine;
        return true;
    }
    session.m_sequenceSucceeded = true;
    session.Host().ShowMessage("Modification terminated successfully");
    return false;
}

bool OnModification(CTarvikSession& session, const CTstMsg& /*message*/,
                    const std::string& /*text*/) {
    session.ReadModification(session.m_modLine);
    // The same step sends the next line, or finds that none is left.
    session.RepeatCurrentStep();
    return true;
}

void CTarvikSession::Modify() {
    if (!RequireLogin()) {
        return;
    }
    // A second Modify while one runs would take over its file: the engine
    // refuses it before anything is opened.
    if (m_activeSequence == kModificationSequence) {
        StartSequence(kModificationSequence);
        return;
    }
    std::string path;
    if (!m_host.ChooseModificationFile(path)) {
        return;
    }
    m_modFileName = path;
    m_modFile.open(m_modFileName, std::ios::binary);
    if (!m_modFile.is_open()) {
        m_host.ShowMessage("Unable to open file " + m_modFileName);
        return;
    }
    if (!ReadModification(m_modLine)) {
        CloseModificationFile();
        m_host.ShowMessage("No modifications found in file " + m_modFileName);
        return;
    }
    if (!StartSequence(kModificationSequence)) {
        // Refused because another sequence runs: the file is not needed.
        CloseModificationFile();
    }
}

bool CTarvikSession::ReadModification(std::string& line) {
    std::string bytes;
    if (!m_modFile.is_open() || !ReadModificationLine(m_modFile, bytes)) {
        line.clear();
        return false;
    }
    line = Local8BitToUtf8(bytes);
    return true;
}

void CTarvikSession::CloseModificationFile() {
    if (m_modFile.is_open()) {
        m_modFile.close();
    }
    m_modFile.clear();
}

}  // namespace tarvik
