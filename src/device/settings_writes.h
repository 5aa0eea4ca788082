#pragma once

#include <string>

namespace tarvik {

class CTarvikSession;

// Command builders of the clock and parameter writes. They take the fields as
// the starting command left them and never fail.
bool BuildTS(CTarvikSession& session, std::string& commandText);
bool BuildPW260(CTarvikSession& session, std::string& commandText);
bool BuildPW251(CTarvikSession& session, std::string& commandText);
bool BuildPW234(CTarvikSession& session, std::string& commandText);
bool BuildPW232(CTarvikSession& session, std::string& commandText);
bool BuildPW235(CTarvikSession& session, std::string& commandText);
bool BuildPW233(CTarvikSession& session, std::string& commandText);

}  // namespace tarvik
