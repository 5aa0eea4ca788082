#include "core_dumps.h"

namespace tarvik::cli {

// Windows writes a process's memory to a file only when a debugger or Windows
// Error Reporting is set up for it by an administrator.
void KeepSecretsOutOfCoreDumps() {}

}  // namespace tarvik::cli
