#pragma once

#include <optional>
#include <string>

namespace tarvik::cli {

enum class EStandardStream { Input, Error };

// Whether a person's terminal (a console on Windows) is behind the stream.
bool IsTerminal(EStandardStream stream);

// Asks for a secret on the terminal without showing what is typed. Nothing
// when standard input is not a terminal or the terminal cannot be opened, and
// nothing, with `interrupted` set, when Ctrl-C cancelled the prompt: the
// Ctrl-C is left for the program's interrupt watch. A signal that ends the
// program during the prompt puts the terminal back first.
std::optional<std::string> AskSecret(const std::string& prompt, bool& interrupted);

}  // namespace tarvik::cli
