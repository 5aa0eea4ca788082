#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "protocol/message_frame.h"

namespace tarvik {

class CStepContext;

// The largest modification file sent: a list of commands typed by people.
constexpr std::uintmax_t kMaxModificationFileBytes = 4 * 1024 * 1024;

// The modification file being sent, one line per command. Lines are command
// texts of 8-bit bytes and go to the device exactly as the file holds them.
struct CModificationFile {
    // False, with the reason, when the file cannot be opened, is not a
    // regular file or holds more than a modification file may.
    bool Open(const std::string& path, std::string& why);
    // The next line into m_modLine; false, with m_modLine empty, when none is left.
    bool ReadNextLine();
    void Close();

    std::string m_modFileName;
    std::ifstream m_modFile;
    std::string m_modLine;
    // The SHA-256 of the file as it was opened, lower-case hex; empty when
    // it could not be read.
    std::string m_fileSha256;
    // Lines of the file the device has answered.
    std::uint32_t m_linesSent = 0;
};

// Sends the next line of the modification file, or ends the sequence when
// none is left.
bool BuildModification(CModificationFile& modification, CStepContext& context,
                       std::string& commandText);
// Reads the line after the one just answered and has the step sent again.
bool OnModification(CModificationFile& modification, CStepContext& context, const CTstMsg& message,
                    const std::string& text);

}  // namespace tarvik
