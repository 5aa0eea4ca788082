#pragma once

#include <ctime>
#include <string>

#include "device/new_file.h"

namespace tarvik {

// The visit report's file name, made as a readout file's is: the device's
// serial number and the visit's start, "SERIAL_YYYYMMDD_HHMMSS_visit.txt".
// A visit that never learnt a serial number says so: "no-serial_..._visit.txt".
std::string VisitReportFileName(const std::string& serialNumber, const std::tm& started);

// Writes `text` into a new file `name` in `folder` (empty: the current
// folder), or the first free name_2 ... when the name is taken: an existing
// file is never overwritten. True with the file's `path`; otherwise false
// with the technician's `error`.
bool WriteVisitReportFile(const std::string& folder, std::string name, const std::string& text,
                          std::string& path, std::string& error,
                          const CFileSystemCalls& calls = SystemFileCalls());

}  // namespace tarvik
