#include "modification/modification_sequence.h"

#include "app/tarvik_session.h"

namespace tarvik {

bool BuildModification(CTarvikSession&, std::string&) { return false; }

bool OnModification(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }

void CTarvikSession::Modify() {}

bool CTarvikSession::ReadModification(std::string&) { return false; }

void CTarvikSession::CloseModificationFile() {}

}  // namespace tarvik
