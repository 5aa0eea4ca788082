// Sequence 8: the lines of a modification file are sent one by one, each
// after the answer to the one before.
#include "modification/modification_sequence.h"

#include "engine/step_context.h"
#include "files/named_file.h"
#include "files/sha256.h"
#include "modification/modification_file.h"

namespace tarvik {

bool CModificationFile::Open(const std::string& path, std::string& why) {
    Close();
    m_modFileName = path;
    m_fileSha256.clear();
    m_linesSent = 0;
    if (!CheckNamedFile(path, "modification file", kMaxModificationFileBytes, why)) {
        return false;
    }
    m_modFile.open(m_modFileName, std::ios::binary);
    if (!m_modFile.is_open()) {
        return false;
    }
    m_fileSha256 = FileSha256Hex(m_modFileName);
    return true;
}

bool CModificationFile::ReadNextLine() {
    if (!m_modFile.is_open() || !ReadModificationLine(m_modFile, m_modLine)) {
        m_modLine.clear();
        return false;
    }
    return true;
}

void CModificationFile::Close() {
    if (m_modFile.is_open()) {
        m_modFile.close();
    }
    m_modFile.clear();
}

bool BuildModification(CModificationFile& modification, CStepContext& context,
                       std::string& commandText) {
    if (!modification.m_modLine.empty()) {
        commandText = modification.m_modLine;
        return true;
    }
    context.MarkSucceeded();
    context.Messages().ShowMessage("Modification terminated successfully");
    return false;
}

bool OnModification(CModificationFile& modification, CStepContext& context, const CTstMsg&,
                    const std::string&) {
    ++modification.m_linesSent;
    modification.ReadNextLine();
    // The same step sends the next line, or finds that none is left.
    context.RepeatCurrentStep();
    return true;
}

}  // namespace tarvik
