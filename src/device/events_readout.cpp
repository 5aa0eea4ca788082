#include "device/events_readout.h"

#include "app/tarvik_session.h"

namespace tarvik {

bool BuildWR(CTarvikSession&, std::string&) { return false; }

bool OnWR(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }

void CTarvikSession::ReadEvents() {}

void CTarvikSession::ClearEvents() {}

void CTarvikSession::CloseReadout() {}

}  // namespace tarvik
