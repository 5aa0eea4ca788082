#pragma once

namespace tarvik::cli {

// Exit statuses of tarvik-cli, as documented in its help.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;         // a precondition, the device or a sequence stopped it
constexpr int kExitUsage = 2;          // the command line itself is wrong
constexpr int kExitInterrupted = 130;  // Ctrl-C, as shells report a SIGINT
// settings diff, as diff(1): the device differs from the template; the
// comparison could not be made (no template, no device, no login).
constexpr int kExitDiffers = 1;
constexpr int kExitNotCompared = 2;

}  // namespace tarvik::cli
