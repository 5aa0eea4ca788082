#pragma once

#include <string>
#include <vector>

#include "app/tarvik_session.h"

namespace tarvik::cli {

// The device and session fields as one JSON object, with every text shown to
// the technician and whether the command did what it says.
std::string JsonReport(const CTarvikSession& session, const std::vector<std::string>& messages,
                       bool ok);

}  // namespace tarvik::cli
