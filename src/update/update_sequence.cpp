#include "update/update_sequence.h"

#include "app/tarvik_session.h"

namespace tarvik {

bool OnUC(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }
bool BuildUS(CTarvikSession&, std::string&) { return false; }
bool OnUS(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }
bool BuildUD(CTarvikSession&, std::string&) { return false; }
bool OnUD(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }
bool OnUE(CTarvikSession&, const CTstMsg&, const std::string&) { return false; }

}  // namespace tarvik
