#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "history/history_recorder.h"

namespace tarvik::history {

class CHistoryStore;

// What importing one readout text file did.
struct CReadoutImport {
    std::string serialNumber;
    // Event lines in the file.
    std::size_t events = 0;
    // The same file was imported before: nothing was added.
    bool alreadyThere = false;
};

// Imports a readout text file the tool wrote into the history, in one write:
// a readout record of the file's serial number at the file's readout date
// (the local time of this computer), stamped with who imports it, and the
// file's events. The record's uid comes from the file's SHA-256, so that the
// same file imported again adds nothing; an event that another readout
// brought already is kept once. None, with a text naming the file and, for
// a file that is not a readout file, the line, when nothing was imported.
std::optional<CReadoutImport> ImportReadoutFile(CHistoryStore& store, const std::string& path,
                                                const CRecordingContext& context,
                                                std::string& error);

}  // namespace tarvik::history
