#include <iostream>

#include "cli_app.h"
#include "terminal.h"

int main(int argc, char** argv) {
    // Only a person at a terminal is asked for a password nobody gave.
    return tarvik::cli::RunCli(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr, IsTerminal(tarvik::cli::EStandardStream::Input));
}
