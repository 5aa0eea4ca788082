#include "core_dumps.h"

#include <sys/prctl.h>

namespace tarvik::cli {

void KeepSecretsOutOfCoreDumps() {
    // Also takes /proc/PID/mem and ptrace from other processes of the user.
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

}  // namespace tarvik::cli
