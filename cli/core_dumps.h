#pragma once

namespace tarvik::cli {

// Keeps the secrets the program holds (passwords from the command line, a
// file, the environment or the prompt) out of core dumps, and other programs
// of the same user from reading its memory.
void KeepSecretsOutOfCoreDumps();

}  // namespace tarvik::cli
